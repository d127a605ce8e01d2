#pragma once
// Base of everything that lives in a scene (objects and components), and the
// weak handle Ref<T> that code keeps across frames. A Ref reads as empty once
// its target is gone: "does the piece still exist" is `if (ref)`.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object {
public:
    Object() : alive_(std::make_shared<Object*>(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        *alive_ = nullptr;
        deaths_.fetch_add(1, std::memory_order_relaxed);
    }

    const std::shared_ptr<Object*>& AliveCell() const { return alive_; }
    // Bumped by every object's end: while it stays the same, no handle
    // can have gone empty.
    static std::uint64_t Deaths() { return deaths_.load(std::memory_order_relaxed); }

private:
    std::shared_ptr<Object*> alive_;
    static inline std::atomic<std::uint64_t> deaths_{0};
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            cell_ = static_cast<const Object*>(target)->AliveCell();
            ptr_ = target;
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return cell_ && *cell_ ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Was given a target and that target is gone (an empty handle is not).
    bool Expired() const { return cell_ && !*cell_; }
    // The target it was given, gone or not: only to tell whether a handle
    // was given another target (with Object::Deaths() to tell whether the
    // same one is gone), never to be followed.
    const void* Given() const { return ptr_; }
    void Reset() {
        cell_.reset();
        ptr_ = nullptr;
    }

    // Handles compare by target identity; two empty handles are equal.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    std::shared_ptr<Object*> cell_;
    T* ptr_ = nullptr;
};

}  // namespace engine
