#pragma once
// The board's visual services: a pool of parked effect objects by name (under
// the inactive "PoolNode"), one-shot effects shown at a position for some
// seconds, and the reach markers on show. Its routines run on the board.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/ChessPoint.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class EffectPool {
public:
    explicit EffectPool(engine::Component& owner) : owner_(owner) {}

    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> poolDict;
    engine::Ref<engine::GameObject> poolNode;
    // The reach markers on show, in the order of the points they mark, and
    // their parent (the scene element "Point").
    std::vector<engine::Ref<engine::GameObject>> showSelectPoint;
    engine::Ref<engine::GameObject> selectPointParent;

    // An empty pool and its holder.
    void Init();
    // The first parked object of sign (null when there is none), forgotten.
    engine::GameObject* Take(const std::string& sign);
    void Park(const std::string& sign, engine::GameObject* item);
    // A parked "Effects/<name>" moved to the top of the scene, or a new one.
    engine::GameObject* Effect(const std::string& name);
    // Shows name at position (attached to parent when there is one) for
    // seconds, then destroys it.
    engine::Routine ShowFor(std::string name, engine::Vector3 position, float seconds,
                            engine::GameObject* parent);
    // The same, started on the board.
    void Play(const std::string& name, engine::Vector3 position, float seconds,
              engine::GameObject* parent = nullptr);
    // One marker per point ("Touch", or "Touch2" where occupied says so),
    // reusing those on show.
    void DrawMarkers(const std::vector<ChessPoint*>& points,
                     const std::function<bool(const ChessPoint*)>& occupied);

    // A reach marker ("Touch2" when haveRole), parked or new, under the parent.
    engine::GameObject* Marker(bool haveRole);

private:
    engine::Component& owner_;
};
