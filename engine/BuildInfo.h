#pragma once
// What a program of the project was built from: its version and the
// libraries it was compiled against, with the version loaded at run time
// where a shared library reports one.
#include <string>
#include <vector>

namespace engine {

struct LibraryVersion {
    std::string name;
    std::string built;   // the headers compiled against
    std::string loaded;  // the shared library in use; empty when unknown or header-only
};

class BuildInfo {
public:
    static std::string Version();  // "1.0.0"
    // The desktop's name of the game: desktop entry, icon and window class.
    static std::string AppId();
    static std::string BuildType();  // "Release", "RelWithDebInfo", ...
    static std::string Compiler();   // "GCC 12.2.0"
    // libcurl, OpenSSL, SQLite, spdlog, fmt, nlohmann-json.
    static std::vector<LibraryVersion> Libraries();
    // "name  built (loaded X)" lines, one per library, each indented by two spaces.
    static std::string Describe(const std::vector<LibraryVersion>& libraries);
};

}  // namespace engine
