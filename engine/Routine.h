#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the frame
// loop. Inside a routine:
//   co_await Wait(0.3f);        // resumes on the first frame at or after 0.3 s of game time
//   co_await NextFrame();       // resumes next frame
//   co_await WaitUntil(pred);   // resumes on the first frame pred() is true
//   co_await *operation;        // an AsyncOperation (scene load) is done
//   co_await OtherRoutine();    // runs a nested routine to its end
// A routine ends when its owner component is destroyed; it never resumes then.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/Object.h"

namespace engine {

class Component;
class AsyncOperation;

namespace detail {
struct RoutineTask;
}

class Routine {
public:
    struct promise_type {
        detail::RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (h.promise().continuation) return h.promise().continuation;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as part of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        handle_.promise().task = parent.promise().task;
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    Handle handle_;
};

namespace detail {
// One top-level routine and what it waits for.
struct RoutineTask {
    Ref<Component> owner;
    Routine::Handle root;
    std::coroutine_handle<> resumePoint;
    std::function<bool()> ready;
    bool finished = false;
    ~RoutineTask() {
        if (root) root.destroy();
    }
};
void Suspend(Routine::Handle h, std::function<bool()> ready);
}  // namespace detail

// Awaitable that resumes when ready() holds at a routine step.
struct Condition {
    std::function<bool()> ready;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) { detail::Suspend(h, std::move(ready)); }
    void await_resume() const {}
};

// A one-off happening a routine can await (a piece's arrival, say). Fire()
// resumes the routine waiting on it at once, inside the caller, so what
// follows runs at the very point it happens, not at the next routine step.
// Fired before it is awaited, the await goes straight on. Copies share the
// happening; Reset() makes this copy a new, unfired one.
class Signal {
public:
    Signal() : state_(std::make_shared<State>()) {}
    void Fire();
    void Reset() { state_ = std::make_shared<State>(); }
    bool Fired() const { return state_->fired; }

    bool await_ready() const noexcept { return state_->fired; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}

private:
    struct State {
        bool fired = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state_;
};

Condition Wait(float seconds);
Condition NextFrame();
Condition WaitUntil(std::function<bool()> predicate);
Condition operator co_await(const std::shared_ptr<AsyncOperation>& op);

// The scheduler, driven by the frame loop.
class Routines {
public:
    static void Start(Component& owner, Routine routine);
    static void StopOwnedBy(const Component* owner);
    // Resumes every routine whose wait is over (routines started during this
    // step wait for the next one).
    static void Step();
    static void Clear();
    static size_t Count();
};

}  // namespace engine
