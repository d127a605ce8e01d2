/*
 * Supplies the board's effects and reach markers, taking a parked object of the right name before
 * instantiating a new one. Play starts ShowFor as a coroutine on the owner, which places the
 * effect, waits and destroys it rather than parking it. DrawMarkers keeps showSelectPoint in step
 * with the points it is given, moving, adding or removing markers as needed. Init creates the
 * holder that Park moves objects under, so it comes first.
 */
#include "battle/EffectPool.h"

#include <algorithm>
#include <cstddef>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Scene.h"

void EffectPool::Init() {
    poolDict.clear();
    engine::GameObject& node = engine::SceneManager::Active().CreateObject("PoolNode");
    node.SetActive(false);
    poolNode = &node;
}

engine::GameObject* EffectPool::Take(const std::string& sign) {
    auto it = poolDict.find(sign);
    if (it == poolDict.end()) return nullptr;
    auto& items = it->second;
    // Parked objects that were destroyed meanwhile are dropped on the way.
    while (!items.empty()) {
        // The pointer is read before the erase, which removes the reference it comes from. With A
        // and B parked and A destroyed, the loop drops A, returns B and leaves the list empty.
        engine::GameObject* item = items.front().Get();
        items.erase(items.begin());
        if (item != nullptr && !item->IsPendingDestroy()) return item;
    }
    return nullptr;
}

void EffectPool::Park(const std::string& sign, engine::GameObject* item) {
    if (item == nullptr) return;
    poolDict[sign].emplace_back(item);
    // Without a holder the item is still listed under sign but keeps its present parent.
    if (poolNode) item->SetParent(poolNode.Get());
}

engine::GameObject* EffectPool::Effect(const std::string& name) {
    if (engine::GameObject* parked = Take(name)) {
        // Out of the inactive pool holder, or it would stay hidden.
        parked->SetParent(nullptr);
        return parked;
    }
    return &engine::SceneManager::Instantiate("Effects/" + name);
}

engine::Routine EffectPool::ShowFor(std::string name, engine::Vector3 position, float seconds,
                                    engine::GameObject* parent) {
    engine::Ref<engine::GameObject> effect = Effect(name);
    if (parent != nullptr) effect->SetParent(parent);
    // Placed after attaching, so it lands on position whatever the parent's
    // transform; from then on it follows the parent.
    effect->SetWorldPosition(position);
    co_await engine::Wait(seconds);
    // The effect can be destroyed during the wait, for instance along with its parent, so the
    // reference is tested again.
    if (effect) engine::Destroy(effect.Get());
}

void EffectPool::Play(const std::string& name, engine::Vector3 position, float seconds,
                      engine::GameObject* parent) {
    // ShowFor takes name by value, so the routine keeps its own copy while it is suspended.
    owner_.StartCoroutine(ShowFor(name, position, seconds, parent));
}

engine::GameObject* EffectPool::Marker(bool haveRole) {
    const std::string name = haveRole ? "Touch2" : "Touch";
    engine::GameObject* parent = selectPointParent.Get();
    if (engine::GameObject* parked = Take(name)) {
        // Out of the inactive pool holder, or it would stay hidden.
        parked->SetParent(parent);
        return parked;
    }
    return &engine::SceneManager::Instantiate("Effects/" + name, parent);
}

void EffectPool::DrawMarkers(const std::vector<ChessPoint*>& points,
                             const std::function<bool(const ChessPoint*)>& occupied) {
    engine::Log::Info(engine::Format("可走的点数量{0}", points.size()));
    // Markers destroyed from elsewhere are forgotten first.
    std::erase_if(showSelectPoint, [](const engine::Ref<engine::GameObject>& m) {
        return !m || m->IsPendingDestroy();
    });
    // Counted after the clean-up, so m covers live markers only. With 5 points and 3 markers, 3
    // are moved and 2 added; with 2 points and 3 markers, 2 are moved and the third is destroyed.
    const std::size_t n = points.size();
    const std::size_t m = showSelectPoint.size();
    for (std::size_t i = 0; i < std::min(n, m); ++i) {
        showSelectPoint[i]->SetWorldPosition(points[i]->vec3);
    }
    for (std::size_t i = m; i < n; ++i) {
        engine::GameObject* marker = Marker(occupied(points[i]));
        marker->SetWorldPosition({points[i]->vec3.x, 0.0f, points[i]->vec3.z});
        showSelectPoint.emplace_back(marker);
    }
    // Surplus markers are destroyed before the resize, which drops the references needed to reach
    // them.
    for (std::size_t i = n; i < m; ++i) engine::Destroy(showSelectPoint[i].Get());
    if (m > n) showSelectPoint.resize(n);
}
