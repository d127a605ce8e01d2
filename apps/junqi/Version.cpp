/*
 * Puts what the build information and the resource search path report into text for the command
 * line and the log.
 */
#include "apps/junqi/Version.h"

#include "engine/BuildInfo.h"
#include "engine/Resources.h"
#include "engine/sdl/Libraries.h"

std::string VersionText() {
    using engine::BuildInfo;
    std::vector<engine::LibraryVersion> libraries = engine::sdl::Libraries();
    for (auto& l : BuildInfo::Libraries()) libraries.push_back(std::move(l));
    return "junqi " + BuildInfo::Version() + " (" + BuildInfo::BuildType() + ", " +
           BuildInfo::Compiler() + ")\nbuilt with:\n" + BuildInfo::Describe(libraries);
}

std::string DataDirsLine() {
    const auto& dirs = engine::Resources::DataDirs();
    std::string line = dirs.size() == 1 ? "data directory: " : "data directories: ";
    // Two directories a and b give "data directories: a, then b"; the first gets no separator
    // because i is 0.
    for (size_t i = 0; i < dirs.size(); ++i) line += (i ? ", then " : "") + dirs[i];
    return line;
}
