#pragma once
// Text assets and asset files by resource path, looked up in the data
// directories in order (the --data directory first, then the shipped data).
// "Jsons/layout" reads data/Jsons/layout.json.
//
// The shipped data of an installed game is <prefix>/share/junqi, found from
// the executable (so an installed tree can be moved); a program run from the
// build tree reads the source tree's data/ and what the build generated.
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Resources {
public:
    static void SetDataDirs(std::vector<std::string> dirs);
    // Puts a directory in front of the search list.
    static void PushDataDir(const std::string& dir);
    static const std::vector<std::string>& DataDirs();
    // The shipped data directories as found at start, before any --data.
    static std::vector<std::string> ShippedDataDirs();

    // The text of the asset: tries the path as given, then with ".json" and ".txt".
    // Empty when no readable file exists.
    static std::optional<std::string> LoadText(const std::string& resourcePath);
    // Full path of an asset file with one of the extensions (e.g. {".png"}), or empty.
    static std::optional<std::string> FindFile(const std::string& resourcePath,
                                               const std::vector<std::string>& extensions = {""});
};

}  // namespace engine
