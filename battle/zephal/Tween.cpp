/*
 * Runs one loop pass per frame: place the target, report it, then stop or wait and add the frame's
 * time.
 */
#include "battle/zephal/Tween.h"

#include <algorithm>

#include "engine/Scene.h"
#include "engine/Time.h"

namespace Zephal {

engine::Routine Tween::To(engine::Ref<engine::GameObject> target, engine::Vector3 goal,
                          float duration, float delay, EaseFunc ease,
                          std::function<void()> onUpdate, std::function<void()> onComplete) {
    if (delay > 0) co_await engine::Wait(delay);
    if (!target) co_return;
    const engine::Vector3 start = target->WorldPosition();
    float elapsed = 0;
    while (true) {
        // Checked on each pass, since the target can go away during the wait; onComplete is then
        // not called.
        if (!target) co_return;
        float f = 1.0f;
        if (duration > 0) {
            // With duration 0.25 and frames of 0.1, elapsed runs 0, 0.1, 0.2, then 0.3 cut to
            // 0.25, which ends the loop.
            elapsed = std::min(elapsed, duration);
            f = std::clamp(ease(elapsed, 0.0f, 1.0f, duration), 0.0f, 1.0f);
        }
        // The last placement uses goal itself, so no rounding in the easing or Lerp leaves it
        // slightly off.
        target->SetWorldPosition(
            duration > 0 && elapsed < duration ? engine::Vector3::Lerp(start, goal, f) : goal);
        if (onUpdate) onUpdate();
        if (duration <= 0 || elapsed >= duration) break;
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
    if (onComplete) onComplete();
}

}  // namespace Zephal
