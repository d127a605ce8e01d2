// Placeholder run modes until the SDL backend and the scenario player land.
#include <iostream>

#include "apps/junqi/Game.h"
#include "engine/App.h"

int RunWindow(const Options&, const Settings&) {
    std::cerr << "junqi: no window backend yet; run with --headless\n";
    return 2;
}

int RunHeadless(const Options& options, const Settings&) {
    if (!StartGame(options)) return 2;
    int frames = options.frames >= 0 ? options.frames : 600;
    for (int i = 0; i < frames && !engine::App::quitRequested(); ++i) engine::Headless::Step();
    return engine::App::exitCode();
}
