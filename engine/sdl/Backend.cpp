/*
 * Draws the engine's scenes through SDL2, either into a real window that also turns SDL events
 * into engine input, or into a memory surface whose pixels can be saved or copied out. Both kinds
 * of renderer own a SceneRenderer that does the drawing, and both depend on the shared
 * Screen::width and Screen::height for the scale. In the window, PumpEvents notes what has to be
 * redrawn and the next Render acts on it. The free functions near the end reach a renderer's
 * internals by dynamic_cast, so they accept any FrameRenderer. The two factories check the size
 * first, start the font and sprites next, and release what they hold when a later SDL step fails.
 */
#include "engine/sdl/Backend.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/sdl/Fonts.h"
#include "engine/sdl/MediaLibraries.h"
#include "engine/sdl/RendererChoice.h"
#include "engine/sdl/SceneRenderer.h"

namespace engine::sdl {
namespace {

// The scale hint comes first because SDL reads it when a texture is created; "1" asks for linear
// filtering. A missing font stops the start before any sprite is registered.
bool StartLibraries(std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (!Fonts::Ensure(error)) return false;
    RegisterBaseSprites();
    return true;
}

// Accepts a null surface and reports it as "no frame". The image library is looked up only when
// there is a surface to write, and the message tells a library that did not load from a write that
// failed. The caller still owns s.
bool SavePng(SDL_Surface* s, const std::string& path) {
    const ImageApi* img = s ? ImageLibrary() : nullptr;
    if (!img || img->SavePNG(s, path.c_str()) != 0) {
        Log::Error("screenshot " + path + " cannot be written: " +
                   (!s    ? "no frame"
                    : img ? SDL_GetError()
                          : ImageLibraryError()));
        return false;
    }
    Log::Info("screenshot written to " + path);
    return true;
}

// Renderers made here, so that StatsOf can find their counters.
class Counted {
public:
    virtual ~Counted() = default;
    virtual SceneRenderer& scene() = 0;
};

// Owns both the surface and the software renderer that draws into it. The pixels stay in the
// surface between frames, hence the true passed to SceneRenderer.
class OffscreenRenderer final : public FrameRenderer, public Counted {
public:
    OffscreenRenderer(SDL_Surface* s, SDL_Renderer* r)
        : surface_(s), renderer_(r), scene_(std::make_unique<SceneRenderer>(r, true)) {}
    ~OffscreenRenderer() override {
        scene_.reset();  // textures go before their renderer
        // The renderer writes into the surface, so it has to go before the surface is freed.
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void Render() override {
        // Surface pixels per Screen unit: 1 while Screen still has this surface's size, 2 if a 720
        // pixel surface is drawn while Screen::width is 360. The test avoids a division by zero.
        float density = Screen::width > 0 ? static_cast<float>(surface_->w) / Screen::width : 1;
        scene_->Draw(surface_->w, surface_->h, density, skipUnchanged_);
        // SDL may batch draw commands. SavePng and PixelsOf read the surface memory directly, so
        // the batch must be carried out before they look.
        SDL_RenderFlush(renderer_);
        drawn_ = true;
    }
    void SetSkipUnchanged(bool on) { skipUnchanged_ = on; }
    bool SaveScreenshot(const std::string& path) override {
        if (!drawn_) Render();
        return SavePng(surface_, path);
    }
    SceneRenderer& scene() override { return *scene_; }
    const SDL_Surface* surface() const { return surface_; }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::unique_ptr<SceneRenderer> scene_;
    bool drawn_ = false;
    bool skipUnchanged_ = false;
};

// Takes over the window, the renderer and one initialisation of SDL's video subsystem; the
// destructor gives them back in reverse order, textures first.
class SdlWindow final : public Window, public Counted {
public:
    // persistent: a software renderer's window surface keeps its pixels after
    // a present, so only what changed is drawn into it; a GL back buffer does
    // not, so frames are drawn into a texture of their own and copied.
    SdlWindow(SDL_Window* w, SDL_Renderer* r, bool persistent)
        : window_(w), renderer_(r), scene_(std::make_unique<SceneRenderer>(r, persistent)) {
        SDL_StopTextInput();  // on by default; only a focused field wants it
        UpdateSize();
    }
    ~SdlWindow() override {
        scene_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // A frame equal to the one on screen is neither drawn nor presented, so
    // an idle board costs next to nothing; a window uncovered or resized is
    // drawn in full.
    void Render() override {
        if (repaint_) scene_->Repaint();
        repaint_ = false;
        if (Draw(true)) SDL_RenderPresent(renderer_);
    }
    bool SaveScreenshot(const std::string& path) override {
        // The back buffer is undefined after a present: draw the frame again.
        Draw();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        // The same format is named for the surface and for the read below, so the rows land as
        // they are. If the surface cannot be made, the && skips the read and the failure is logged
        // once.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        bool ok = s && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels,
                                            s->pitch) == 0;
        if (!ok) Log::Error(std::string("screenshot: cannot read the window: ") + SDL_GetError());
        ok = ok && SavePng(s, path);
        if (s) SDL_FreeSurface(s);
        return ok;
    }
    bool PumpEvents() override;
    SceneRenderer& scene() override { return *scene_; }

private:
    // UpdateSize runs first because Screen::width is the divisor. On a HiDPI display a window 720
    // units wide may have 1440 output pixels, which gives a density of 2. The result tells Render
    // whether there is anything to present.
    bool Draw(bool skipUnchanged = false) {
        UpdateSize();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return scene_->Draw(w, h, Screen::width > 0 ? static_cast<float>(w) / Screen::width : 1,
                            skipUnchanged);
    }
    void UpdateSize() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // A zero size is ignored, so Screen keeps the last usable size for the density and for
        // finger positions.
        if (w > 0 && h > 0) Screen::width = w, Screen::height = h;
    }
    void FollowFocus();
    void ToggleFullscreen();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::unique_ptr<SceneRenderer> scene_;
    // True while text input is switched on for a focused field; PumpEvents sends Backspace and
    // Enter as text only then.
    bool typing_ = false;
    // Starts true so that the first frame is drawn in full; Render clears it.
    bool repaint_ = true;
    Ref<InputField> field_;
};

// Compares the focused field with the one seen last time and acts only on a change. Going from one
// field straight to another moves the input box and drops the old composition, but leaves text
// input running.
void SdlWindow::FollowFocus() {
    InputField* f = InputField::Focused();
    if (f && f != field_.Get()) {
        // A new field: the input method's candidate window goes next to it.
        Rect r = f->gameObject().ReferenceRect();
        // Two opposite corners are converted and the size is their difference: corners at (100,
        // 200) and (400, 260) give a box of 300 x 60.
        Vector2 a = Screen::ReferenceToPixel({r.x, r.y}),
                b = Screen::ReferenceToPixel({r.x + r.w, r.y + r.h});
        SDL_Rect box{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x),
                     static_cast<int>(b.y - a.y)};
        SDL_SetTextInputRect(&box);
        if (!typing_) SDL_StartTextInput();
        scene_->SetComposition("");
        typing_ = true;
    } else if (!f && typing_) {
        scene_->SetComposition("");
        SDL_StopTextInput();
        typing_ = false;
    }
    // Stored even when null, so a field that loses focus and later regains it counts as new and
    // has its box set again.
    field_ = Ref<InputField>(f);
}

// The names the game reads keys by; SDL's own name for the rest.
std::string KeyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_RETURN:
            return "Return";
        default:
            return SDL_GetKeyName(key);
    }
}

void SdlWindow::ToggleFullscreen() {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain full screen bit, so a non-zero result
    // covers both kinds of full screen.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Log::Warn(std::string("full screen cannot be switched: ") + SDL_GetError());
        return;
    }
    Log::Info(full ? "full screen off" : "full screen on");
    repaint_ = true;
}

// Empties the whole SDL queue even after a close event, so input that arrived with it is still
// queued.
bool SdlWindow::PumpEvents() {
    using E = Input::EventType;
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                // Done at once rather than at the next draw, because finger events later in this
                // same loop are scaled by Screen's size.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    repaint_ = true;
                break;
            // Touch comes as finger events; the mouse copies SDL makes of them are skipped.
            case SDL_MOUSEBUTTONDOWN:
                // Mouse positions are already in window units, the units of Screen, so they are
                // passed on unscaled.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    Input::Queue({E::Press, {float(e.button.x), float(e.button.y)}, {}});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    Input::Queue({E::Release, {float(e.button.x), float(e.button.y)}, {}});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::Queue({E::Move, {float(e.motion.x), float(e.motion.y)}, {}});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // SDL gives finger positions as fractions of the window: x = 0.5 in a window 720
                // wide becomes 360, matching mouse positions.
                Vector2 p{e.tfinger.x * Screen::width, e.tfinger.y * Screen::height};
                E t = e.type == SDL_FINGERDOWN ? E::Press
                      : e.type == SDL_FINGERUP ? E::Release
                                               : E::Move;
                Input::Queue({t, p, {}});
                break;
            }
            // Only committed text goes into the field; the composition (pinyin)
            // is shown after it until the input method commits or drops it.
            case SDL_TEXTINPUT:
                scene_->SetComposition("");
                Input::Queue({E::Text, {}, e.text.text});
                break;
            case SDL_TEXTEDITING:
                scene_->SetComposition(e.edit.text);
                break;
            case SDL_MOUSEWHEEL: {
                // A smooth device can report 0.25 of a notch while the whole-number y is still 0,
                // so the precise value is preferred. A flipped direction is turned back, and a
                // purely horizontal scroll queues nothing.
                float notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : float(e.wheel.y);
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (notches != 0) Input::Queue({E::Wheel, {0, notches}, {}});
                break;
            }
            case SDL_KEYDOWN:
                // A held key sends one Key event. The text branch below lies outside this test, so
                // holding Backspace in a field keeps deleting.
                if (!e.key.repeat) {
                    // Full screen is the window's own business, as on any desktop.
                    if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
                    Input::Queue({E::Key, {}, KeyName(e.key.keysym.sym)});
                }
                if (!typing_) break;
                // SDL's text events do not carry these keys, so they are sent as control
                // characters. Return in a field therefore queues both the key "Return" and the
                // text "\n".
                if (e.key.keysym.sym == SDLK_BACKSPACE) Input::Queue({E::Text, {}, "\b"});
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    Input::Queue({E::Text, {}, "\n"});
                break;
            default:
                break;
        }
    }
    // Runs after the loop, so the key handling above used typing_ as the previous call left it.
    FollowFocus();
    return open;
}

}  // namespace

Window::~Window() = default;

void SetFontFile(const std::string& path) { Fonts::SetFontFile(path); }

bool CheckFont(std::string& error) { return Fonts::Ensure(error); }

RenderStats StatsOf(const FrameRenderer& renderer) {
    RenderStats s;
    if (auto* c = dynamic_cast<const Counted*>(&renderer)) {
        // scene() is not const, so the const of the parameter has to be cast away to reach the
        // counters.
        SceneRenderer& sc = const_cast<Counted*>(c)->scene();
        s.textMisses = sc.text().misses();
        s.textEntries = sc.text().size();
        s.spriteLoads = sc.sprites().loads();
        s.staticBuilds = sc.staticBuilds();
        s.spritesMade = sc.spritesMade();
        s.redrawnPixels = sc.redrawnPixels();
        s.framesRecognised = sc.framesRecognised();
        s.skipMisses = sc.skipMisses();
    }
    return s;
}

void SetCaching(FrameRenderer& renderer, bool on) {
    if (auto* c = dynamic_cast<Counted*>(&renderer)) c->scene().SetCaching(on);
}

void SetSkipUnchanged(FrameRenderer& renderer, bool on) {
    // Only the offscreen kind has this switch; a window's Render always asks for unchanged frames
    // to be skipped.
    if (auto* o = dynamic_cast<OffscreenRenderer*>(&renderer)) o->SetSkipUnchanged(on);
}

void SetVerifySkips(FrameRenderer& renderer, bool on) {
    if (auto* c = dynamic_cast<Counted*>(&renderer)) c->scene().SetVerifySkips(on);
}

std::vector<std::uint32_t> PixelsOf(const FrameRenderer& renderer, int& width, int& height) {
    // Cleared before the type check, so a renderer of another kind yields 0 x 0 with an empty
    // vector.
    width = height = 0;
    std::vector<std::uint32_t> out;
    auto* o = dynamic_cast<const OffscreenRenderer*>(&renderer);
    if (!o) return out;
    const SDL_Surface* s = o->surface();
    width = s->w;
    height = s->h;
    out.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    // Copied row by row because a surface row may be padded: at width 3, 12 bytes are copied, but
    // the next row starts pitch bytes further on.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w),
                    static_cast<const char*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return out;
}

std::unique_ptr<FrameRenderer> CreateOffscreenRenderer(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "offscreen size " + std::to_string(width) + " x " + std::to_string(height) +
                " is out of range";
        return nullptr;
    }
    if (!StartLibraries(error)) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = std::string("cannot make an offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        error = std::string("cannot make a software renderer: ") + SDL_GetError();
        SDL_FreeSurface(s);
        return nullptr;
    }
    // Set only once the surface and renderer both exist, so a failed call leaves Screen as it was.
    Screen::width = width;
    Screen::height = height;
    return std::make_unique<OffscreenRenderer>(s, r);
}

std::unique_ptr<Window> Window::Open(int width, int height, std::string& error, bool& noDisplay) {
    noDisplay = false;
    // A size no window system gives is the request's fault, whatever the display.
    if (width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide) {
        error = "window size " + std::to_string(width) + " x " + std::to_string(height) +
                " is out of range (1 to " + std::to_string(kMaxWindowSide) + " pixels a side)";
        return nullptr;
    }
    // Returns before SDL is touched and leaves error as the caller passed it; noDisplay alone
    // tells the reason.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        noDisplay = true;
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // A video subsystem that will not start counts as no display too, but here error also
        // carries SDL's text.
        noDisplay = true;
        error = SDL_GetError();
        return nullptr;
    }
    if (!StartLibraries(error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Window* w =
        SDL_CreateWindow("陆军棋", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        error = "cannot open a " + std::to_string(width) + " x " + std::to_string(height) +
                " window: " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The display facts are read from the window, so it has to exist before a renderer is chosen.
    const RendererChoice choice = ChooseRenderer(ReadDisplayFacts(w));
    SDL_Renderer* r = nullptr;
    if (choice.software) {
        // Presented through the window's own framebuffer (MIT-SHM on X11), not
        // through a GL texture, which would load the GL driver after all. A
        // value the user set wins.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    // Reached when software was not chosen or could not be made. Acceleration with vsync is tried
    // first, then software as the last resort.
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        error = std::string("cannot make a renderer for the window: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    // Asks the renderer what it really is, since a fallback may differ from the choice. The answer
    // becomes the window's persistent flag, which decides whether frames are drawn straight into
    // its surface.
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::Info(std::string("window renderer: ") + (info.name ? info.name : "?") + " (" +
              choice.reason + ")");
    return std::make_unique<SdlWindow>(w, r, software);
}

}  // namespace engine::sdl
