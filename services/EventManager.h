#pragma once
// The application-wide, string-keyed event bus and its callback types.
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

// Misuse of the event bus: a listener of another signature, or a broadcast or
// removal that finds no listener of its signature. The message is one of the
// bus's fixed texts.
class EventError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// Identity of a handler, compared by value: the handler's type plus, when the
// handler is comparable (member or free function pointer), its value. Lambdas
// are not comparable, so for them the type alone is the identity.
class HandlerKey {
public:
    template <class K>
    static HandlerKey Of(const K& key) {
        HandlerKey k(typeid(K));
        if constexpr (std::equality_comparable<K> && std::default_initializable<K>) {
            static_assert(std::is_trivially_copyable_v<K> && sizeof(K) <= kSize,
                          "comparable handler keys are stored inline");
            std::memcpy(k.bytes_, &key, sizeof(K));
            k.equal_ = &EqualAs<K>;
        }
        return k;
    }

    friend bool operator==(const HandlerKey& a, const HandlerKey& b) {
        if (a.type_ != b.type_) return false;
        return a.equal_ == nullptr || a.equal_(a.bytes_, b.bytes_);
    }

private:
    static constexpr std::size_t kSize = 4 * sizeof(void*);

    explicit HandlerKey(const std::type_info& type) : type_(type) {}

    template <class K>
    static bool EqualAs(const void* a, const void* b) {
        K ka;
        K kb;
        std::memcpy(&ka, a, sizeof(K));
        std::memcpy(&kb, b, sizeof(K));
        return ka == kb;
    }

    std::type_index type_;
    alignas(std::max_align_t) unsigned char bytes_[kSize] = {};
    bool (*equal_)(const void*, const void*) = nullptr;
};

// Argument type a broadcast is matched by: string literals and char pointers
// travel as std::string; everything else keeps its own (decayed) type.
template <class A>
using BroadcastArg = std::conditional_t<std::is_same_v<std::decay_t<A>, const char*> ||
                                            std::is_same_v<std::decay_t<A>, char*>,
                                        std::string, std::decay_t<A>>;

}  // namespace detail

// A listener: the pair (receiver, handler). Two callbacks are equal when both
// the receiver pointer and the handler are equal, so a callback built again
// from the same receiver and member function removes the earlier
// registration. `CallBack<>` (or `CallBack<void>`) takes no argument,
// `CallBack<T>` one argument of type T.
//
//   CallBack(this, &MainCanvas::OnX)              // no argument
//   CallBack<std::string>(this, &Page::OnUpdate)  // takes a string
//   CallBack<int>(owner, [](int v) { ... })       // owner + lambda type
template <typename T = void>
class CallBack {
public:
    using Arg = T;

    template <class Obj, class C, class A>
    requires std::derived_from<Obj, C> && std::same_as<std::remove_cvref_t<A>, T> CallBack(
        Obj* receiver, void (C::*handler)(A))
        : receiver_(static_cast<C*>(receiver)),
          key_(detail::HandlerKey::Of(handler)),
          invoke_([r = static_cast<C*>(receiver), handler](const T& arg) { (r->*handler)(arg); }) {}

    template <class Obj, class C, class A>
    requires std::derived_from<Obj, C> && std::same_as<std::remove_cvref_t<A>, T> CallBack(
        const Obj* receiver, void (C::*handler)(A) const)
        : receiver_(static_cast<const C*>(receiver)),
          key_(detail::HandlerKey::Of(handler)),
          invoke_([r = static_cast<const C*>(receiver), handler](const T& arg) {
              (r->*handler)(arg);
          }) {}

    // Receiver plus a callable (lambda or free function); the receiver only
    // serves as identity and may be null.
    template <class F>
    requires(!std::is_member_pointer_v<std::decay_t<F>>) && std::invocable<F&, const T&> CallBack(
                                                                const void* receiver, F fn)
        : receiver_(receiver),
    key_(detail::HandlerKey::Of(fn)), invoke_(std::move(fn)) {}

    void operator()(const T& arg) const { invoke_(arg); }

    friend bool operator==(const CallBack& a, const CallBack& b) {
        return a.receiver_ == b.receiver_ && a.key_ == b.key_;
    }

private:
    const void* receiver_;
    detail::HandlerKey key_;
    std::function<void(const T&)> invoke_;
};

template <>
class CallBack<void> {
public:
    using Arg = void;

    template <class Obj, class C>
    requires std::derived_from<Obj, C> CallBack(Obj* receiver, void (C::*handler)())
        : receiver_(static_cast<C*>(receiver)),
          key_(detail::HandlerKey::Of(handler)),
          invoke_([r = static_cast<C*>(receiver), handler] { (r->*handler)(); }) {}

    template <class Obj, class C>
    requires std::derived_from<Obj, C> CallBack(const Obj* receiver, void (C::*handler)() const)
        : receiver_(static_cast<const C*>(receiver)),
          key_(detail::HandlerKey::Of(handler)),
          invoke_([r = static_cast<const C*>(receiver), handler] { (r->*handler)(); }) {}

    template <class F>
    requires(!std::is_member_pointer_v<std::decay_t<F>>) && std::invocable<F&> CallBack(
                                                                const void* receiver, F fn)
        : receiver_(receiver),
    key_(detail::HandlerKey::Of(fn)), invoke_(std::move(fn)) {}

    void operator()() const { invoke_(); }

    friend bool operator==(const CallBack& a, const CallBack& b) {
        return a.receiver_ == b.receiver_ && a.key_ == b.key_;
    }

private:
    const void* receiver_;
    detail::HandlerKey key_;
    std::function<void()> invoke_;
};

// Deduce the signature from a member handler: CallBack(this, &X::OnX).
template <class Obj, class C>
CallBack(Obj*, void (C::*)()) -> CallBack<void>;
template <class Obj, class C>
CallBack(const Obj*, void (C::*)() const) -> CallBack<void>;
template <class Obj, class C, class A>
CallBack(Obj*, void (C::*)(A)) -> CallBack<std::remove_cvref_t<A>>;
template <class Obj, class C, class A>
CallBack(const Obj*, void (C::*)(A) const) -> CallBack<std::remove_cvref_t<A>>;

// A listener registration owned by whoever holds it (as a member of the
// receiver): destroying it or calling Reset() takes the listener out of its
// chain, so a listener cannot outlive its receiver. It also stops the
// listener at once, even inside a broadcast that has already begun. Removal
// after the bus was cleared or the chain emptied does nothing. Move-only.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            name_ = std::move(other.name_);
            armed_ = std::move(other.armed_);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Takes the listener out now; later calls do nothing.
    void Reset() noexcept;
    // True while this holds a registration (it may since have been cleared
    // off the bus).
    bool Active() const { return armed_ != nullptr; }
    const std::string& EventName() const { return name_; }

private:
    friend class EventManager;
    Subscription(std::string name, std::shared_ptr<bool> armed)
        : name_(std::move(name)), armed_(std::move(armed)) {}

    std::string name_;
    // Shared with the chain entry; also identifies it there.
    std::shared_ptr<bool> armed_;
};

// The event bus: listeners are registered under an event name and called in
// registration order when the name is raised. Each name's chain is an
// immutable value replaced on every change, so a broadcast calls exactly the
// listeners registered when it began; changes made by a listener take effect
// from the next broadcast. A chain's signature is fixed by its first callback
// and freed again when the chain becomes empty. Misuse throws EventError; a
// listener that throws ends the broadcast. Main thread only.
class EventManager {
public:
    // Appends callBack to the chain of eventType. Throws "尝试添加不同类型的委托"
    // when the chain is not empty and has another signature.
    template <class T>
    static void AddListener(std::string_view eventType, CallBack<T> callBack) {
        Append(eventType, std::move(callBack), nullptr);
    }

    // AddListener, the registration owned by the returned Subscription. Throws
    // as AddListener does (then nothing is registered).
    template <class T>
    [[nodiscard]] static Subscription Subscribe(std::string_view eventType, CallBack<T> callBack) {
        auto armed = std::make_shared<bool>(true);
        Append(eventType, std::move(callBack), armed);
        return Subscription(std::string(eventType), std::move(armed));
    }

    // Takes out the last registration equal to callBack. Unknown names and
    // empty chains are ignored; another signature throws
    // "尝试移除不同类型的委托"; an unregistered callback changes nothing. The
    // name stays known when its chain becomes empty.
    template <class T>
    static void RemoveListener(std::string_view eventType, const CallBack<T>& callBack) {
        auto& dict = EventDict();
        auto it = dict.find(eventType);
        if (it == dict.end()) return;
        Entry& entry = it->second;
        if (!entry.signature) return;  // an empty chain has nothing to remove
        if (*entry.signature != typeid(T)) throw EventError("尝试移除不同类型的委托");
        const auto& chain = *std::static_pointer_cast<const Chain<T>>(entry.chain);
        for (auto i = chain.size(); i-- > 0;) {
            if (chain[i].callBack == callBack) {
                if (chain[i].armed) *chain[i].armed = false;
                Erase<T>(entry, i);
                return;
            }
        }
    }

    // Calls every listener of eventType. Unknown names and empty chains are
    // ignored (nobody listens now); a chain of another signature throws
    // "委托不存在".
    static void Broadcast(std::string_view eventType);

    // As above with one argument; the chain must be of exactly the argument's
    // type (a string literal counts as std::string; a double is not a float).
    template <class A>
    static void Broadcast(std::string_view eventType, A&& arg) {
        using T = detail::BroadcastArg<A>;
        std::shared_ptr<const void> snapshot = Snapshot(eventType, typeid(T));
        if (!snapshot) return;
        const T& value = arg;
        const auto chain = std::static_pointer_cast<const Chain<T>>(std::move(snapshot));
        for (const auto& slot : *chain)
            if (slot.Armed()) slot.callBack(value);
    }

    // As above, for a raiser that also listens to eventType and has acted
    // already: its own registration `self` is not called.
    template <class A>
    static void BroadcastToOthers(std::string_view eventType, A&& arg, const Subscription& self) {
        using T = detail::BroadcastArg<A>;
        std::shared_ptr<const void> snapshot = Snapshot(eventType, typeid(T));
        if (!snapshot) return;
        const T& value = arg;
        const auto chain = std::static_pointer_cast<const Chain<T>>(std::move(snapshot));
        for (const auto& slot : *chain)
            if (slot.Armed() && (!slot.armed || slot.armed != self.armed_)) slot.callBack(value);
    }

    // Number of listeners registered under eventType now (0 for unknown names).
    static std::size_t ListenerCount(std::string_view eventType);

    // Forgets every name and listener. For tests only; the game never calls it.
    static void Clear();

private:
    friend class Subscription;

    // One registration: the callback and, for a Subscription, the flag its
    // owner clears when it lets go.
    template <class T>
    struct Slot {
        CallBack<T> callBack;
        std::shared_ptr<bool> armed;
        bool Armed() const { return !armed || *armed; }
    };
    template <class T>
    using Chain = std::vector<Slot<T>>;

    // A chain as stored: its signature (none while empty), the immutable list
    // of callbacks (a Chain<T> behind a type-erased pointer) and how to take a
    // Subscription's slot out of it.
    struct Entry {
        std::optional<std::type_index> signature;
        std::shared_ptr<const void> chain;
        std::size_t count = 0;
        void (*eraseOwned)(Entry&, const bool* armed) = nullptr;
    };

    template <class T>
    static void Append(std::string_view eventType, CallBack<T> callBack,
                       std::shared_ptr<bool> armed) {
        auto& dict = EventDict();
        auto it = dict.find(eventType);
        if (it == dict.end()) {
            it = dict.emplace(std::string(eventType), Entry{}).first;
        } else if (it->second.signature && *it->second.signature != typeid(T)) {
            throw EventError("尝试添加不同类型的委托");
        }
        Entry& entry = it->second;
        auto next = std::make_shared<Chain<T>>();
        if (entry.chain) *next = *std::static_pointer_cast<const Chain<T>>(entry.chain);
        next->push_back(Slot<T>{std::move(callBack), std::move(armed)});
        entry.count = next->size();
        entry.chain = std::move(next);
        entry.signature = typeid(T);
        entry.eraseOwned = &EraseOwned<T>;
    }

    // Replaces the chain by one without slot i; an emptied chain loses its
    // signature.
    template <class T>
    static void Erase(Entry& entry, std::size_t i) {
        const auto& chain = *std::static_pointer_cast<const Chain<T>>(entry.chain);
        if (chain.size() == 1) {
            entry = Entry{};
            return;
        }
        auto next = std::make_shared<Chain<T>>(chain);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        entry.count = next->size();
        entry.chain = std::move(next);
    }

    template <class T>
    static void EraseOwned(Entry& entry, const bool* armed) {
        const auto& chain = *std::static_pointer_cast<const Chain<T>>(entry.chain);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            if (chain[i].armed.get() == armed) {
                Erase<T>(entry, i);
                return;
            }
        }
    }

    // Takes the slot flagged by armed out of eventType's chain, if still there.
    static void Unsubscribe(std::string_view eventType, const bool* armed) noexcept;

    // m_EventDict: event name to chain; names are never removed.
    static std::map<std::string, Entry, std::less<>>& EventDict();

    // The chain to call for a broadcast (kept alive by the caller while it
    // runs), or null for an unknown name; throws "委托不存在" on a mismatch.
    static std::shared_ptr<const void> Snapshot(std::string_view eventType,
                                                std::type_index signature);
};
