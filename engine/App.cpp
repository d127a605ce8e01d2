#include "engine/App.h"

#include <cmath>
#include <vector>

#include "engine/Animator.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/WebClient.h"
#include "engine/World3D.h"

namespace engine {

namespace detail {
void ProcessDestroyQueue();
}

namespace {
FrameRenderer* g_renderer = nullptr;
bool g_quit = false;
int g_exitCode = 0;

template <typename T>
void CollectActive(GameObject& o, std::vector<Ref<T>>& out) {
    if (!o.activeSelf() || o.IsPendingDestroy()) return;
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAwake()) out.emplace_back(t);
    for (auto& ch : o.children()) CollectActive(*ch, out);
}

template <typename T>
std::vector<Ref<T>> Snapshot() {
    std::vector<Ref<T>> out;
    for (Scene* s : {&SceneManager::Active(), &SceneManager::Persistent()})
        for (auto& r : s->roots()) CollectActive(*r, out);
    return out;
}

void Report(const char* phase, Component& c, const char* what) {
    Log::Error(std::string(phase) + " " + c.TypeName() + " on " + c.gameObject().Path() + ": " +
               what);
}
}  // namespace

void App::Step(float dt, double realDt) {
    if (realDt < 0) realDt = dt;
    Time::BeginFrame(dt, realDt);
    Clock::Advance(dt);

    Input::BeginFrame();
    try {
        EventSystem::Process();
    } catch (const std::exception& e) {
        Log::Error(std::string("input: ") + e.what());
    }

    // The tree is not changed while walked: components are gathered first.
    for (auto& ref : Snapshot<Component>()) {
        Component* c = ref.Get();
        if (!c || !c->enabled || !c->owner()->activeInHierarchy() || c->owner()->IsPendingDestroy())
            continue;
        try {
            if (!c->started_) {
                c->started_ = true;
                c->Start();
                if (!ref) continue;
            }
            c->Update(dt);
        } catch (const std::exception& e) {
            if (ref) Report("Update", *c, e.what());
        }
    }

    WebClient::Poll();
    Routines::Step();

    for (auto& ref : Snapshot<Animator>())
        if (Animator* a = ref.Get(); a && a->enabled) a->Advance(dt);

    detail::ProcessDestroyQueue();
    SceneManager::ProcessLoads();

    if (g_renderer) g_renderer->Render();
}

void App::SetRenderer(FrameRenderer* r) { g_renderer = r; }
FrameRenderer* App::renderer() { return g_renderer; }

void App::Quit(int code) {
    if (!g_quit) Log::Info("application quit");
    g_quit = true;
    g_exitCode = code;
}
bool App::quitRequested() { return g_quit; }
int App::exitCode() { return g_exitCode; }

void App::Reset() {
    SceneManager::Reset();
    Time::Reset();
    Input::Reset();
    EventSystem::Reset();
    g_quit = false;
    g_exitCode = 0;
}

void Headless::Step(int frames) {
    for (int i = 0; i < frames; ++i) App::Step(kDt);
}

void Headless::StepSeconds(double seconds) {
    double end = Time::time() + seconds;
    while (Time::time() + 1e-6 < end) App::Step(kDt);
}

void Headless::Press(float x, float y) {
    Input::Queue({Input::EventType::Press, {x, y}, {}});
    Step();
}
void Headless::Move(float x, float y) {
    Input::Queue({Input::EventType::Move, {x, y}, {}});
    Step();
}
void Headless::Release(float x, float y) {
    Input::Queue({Input::EventType::Release, {x, y}, {}});
    Step();
}
void Headless::TapPixel(float x, float y) {
    Press(x, y);
    Release(x, y);
}

void Headless::Tap(const GameObject& element) {
    Vector2 c = Screen::ReferenceToPixel(element.ReferenceRect().Center());
    // Whole pixels, as a real pointer reports them.
    TapPixel(std::round(c.x), std::round(c.y));
}

bool Headless::TapWorld(Vector3 world) {
    Camera* cam = Camera::main();
    if (!cam) {
        Log::Warn("TapWorld: no main camera");
        return false;
    }
    Vector3 p = cam->WorldToScreenPoint(world);
    TapPixel(std::round(p.x), std::round(p.y));
    return true;
}

}  // namespace engine
