#pragma once
// The tween kit's position tween and its persistent host. The game itself
// never starts a tween; the board only makes sure the host exists.
#include <functional>

#include "battle/zephal/Ease.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Zephal {

class Tween {
public:
    // A routine: waits `delay` seconds, then moves `target` from where it is
    // at that moment to `goal` over `duration` seconds with `ease`, calling
    // `onUpdate` after every placement and `onComplete` once it stands on the
    // goal. Ends quietly when the target is gone; a duration of 0 or less
    // places it at once. Start it on the component that should own it.
    static engine::Routine To(engine::Ref<engine::GameObject> target, engine::Vector3 goal,
                              float duration, float delay = 0.0f, EaseFunc ease = Ease::linearNone,
                              std::function<void()> onUpdate = {},
                              std::function<void()> onComplete = {});
};

// The kit's host: an object named "Zephal" that survives scene changes. Its
// per-frame step and Init do nothing; it is there so that tweens have an owner
// that outlives the scene that started them.
class TweenHost : public engine::Component {
public:
    static constexpr const char* kObjectName = "Zephal";

    // The host, made (persistent) on first request or after it was torn down.
    static TweenHost& Instance();

    void Init() {}
    void Update(float /*dt*/) override {}
    void OnDestroy() override;
    std::string TypeName() const override { return "TweenHost"; }

private:
    static engine::Ref<TweenHost> m_Instance;
};

}  // namespace Zephal
