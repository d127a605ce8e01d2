#pragma once
// The tween kit's position tween. A tween is a routine of the component
// that starts it, so it ends with its owner.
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

}  // namespace Zephal
