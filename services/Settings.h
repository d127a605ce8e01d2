#pragma once
// Settings of the game: a JSON file in the user's config directory, every
// key optional. Command line flags override them. Nothing secret is logged.
#include <optional>
#include <string>

struct Settings {
    // Web endpoints: scheme, host and port; the fixed paths are appended by the code.
    std::string remoteSwitchBaseUrl;
    std::string ipLookupBaseUrl;
    std::string identityCheckBaseUrl;
    std::string appId;
    std::string payloadKey;  // 16 characters; never logged
    std::string dataDir;
    std::string profileFile;
    int windowWidth = 540;
    int windowHeight = 960;
    std::optional<unsigned long long> seed;
    std::string fontFile;         // overrides the font found through fontconfig
    bool videoAdOverlay = false;  // desktop host: show a 3 s skippable overlay for video ads
    bool showFps = false;         // a frame-rate label in a corner of the main and battle scenes

    static Settings& Instance();
    // Reads the file; a missing file keeps the defaults. A malformed file or a
    // value of the wrong type returns false with one line naming file and key.
    static bool Load(const std::string& path, Settings& out, std::string& error);
    static std::string DefaultPath();
};
