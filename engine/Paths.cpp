/*
 * Builds directory names from the environment at each call without touching the disk; only
 * EnsurePrivateDir creates anything.
 */
#include "engine/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {
// A variable set to an empty string counts as unset. With neither it nor HOME, the config
// directory is /tmp/.config/junqi.
std::string Base(const char* xdgVar, const char* fallback) {
    if (const char* v = std::getenv(xdgVar); v && *v) return std::string(v) + "/junqi";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + fallback + "/junqi";
}
}  // namespace

std::string Paths::ConfigDir() { return Base("XDG_CONFIG_HOME", ".config"); }
std::string Paths::DataDir() { return Base("XDG_DATA_HOME", ".local/share"); }
std::string Paths::StateDir() { return Base("XDG_STATE_HOME", ".local/state"); }

std::string Paths::ExecutableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

bool Paths::EnsurePrivateDir(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // This check decides, not the creation error, and it overwrites ec, so the final result
    // reflects the permission change alone.
    if (!fs::is_directory(dir, ec)) return false;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return !ec;
}

}  // namespace engine
