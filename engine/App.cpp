#include "engine/App.h"

#include <algorithm>
#include <bit>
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

// The components the update phase visits: awake, in an active hierarchy,
// not yet started or with an Update of their own. Kept as weak handles, so a
// component destroyed during the phase is skipped; copied (in tree order)
// from the registry only when it changed or a component turned out not to
// update.
struct UpdateList {
    std::uint64_t version = 0;
    bool stale = true;
    // Bumped on each copy: a component's slot is valid for one generation.
    std::uint32_t generation = 0;
    std::vector<Ref<Component>> items;
    // The same, read directly while no component has left the lists (none
    // can have been deleted then).
    std::vector<Component*> raw;
    // One bit per item: not asleep. Read afresh at every step of the phase,
    // so a component woken during it is reached when it comes later.
    std::vector<std::uint64_t> awake;

    void Mark(std::uint32_t slot, bool on) {
        std::uint64_t& word = awake[slot / 64];
        const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
        word = on ? word | bit : word & ~bit;
    }
    // The first awake item at or after i (items.size() when none).
    std::size_t NextAwake(std::size_t i) const {
        const std::size_t n = items.size();
        while (i < n) {
            const std::uint64_t word = awake[i / 64] >> (i % 64);
            if (word != 0) return std::min(n, i + static_cast<std::size_t>(std::countr_zero(word)));
            i = (i / 64 + 1) * 64;
        }
        return n;
    }
};
UpdateList g_updates;

// One bit per item of a list: set for the items the phase visits. Read
// afresh at every step of the phase, so an item set during it is reached
// when it comes later.
struct SlotBits {
    std::vector<std::uint64_t> words;
    void Clear() { words.clear(); }
    void Add(std::uint32_t slot, bool on) {
        if (slot % 64 == 0) words.push_back(0);
        Mark(slot, on);
    }
    void Mark(std::uint32_t slot, bool on) {
        std::uint64_t& word = words[slot / 64];
        const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
        word = on ? word | bit : word & ~bit;
    }
    // The first set slot at or after i (n when none).
    std::size_t Next(std::size_t i, std::size_t n) const {
        while (i < n) {
            const std::uint64_t word = words[i / 64] >> (i % 64);
            if (word != 0) return std::min(n, i + static_cast<std::size_t>(std::countr_zero(word)));
            i = (i / 64 + 1) * 64;
        }
        return n;
    }
};

// The animators of the active hierarchies, copied when their registry
// changed; the phase visits the playing ones.
struct AnimatorList {
    std::uint64_t version = 0;
    std::uint32_t generation = 0;
    std::vector<Ref<Animator>> items;
    SlotBits playing;
};
AnimatorList g_animators;

void Report(const char* phase, Component& c, const char* what) {
    Log::Error(std::string(phase) + " " + c.TypeName() + " on " + c.gameObject().Path() + ": " +
               what);
}
}  // namespace

void App::Step(float dt, double realDt) {
    if (realDt < 0) realDt = dt;
    Clock::Advance(dt);
    dt *= Time::timeScale;
    Time::BeginFrame(dt, realDt);

    Input::BeginFrame();
    try {
        EventSystem::Process();
    } catch (const std::exception& e) {
        Log::Error(std::string("input: ") + e.what());
    }

    // The tree is not changed while walked: the list is taken first, and
    // what is added during the phase waits for the next frame.
    if (g_updates.stale || g_updates.version != Registry::Version()) {
        g_updates.items.clear();
        g_updates.raw.clear();
        g_updates.awake.clear();
        const std::uint32_t generation = ++g_updates.generation;
        for (Component* c : Registry::Listed(ComponentKind::Updating))
            if (c->IsAwake() && (!c->started_ || !c->noUpdate_)) {
                const auto slot = static_cast<std::uint32_t>(g_updates.items.size());
                if (slot % 64 == 0) g_updates.awake.push_back(0);
                c->updateSlot_ = slot;
                c->updateGeneration_ = generation;
                g_updates.Mark(slot, !c->started_ || !c->sleeping_);
                g_updates.items.emplace_back(c);
                g_updates.raw.push_back(c);
            }
        g_updates.version = Registry::Version();
        g_updates.stale = false;
    }
    const std::uint64_t removals = Registry::Removals();
    for (std::size_t i = 0; (i = g_updates.NextAwake(i)) < g_updates.items.size(); ++i) {
        const Ref<Component>& ref = g_updates.items[i];
        Component* c = Registry::Removals() == removals ? g_updates.raw[i] : ref.Get();
        // Listed: still in the active hierarchy, its object not destroyed.
        if (!c || !c->enabled || !c->listed_) continue;
        try {
            if (!c->started_) {
                c->started_ = true;
                c->Start();
                if (!ref) continue;
                if (c->sleeping_) {
                    g_updates.Mark(static_cast<std::uint32_t>(i), false);
                    continue;
                }
            }
            c->Update(dt);
            if (c->noUpdate_) {
                g_updates.stale = true;
                Registry::DropKind(*c, ComponentKind::Updating);
            }
        } catch (const std::exception& e) {
            if (ref) Report("Update", *c, e.what());
        }
    }

    WebClient::Poll();
    Routines::Step();

    if (g_animators.version != Registry::Version()) {
        g_animators.items.clear();
        g_animators.playing.Clear();
        const std::uint32_t generation = ++g_animators.generation;
        for (Animator* a : ActiveComponents<Animator>())
            if (a->IsAwake()) {
                const auto slot = static_cast<std::uint32_t>(g_animators.items.size());
                a->phaseSlot_ = slot;
                a->phaseGeneration_ = generation;
                g_animators.playing.Add(slot, a->isPlaying());
                g_animators.items.emplace_back(a);
            }
        g_animators.version = Registry::Version();
    }
    const std::size_t animators = g_animators.items.size();
    for (std::size_t i = 0; (i = g_animators.playing.Next(i, animators)) < animators; ++i)
        if (Animator* a = g_animators.items[i].Get(); a && a->enabled && a->isPlaying())
            a->Advance(dt);

    detail::ProcessDestroyQueue();
    SceneManager::ProcessLoads();

    if (g_renderer) g_renderer->Render();
}

void detail::AnimatorPlays(Animator& a, bool playing) {
    if (a.phaseGeneration_ == g_animators.generation && a.phaseSlot_ < g_animators.items.size())
        g_animators.playing.Mark(a.phaseSlot_, playing);
}

void Component::Sleep() {
    sleeping_ = true;
    // Not started yet: it is still visited once for its Start.
    if (started_ && updateGeneration_ == g_updates.generation &&
        updateSlot_ < g_updates.items.size())
        g_updates.Mark(updateSlot_, false);
}

void Component::Wake() {
    sleeping_ = false;
    if (updateGeneration_ == g_updates.generation && updateSlot_ < g_updates.items.size())
        g_updates.Mark(updateSlot_, true);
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
    // The generation goes on: a slot of a component from before stays invalid.
    const std::uint32_t generation = g_updates.generation;
    g_updates = {};
    g_updates.generation = generation;
    const std::uint32_t animatorGeneration = g_animators.generation;
    g_animators = {};
    g_animators.generation = animatorGeneration;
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
void Headless::Key(const std::string& name) {
    Input::Queue({Input::EventType::Key, {}, name});
    Step();
}
void Headless::Wheel(float notches) {
    Input::Queue({Input::EventType::Wheel, {0, notches}, {}});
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
