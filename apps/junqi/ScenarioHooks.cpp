#include "apps/junqi/ScenarioHooks.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace ScenarioHooks {
namespace {
engine::GameObject* FindNamed(engine::GameObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (auto& c : o.children())
        if (auto* hit = FindNamed(*c, name)) return hit;
    return nullptr;
}
}  // namespace

std::optional<engine::Vector3> BoardPointWorld(int x, int y) {
    const std::string name = "Point_" + std::to_string(x) + "_" + std::to_string(y);
    if (auto* o = engine::GameObject::FindGlobalOrNull("/Point/" + name)) return o->WorldPosition();
    for (auto& r : engine::SceneManager::Active().roots())
        if (auto* o = FindNamed(*r, name)) return o->WorldPosition();
    return std::nullopt;
}

std::optional<std::string> BoardCell(int, int) { return std::nullopt; }
void SetPrefInt(const std::string&, int) {}
void SetPrefText(const std::string&, const std::string&) {}
std::optional<std::string> PrefText(const std::string&) { return std::nullopt; }
void HostCallBack(const std::string&) {}
size_t HostCallCount() { return 0; }
std::vector<std::string> HostCallsSince(size_t) { return {}; }

}  // namespace ScenarioHooks
