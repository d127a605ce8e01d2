#include "services/EventManager.h"

std::map<std::string, EventManager::Entry, std::less<>>& EventManager::EventDict() {
    // Never destroyed: listeners of persistent objects may unregister during
    // static teardown.
    static auto* m_EventDict = new std::map<std::string, Entry, std::less<>>();
    return *m_EventDict;
}

std::shared_ptr<const void> EventManager::Snapshot(std::string_view eventType,
                                                   std::type_index signature) {
    auto& dict = EventDict();
    auto it = dict.find(eventType);
    if (it == dict.end()) return nullptr;
    const Entry& entry = it->second;
    // Nobody listening right now (every listener has gone with its scene) is
    // not misuse: the raiser must go on as for a name never registered.
    if (!entry.signature) return nullptr;
    if (*entry.signature != signature) throw EventError("委托不存在");
    return entry.chain;
}

void EventManager::Broadcast(std::string_view eventType) {
    std::shared_ptr<const void> snapshot = Snapshot(eventType, typeid(void));
    if (!snapshot) return;
    const auto chain = std::static_pointer_cast<const Chain<void>>(std::move(snapshot));
    for (const auto& slot : *chain)
        if (slot.Armed()) slot.callBack();
}

void EventManager::Unsubscribe(std::string_view eventType, const bool* armed) noexcept {
    auto& dict = EventDict();
    auto it = dict.find(eventType);
    // Cleared or emptied meanwhile: the registration is gone already.
    if (it == dict.end() || !it->second.signature || !it->second.eraseOwned) return;
    try {
        it->second.eraseOwned(it->second, armed);
    } catch (...) {
        // Out of memory copying the chain: the slot stays but is disarmed,
        // so it is never called again.
    }
}

void Subscription::Reset() noexcept {
    if (!armed_) return;
    *armed_ = false;
    EventManager::Unsubscribe(name_, armed_.get());
    armed_.reset();
    name_.clear();
}

std::size_t EventManager::ListenerCount(std::string_view eventType) {
    auto& dict = EventDict();
    auto it = dict.find(eventType);
    return it == dict.end() ? 0 : it->second.count;
}

void EventManager::Clear() { EventDict().clear(); }
