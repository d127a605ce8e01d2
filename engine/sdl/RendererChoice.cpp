#include "engine/sdl/RendererChoice.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cctype>
#include <cstdlib>

#include "engine/SharedLibrary.h"

namespace engine::sdl {
namespace {

// As Mesa reads its boolean variables: anything else is off.
bool Truthy(std::string v) {
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v == "1" || v == "true" || v == "y" || v == "yes";
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

RendererChoice ChooseRenderer(const DisplayFacts& f) {
    if (!f.renderDriver.empty())
        return {f.renderDriver == "software", "SDL_RENDER_DRIVER is " + f.renderDriver};
    if (Truthy(f.alwaysSoftware))
        return {true, "LIBGL_ALWAYS_SOFTWARE is set: OpenGL would draw on the CPU"};
    // Elsewhere SDL either has no window framebuffer of its own or its GL
    // cannot be told from the outside.
    if (f.videoDriver != "x11") return {false, "video driver " + f.videoDriver};
    if (!f.serverRead) return {false, "the X server's extensions could not be read"};
    for (const char* e : kDirectRenderingExtensions)
        if (f.extensions.count(e)) return {false, std::string("the X server offers ") + e};
    return {true, "the X server offers no direct rendering: OpenGL would draw on the CPU"};
}

DisplayFacts ReadDisplayFacts(SDL_Window* window) {
    DisplayFacts f;
    f.renderDriver = Env("SDL_RENDER_DRIVER");
    f.alwaysSoftware = Env("LIBGL_ALWAYS_SOFTWARE");
    const char* video = SDL_GetCurrentVideoDriver();
    f.videoDriver = video ? video : "";
    if (f.videoDriver != "x11") return f;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return f;
    using QueryExtension = int(Display*, const char*, int*, int*, int*);
    static QueryExtension* const query = [] {
        // SDL has libX11 open already: this takes the same copy, never closed.
        SharedLibrary x11("libX11.so.6");
        QueryExtension* fn = nullptr;
        x11.Bind(fn, "XQueryExtension");
        return fn;
    }();
    if (!query) return f;
    for (const char* e : kDirectRenderingExtensions) {
        int opcode = 0, event = 0, error = 0;
        if (query(info.info.x11.display, e, &opcode, &event, &error)) f.extensions.insert(e);
    }
    f.serverRead = true;
    return f;
}

}  // namespace engine::sdl
