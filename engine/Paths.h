#pragma once
// The user's directories (XDG): settings, data (profile) and state (log),
// and where the running program itself lives.
#include <string>

namespace engine {

class Paths {
public:
    static std::string ConfigDir();  // $XDG_CONFIG_HOME/junqi or ~/.config/junqi
    static std::string DataDir();    // $XDG_DATA_HOME/junqi or ~/.local/share/junqi
    static std::string StateDir();   // $XDG_STATE_HOME/junqi or ~/.local/state/junqi
    // Directory of the running executable (symlinks resolved); empty when
    // the system does not say.
    static std::string ExecutableDir();
    // Creates the directory (and parents) private to the user (0700).
    static bool EnsurePrivateDir(const std::string& dir);
};

}  // namespace engine
