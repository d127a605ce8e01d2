#pragma once
// The SDL2 backend: a real window, or an offscreen surface for headless
// screenshots. Everything SDL stays behind this header.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.h"

namespace engine::sdl {

// Draws the scenes into an offscreen surface of width x height pixels; the
// 720 x 1280 layout is scaled to fit. Null with one line in error when SDL or
// the font cannot be set up. Sets the engine's Screen size to width x height.
std::unique_ptr<FrameRenderer> CreateOffscreenRenderer(int width, int height, std::string& error);

// A font file that wins over the fontconfig search; call before a renderer is made.
void SetFontFile(const std::string& path);
// True when the Chinese font can be opened; else false with one line in error.
bool CheckFont(std::string& error);

// The generic sprites ("white", "round", "ring", "circle", "roundRect", "panel");
// names the game has registered already are left alone. Renderers call it.
void RegisterBaseSprites();

// Counters of a renderer made here (zero for any other renderer).
struct RenderStats {
    size_t textMisses = 0;        // strings rendered into new textures, ever
    size_t textEntries = 0;       // strings cached now
    size_t spriteLoads = 0;       // sprite textures made, ever
    size_t staticBuilds = 0;      // times the static ground was drawn into its picture
    size_t spritesMade = 0;       // commands turned into sprites of their on-screen size
    long long redrawnPixels = 0;  // pixels the last frame drew again
    // Frames told unchanged from what they read, without gathering their
    // commands; of those, frames whose commands differed after all (counted
    // only where they are verified).
    size_t framesRecognised = 0;
    size_t skipMisses = 0;
};
RenderStats StatsOf(const FrameRenderer& renderer);

// Off: the renderer draws everything afresh each frame (no static picture, no
// sprites), the same commands in the same order. For tests that compare.
void SetCaching(FrameRenderer& renderer, bool on);

// An offscreen renderer that leaves a frame equal to the last one undrawn, as
// the window does (off by default: each frame is drawn). With verify, every
// frame recognised as unchanged is gathered anyway and compared (see
// RenderStats::skipMisses); verification is on by default in Debug builds.
void SetSkipUnchanged(FrameRenderer& renderer, bool on);
void SetVerifySkips(FrameRenderer& renderer, bool on);

// Told of each text drawn from now on: the string and its glyph size in
// drawable pixels, after the layout scale and any shrink to fit. An empty
// function stops it.
void SetTextSizeProbe(std::function<void(const std::string& text, int px)> probe);

// The last frame of an offscreen renderer as 0xAARRGGBB pixels, row by row;
// empty for any other renderer.
std::vector<std::uint32_t> PixelsOf(const FrameRenderer& renderer, int& width, int& height);

// The game's window: portrait, resizable, HiDPI-sharp; presents each frame.
class Window : public FrameRenderer {
public:
    // Largest window side asked for; X11 and the GPU renderers stop below 32768.
    static constexpr int kMaxWindowSide = 16384;
    // Null when no display can be opened (noDisplay set), or when the size is
    // out of range or the window, renderer or font fail (error says which).
    static std::unique_ptr<Window> Open(int width, int height, std::string& error, bool& noDisplay);
    ~Window() override;
    // Feeds pending SDL events to engine::Input; false once the window is closed.
    virtual bool PumpEvents() = 0;
};

// SDL_mixer as the engine's audio device. With no audio device the engine's
// silent device stays and one line is logged. Returns whether sound is on.
bool InstallAudio();
// Puts the silent device back and closes the mixer.
void ShutdownAudio();

}  // namespace engine::sdl
