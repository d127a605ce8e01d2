#pragma once
// What the window draws with. Where OpenGL would be a software rasterizer
// (no GPU, a virtual X server, a remote display) SDL's own software renderer
// draws the same frames for a fraction of the CPU and memory: the GL driver
// alone maps and compiles some 60 MB, and the frames are made of 1:1 copies
// the software renderer does at memory speed. With a GPU, OpenGL it is.
#include <set>
#include <string>

struct SDL_Window;

namespace engine::sdl {

// What the choice depends on, read off the environment and the display.
struct DisplayFacts {
    std::string renderDriver;          // SDL_RENDER_DRIVER as the user set it; empty: unset
    std::string alwaysSoftware;        // LIBGL_ALWAYS_SOFTWARE; empty: unset
    std::string videoDriver;           // SDL's current video driver ("x11", "wayland", ...)
    bool serverRead = false;           // the X server's extensions below were read
    std::set<std::string> extensions;  // of those asked about, the ones the server has
};

struct RendererChoice {
    bool software = false;
    std::string reason;  // for the log line
};

RendererChoice ChooseRenderer(const DisplayFacts& facts);

// The X server extensions ChooseRenderer asks about.
inline constexpr const char* kDirectRenderingExtensions[] = {"DRI3", "DRI2", "NV-GLX"};

// Reads the facts for an open window (its display's extensions on X11).
DisplayFacts ReadDisplayFacts(SDL_Window* window);

}  // namespace engine::sdl
