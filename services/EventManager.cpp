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
    if (!entry.signature || *entry.signature != signature) throw EventError("委托不存在");
    return entry.chain;
}

void EventManager::Broadcast(std::string_view eventType) {
    std::shared_ptr<const void> snapshot = Snapshot(eventType, typeid(void));
    if (!snapshot) return;
    const auto chain = std::static_pointer_cast<const Chain<void>>(std::move(snapshot));
    for (const auto& callBack : *chain) callBack();
}

void EventManager::Clear() { EventDict().clear(); }
