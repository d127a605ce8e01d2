#pragma once
// What a test reads off the running screens as a player sees them, and a
// host that records the calls made to it.
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/JavaBridge.h"

namespace screenprobe {

// Records every call; answers only when told to.
class RecordingHost : public Game::HostApp {
public:
    explicit RecordingHost(Game::JavaBridge::Answer a) : answer(std::move(a)) {}
    void Call(const std::string& function, const std::vector<std::string>& args) override {
        calls.push_back({function, args});
    }
    std::vector<Game::HostCall> calls;
    Game::JavaBridge::Answer answer;
};

inline engine::GameObject* Find(const std::string& path) {
    return engine::GameObject::FindGlobalOrNull(path);
}

inline bool Shown(const std::string& path) {
    engine::GameObject* o = Find(path);
    return o && o->activeInHierarchy();
}

// Shown, opaque and catching taps: what the player sees as an open page.
inline bool Open(const std::string& path) {
    engine::GameObject* o = Find(path);
    return o && o->activeInHierarchy() && o->anim.alpha > 0.99f && o->anim.blocksTaps;
}

inline std::string TextAt(const std::string& path) {
    engine::GameObject* o = Find(path);
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<none>";
}

}  // namespace screenprobe
