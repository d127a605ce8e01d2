/*
 * Turns a relative resource path into a file by searching a list of directories and taking the
 * first regular file found. The list is filled from ShippedDataDirs on first use, and can then be
 * replaced whole or extended at the front.
 */
#include "engine/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Paths.h"

#ifndef JUNQI_INSTALL_DATA_REL
#define JUNQI_INSTALL_DATA_REL "../share/junqi"
#endif

namespace engine {
namespace {
std::vector<std::string>& Dirs() {
    static std::vector<std::string> dirs = Resources::ShippedDataDirs();
    return dirs;
}
// Resource paths are relative and never climb out of the data directories.
bool IsSafe(const std::string& p) {
    if (p.empty() || p[0] == '/') return false;
    // Compares whole path components: "a/../b" is refused although it stays inside, while "a..b"
    // passes.
    for (const auto& part : std::filesystem::path(p))
        if (part == "..") return false;
    return true;
}
}  // namespace

std::vector<std::string> Resources::ShippedDataDirs() {
    std::error_code ec;
    if (std::string exe = Paths::ExecutableDir(); !exe.empty()) {
        std::filesystem::path installed = std::filesystem::path(exe) / JUNQI_INSTALL_DATA_REL;
        // A Jsons directory marks an installed tree; without one, the directories compiled into
        // the program are used.
        if (std::filesystem::is_directory(installed / "Jsons", ec))
            return {installed.lexically_normal().string()};
    }
    return {JUNQI_DATA_DIR, JUNQI_GEN_DATA_DIR};
}

void Resources::SetDataDirs(std::vector<std::string> dirs) { Dirs() = std::move(dirs); }
void Resources::PushDataDir(const std::string& dir) { Dirs().insert(Dirs().begin(), dir); }
const std::vector<std::string>& Resources::DataDirs() { return Dirs(); }

std::optional<std::string> Resources::FindFile(const std::string& resourcePath,
                                               const std::vector<std::string>& extensions) {
    if (!IsSafe(resourcePath)) return std::nullopt;
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    for (const auto& dir : Dirs()) {
        // All extensions are tried in one directory before the next, so a .txt in the first
        // directory beats a .json in the second.
        for (const auto& ext : extensions) {
            std::filesystem::path p = std::filesystem::path(dir) / (resourcePath + ext);
            if (std::filesystem::is_regular_file(p, ec)) return p.string();
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& resourcePath) {
    auto file = FindFile(resourcePath, {".json", ".txt", ""});
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace engine
