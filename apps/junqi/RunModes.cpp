// The window and headless run modes.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "apps/junqi/Game.h"
#include "apps/junqi/SceneDump.h"
#include "engine/App.h"
#include "engine/BuildInfo.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/sdl/Backend.h"
#include "ui/battle/PieceSprites.h"

namespace {

constexpr const char* kNoDisplay =
    "junqi: no display found; run with --headless (e.g. junqi --headless --frames 600 --screenshot "
    "out.png)";

void PrepareDrawing(const Settings& settings) {
    engine::sdl::SetFontFile(settings.fontFile);
    RegisterPieceSprites();
}

bool Screenshot(engine::FrameRenderer& r, const std::string& file) {
    if (r.SaveScreenshot(file)) {
        // Asked for on the command line, so said there (the log says it too).
        std::cout << "junqi: screenshot written to " << file << "\n";
        return true;
    }
    std::cerr << "junqi: the screenshot " << file << " cannot be written\n";
    return false;
}

}  // namespace

int RunWindow(const Options& options, const Settings& settings) {
    PrepareDrawing(settings);
    // The window's class is the desktop entry's name, so a desktop (X11 and
    // Wayland alike) shows the entry's icon and name for the window. A value
    // the user set stays.
    const std::string appId = engine::BuildInfo::AppId();
    setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
    std::string error;
    bool noDisplay = false;
    auto window =
        engine::sdl::Window::Open(settings.windowWidth, settings.windowHeight, error, noDisplay);
    if (!window) {
        if (noDisplay)
            std::cerr << kNoDisplay << "\n";
        else
            std::cerr << "junqi: " << error << "\n";
        return 2;
    }
    engine::sdl::InstallAudio();
    struct Cleanup {
        ~Cleanup() {
            engine::Preferences::EndDeferredSync();
            engine::App::SetRenderer(nullptr);
            engine::sdl::ShutdownAudio();
        }
    } cleanup;
    // What the start stores waits for the disk after the first frame, not before it.
    engine::Preferences::DeferSync();
    if (!StartGame(options)) return 2;
    engine::App::SetRenderer(window.get());

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (!window->PumpEvents() || engine::App::quitRequested()) break;
        auto now = Clock::now();
        double real = std::chrono::duration<double>(now - last).count();
        last = now;
        // A long stall (window dragged, machine asleep) is not game time.
        engine::App::Step(static_cast<float>(std::min(real, 0.1)), real);
        if (frame == 0) engine::Preferences::EndDeferredSync();
        if (engine::App::quitRequested()) break;
        // At most 60 frames a second, vertical sync or not: a display without
        // it would otherwise spin. A frame with nothing new presents nothing.
        const int wanted = engine::Time::targetFrameRate;
        const int fps = wanted > 0 && wanted < 60 ? wanted : 60;
        auto next = now + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(1.0 / fps));
        if (next > Clock::now()) std::this_thread::sleep_until(next);
    }
    if (!options.screenshot.empty() && !Screenshot(*window, options.screenshot)) return 1;
    return engine::App::exitCode();
}

int RunHeadless(const Options& options, const Settings& settings) {
    PrepareDrawing(settings);
    std::unique_ptr<engine::FrameRenderer> offscreen;
    if (!options.screenshot.empty()) {
        std::string error;
        offscreen = engine::sdl::CreateOffscreenRenderer(settings.windowWidth,
                                                         settings.windowHeight, error);
        if (!offscreen) {
            std::cerr << "junqi: " << error << "\n";
            return 2;
        }
    }
    struct Cleanup {
        ~Cleanup() { engine::App::SetRenderer(nullptr); }
    } cleanup;
    engine::Preferences::DeferSync();
    if (!StartGame(options)) return 2;
    int frames = options.frames >= 0 ? options.frames : 600;
    for (int i = 0; i < frames && !engine::App::quitRequested(); ++i) {
        // Only the last frame is drawn: it is the one the screenshot keeps.
        if (offscreen && i == frames - 1) engine::App::SetRenderer(offscreen.get());
        engine::Headless::Step();
        if (i == 0) engine::Preferences::EndDeferredSync();
    }
    engine::Preferences::EndDeferredSync();
    int code = engine::App::exitCode();
    if (offscreen && !Screenshot(*offscreen, options.screenshot)) code = 1;
    if (options.dumpTree) std::cout << DumpSceneTree();
    if (options.dumpBoard) std::cout << DumpBoard();
    return code;
}
