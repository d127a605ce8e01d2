#pragma once
// Settings of the game: a JSON file in the user's config directory, every
// key optional. Command line flags override them. Nothing secret is logged.
#include <optional>
#include <string>
#include <vector>

struct Settings {
    // Web endpoints: scheme, host and port; the fixed paths are appended by the code.
    std::string remoteSwitchBaseUrl;
    std::string ipLookupBaseUrl;
    std::string identityCheckBaseUrl;
    std::string holidayBaseUrl;  // the operator's holiday list; empty: the shipped table
    std::string appId;           // 24 lower-case hexadecimal characters
    std::string payloadKey;      // 16 ASCII characters; never logged
    std::string caFile;          // PEM certificate authority trusted besides the system's
    int webTimeoutSeconds = 10;
    std::string dataDir;
    std::string profileFile;
    int windowWidth = 540;
    int windowHeight = 960;
    std::optional<unsigned long long> seed;
    std::string fontFile;  // overrides the font found through fontconfig
    // Desktop host: a rewarded video is a skippable overlay of this many
    // seconds; false completes it at once (tests, scenarios, the soak).
    bool videoAdOverlay = true;
    int videoAdSeconds = 5;
    bool showFps = false;  // a frame-rate label in a corner of the main and battle scenes

    // Said once, by LogWarnings: unknown keys, keys given twice.
    std::vector<std::string> warnings;
    void LogWarnings() const;

    // A settings file is a few hundred bytes: a larger one, or one that is
    // not a regular file (a FIFO, a device), is refused unread.
    static constexpr long kMaxFileBytes = 1 << 20;
    // No text value (an address, a path, a code) is longer than a path may be.
    static constexpr size_t kMaxTextBytes = 4095;

    static Settings& Instance();
    // Reads the file; a missing file keeps the defaults. A malformed file, a
    // value of the wrong type or a value that cannot be right (a base URL
    // without http(s), a base URL on plain http to a host that is not
    // loopback, an appId or payloadKey of the wrong form, a caFile that
    // cannot be read) returns false with one line naming file and key.
    static bool Load(const std::string& path, Settings& out, std::string& error);

    // The host of an http(s) URL ("" when it is not one); a host of an IPv6
    // address keeps its brackets.
    static std::string UrlHost(const std::string& url);
    static std::string UrlScheme(const std::string& url);
    static bool IsLoopbackHost(const std::string& host);
    // Both identity-check values are set and of the right form.
    bool HasIdentityCheckKeys() const;
    // The same for a text already read; path names it in the error.
    static bool Parse(const std::string& text, const std::string& path, Settings& out,
                      std::string& error);
    static std::string DefaultPath();
    // The whole file, when it is a regular file within kMaxFileBytes; else
    // false with one line naming it.
    static bool ReadSettingsFile(const std::string& path, std::string& text, std::string& error);
    // A regular file holding at least one PEM certificate; fault says why not.
    static bool ReadCaFile(const std::string& file, std::string& pem, std::string& fault);
    // The text quoted, cut when long, for a message.
    static std::string ShortText(const std::string& text);
};
