// junqi: land-battle chess against the computer.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "apps/junqi/Game.h"
#include "apps/junqi/Version.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/WebClient.h"
#include "scenes/Scenes.h"
#include "services/GameBoot.h"

namespace {

// Why dir cannot serve as a data directory ("" when it can): missing, not a
// directory, a name too long, a loop of links.
std::string DataDirFault(const std::string& dir) {
    struct stat st {};
    // stat follows symbolic links, so a link to a directory passes and a link whose target is gone
    // counts as missing.
    if (::stat(dir.c_str(), &st) != 0)
        return errno == ENOENT ? "does not exist"
                               : std::string("cannot be read: ") + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "is not a directory";
    return "";
}

}  // namespace

// Exits with 2 when the arguments, a settings file, the data directory or the clock cannot be
// used; otherwise with the code of the mode that ran. Settings are built in layers, the files
// first and the command line over them, and the code further down reads the merged values.
int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "junqi: " << error << "\n" << UsageText();
        return 2;
    }
    // Help and version are answered before any settings file or log is touched, so a broken
    // settings file cannot stop them.
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << VersionText();
        return 0;
    }

    engine::Log::SetStderrInfo(options.verbose);
    Settings& settings = Settings::Instance();
    std::vector<std::string> settingsFiles = options.settingsFiles;
    // Files named on the command line replace the default one; each is loaded into the same
    // Settings object, in the order given.
    if (settingsFiles.empty()) settingsFiles.push_back(Settings::DefaultPath());
    for (const std::string& settingsFile : settingsFiles) {
        struct stat st {};
        // Only a file that was asked for has to exist. A missing default file, or another stat
        // error, is left to Settings::Load.
        if (!options.settingsFiles.empty() && ::stat(settingsFile.c_str(), &st) != 0 &&
            errno == ENOENT) {
            std::cerr << "junqi: settings file " << settingsFile << " does not exist\n";
            return 2;
        }
        if (!Settings::Load(settingsFile, settings, error)) {
            std::cerr << "junqi: " << error << "\n";
            return 2;
        }
    }
    // The timeout is passed on times 1000, so a setting of 5 seconds becomes 5000; the body limit
    // stays at the WebOptions default.
    engine::WebClient::Configure(
        {settings.webTimeoutSeconds * 1000L, engine::WebOptions{}.maxBodyBytes, settings.caFile});
    if (!options.dataDir.empty()) settings.dataDir = options.dataDir;
    if (!options.profileFile.empty()) settings.profileFile = options.profileFile;
    if (options.seed) settings.seed = options.seed;

    // Without a usable state directory the run goes on with no log file. The warnings are logged
    // after this step so that an open file can receive them.
    if (engine::Paths::EnsurePrivateDir(engine::Paths::StateDir()))
        engine::Log::OpenFile(engine::Paths::StateDir() + "/junqi.log");
    settings.LogWarnings();
    if (!settings.dataDir.empty()) {
        if (std::string fault = DataDirFault(settings.dataDir); !fault.empty()) {
            std::cerr << "junqi: data directory " << settings.dataDir << " " << fault << "\n";
            return 2;
        }
        engine::Resources::PushDataDir(settings.dataDir);
    }
    if (options.verbose) engine::Log::Info(DataDirsLine());
    // Without a seed the whole seconds of the clock serve, so two runs started within the same
    // second draw the same numbers.
    engine::Random::Seed(settings.seed ? *settings.seed
                                       : static_cast<unsigned long long>(std::time(nullptr)));
    if (!options.clock.empty()) {
        auto now = engine::DateTime::ParseIso(options.clock);
        if (!now) {
            std::cerr << "junqi: --clock needs \"YYYY-MM-DD HH:MM:SS\", got \"" << options.clock
                      << "\"\n";
            return 2;
        }
        engine::Clock::Set(*now);
    }
    // RunSoak later replaces this path with a scratch profile unless the command line itself named
    // one; a profile named only in a settings file does not count there.
    GameBoot::SetProfilePath(settings.profileFile);
    RegisterScenes();

    // The first match wins: with selfplay 10 and headless both set, self-play runs.
    int code = options.selfplay > 0      ? RunSelfPlay(options, settings)
               : options.soak > 0        ? RunSoak(options, settings)
               : !options.script.empty() ? RunScenario(options, settings)
               : options.headless        ? RunHeadless(options, settings)
                                         : RunWindow(options, settings);
    // Checkpoints the write-ahead log so a clean exit leaves one file behind.
    engine::Preferences::Close();
    return code;
}
