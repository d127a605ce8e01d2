#include "engine/Routine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

namespace {
std::vector<std::unique_ptr<detail::RoutineTask>>& Tasks() {
    static auto* tasks = new std::vector<std::unique_ptr<detail::RoutineTask>>();
    return *tasks;
}
// The task being resumed right now; it must not be destroyed under its own feet.
detail::RoutineTask* g_running = nullptr;

void ReportError(detail::RoutineTask& t) {
    // An error in a nested routine is rethrown into the one awaiting it, so only what escapes the
    // outermost routine arrives here.
    if (t.root && t.root.promise().error) {
        std::string where =
            t.owner ? t.owner->TypeName() + " on " + t.owner->gameObject().Path() : "routine";
        try {
            std::rethrow_exception(t.root.promise().error);
        } catch (const std::exception& e) {
            Log::Error("routine of " + where + ": " + e.what());
        } catch (...) {
            Log::Error("routine of " + where + ": unknown error");
        }
        t.root.promise().error = nullptr;
    }
}

void Resume(detail::RoutineTask& t, std::coroutine_handle<> h) {
    t.ready = nullptr;
    // Cleared before resuming, so that an empty resume point afterwards shows the routine
    // suspended without passing through Suspend.
    t.resumePoint = {};
    // Resumes can nest, since a running routine may call Start; the outer task is put back
    // afterwards.
    detail::RoutineTask* prev = g_running;
    g_running = &t;
    h.resume();
    g_running = prev;
    if (t.root.done()) {
        ReportError(t);
        t.finished = true;
    } else if (!t.resumePoint) {
        // Suspended on something that is not ours: cannot be resumed.
        Log::Error("routine suspended without a wait; ended");
        t.finished = true;
    }
}
}  // namespace

namespace detail {
void Suspend(Routine::Handle h, std::function<bool()> ready) {
    RoutineTask* t = h.promise().task;
    if (!t) return;
    t->resumePoint = h;
    t->ready = std::move(ready);
}
}  // namespace detail

void Signal::await_suspend(Routine::Handle h) {
    const std::shared_ptr<State> state = state_;
    // The step resumes it only if Fire could not (its waiter was not at its wait).
    detail::Suspend(h, [state] { return state->fired; });
    state->waiter = h;
}

void Signal::Fire() {
    const std::shared_ptr<State> state = state_;
    if (state->fired) return;
    state->fired = true;
    const std::coroutine_handle<> waiter = std::exchange(state->waiter, {});
    if (!waiter) return;
    for (auto& t : Tasks()) {
        // A task whose owner is gone never resumes.
        if (!t->finished && t->owner && t->resumePoint == waiter) {
            Resume(*t, waiter);
            return;
        }
    }
}

Condition Wait(float seconds) {
    // The wait counts from this call: at time 10, Wait(0.5f) is due at 10.5. The small tolerance
    // below keeps rounding from costing an extra frame.
    double due = Time::time() + seconds;
    return {[due] { return Time::time() + 1e-6 >= due; }};
}

Condition NextFrame() {
    long long frame = Time::frameCount();
    return {[frame] { return Time::frameCount() > frame; }};
}

Condition WaitUntil(std::function<bool()> predicate) { return {std::move(predicate)}; }

Condition operator co_await(const std::shared_ptr<AsyncOperation>& op) {
    return {[op] { return op->isDone(); }};
}

void Routines::Start(Component& owner, Routine routine) {
    if (!routine.handle()) return;
    owner.ownedRoutine_ = true;
    auto task = std::make_unique<detail::RoutineTask>();
    task->owner = Ref<Component>(&owner);
    task->root = routine.Release();
    task->root.promise().task = task.get();
    detail::RoutineTask& t = *task;
    Tasks().push_back(std::move(task));
    Resume(t, t.root);
}

void Routines::StopOwnedBy(const Component* owner) {
    // A scene's tear-down asks for each of its components; most never ran one.
    if (owner != nullptr && !owner->ownedRoutine_) return;
    for (auto& t : Tasks())
        if (t->owner.Get() == owner) t->finished = true;
    // Freed in Step (never while one of them runs).
    if (!g_running) {
        auto& v = Tasks();
        v.erase(std::remove_if(v.begin(), v.end(), [](auto& t) { return t->finished; }), v.end());
    }
}

void Routines::Step() {
    auto& v = Tasks();
    // Routines started during this step are appended and wait for the next one.
    size_t n = v.size();
    for (size_t i = 0; i < n && i < v.size(); ++i) {
        detail::RoutineTask& t = *v[i];
        if (t.finished) continue;
        if (!t.owner) {
            t.finished = true;
            continue;
        }
        bool ready = false;
        try {
            ready = t.ready && t.ready();
        } catch (const std::exception& e) {
            Log::Error(std::string("routine wait condition: ") + e.what());
            t.finished = true;
            continue;
        }
        if (ready) Resume(t, t.resumePoint);
    }
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& t) { return t->finished || !t->owner; }),
            v.end());
}

void Routines::Clear() {
    if (!g_running) Tasks().clear();
}

size_t Routines::Count() {
    size_t n = 0;
    for (auto& t : Tasks())
        if (!t->finished && t->owner) ++n;
    return n;
}

}  // namespace engine
