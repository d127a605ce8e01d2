/*
 * Plays keyframe clips on a game object. Clips are built by chaining Track and Event, which keep
 * keys and events in time order and stretch the length to cover them. Play selects a state and
 * resets the playback position. Advance then moves the time, writes the sampled track values
 * through Apply and fires the events that have come due. Events run arbitrary code and may call
 * Play again, so Advance checks for that before it touches the shared time and event index.
 */
#include "engine/Animator.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

float AnimTrack::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Keyframe& a = keys[i - 1];
            const Keyframe& b = keys[i];
            float span = b.time - a.time;
            // Linear blend between neighbours: keys (0, 0) and (2, 10) at t = 0.5 give u = 0.25
            // and a value of 2.5.
            float u = span > 0 ? (t - a.time) / span : 1;
            return a.value + (b.value - a.value) * u;
        }
    }
    return keys.back().value;
}

AnimationClip& AnimationClip::Track(AnimProperty p, std::vector<Keyframe> keys) {
    std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    // The length only grows, so a longer one set beforehand survives and holds the last values
    // until it ends.
    if (!keys.empty()) length = std::max(length, keys.back().time);
    tracks.push_back({p, std::move(keys)});
    return *this;
}

AnimationClip& AnimationClip::Event(float time, std::function<void()> action) {
    events.push_back({time, std::move(action)});
    // Stable, so events with equal times fire in the order they were added.
    std::stable_sort(events.begin(), events.end(),
                     [](auto& a, auto& b) { return a.time < b.time; });
    length = std::max(length, time);
    return *this;
}

void Animator::Awake() {
    // A state played before awakening is kept, not replaced by the default.
    if (!defaultState.empty() && current_.empty()) Play(defaultState);
}

void Animator::Play(const std::string& state) {
    auto it = states_.find(state);
    if (it == states_.end()) {
        Log::Warn("Animator on " + gameObject().Path() + ": no state \"" + state + "\"");
        return;
    }
    current_ = state;
    clip_ = &it->second;
    ++plays_;
    time_ = 0;
    playing_ = true;
    detail::AnimatorPlays(*this, true);
    nextEvent_ = 0;
    Apply(it->second, 0);
}

float Animator::normalizedTime() const {
    auto it = states_.find(current_);
    // With no known state or a zero length there is nothing to divide by: 0 while playing, 1
    // otherwise.
    if (it == states_.end() || it->second.length <= 0) return playing_ ? 0 : 1;
    return time_ / it->second.length;
}

void Animator::Advance(float dt) {
    if (!playing_ || clip_ == nullptr) return;
    const std::uint64_t play = plays_;
    const AnimationClip& clip = *clip_;
    time_ += dt;
    float t = time_;
    if (clip.loop && clip.length > 0)
        t = std::fmod(time_, clip.length);
    else if (time_ >= clip.length)
        t = clip.length;
    Apply(clip, t);
    // Events may Play another state; stop firing this clip's events then.
    while (nextEvent_ < clip.events.size() && clip.events[nextEvent_].time <= time_ + 1e-6f) {
        // The index moves on before the call, so an event that throws is not fired again, and the
        // copy outlives a replacement of the state by its own action.
        auto action = clip.events[nextEvent_++].action;
        try {
            if (action) action();
        } catch (const std::exception& e) {
            Log::Error("animation event on " + gameObject().Path() + ": " + e.what());
        }
        if (plays_ != play || time_ == 0) return;
    }
    // Wrapping waits until the events of the old lap have fired. With length 2 and time 2.1, time
    // becomes 0.1, and an event at 0.05 fires on the next Advance.
    if (clip.loop && clip.length > 0 && time_ >= clip.length) {
        time_ = std::fmod(time_, clip.length);
        nextEvent_ = 0;
    } else if (!clip.loop && time_ >= clip.length) {
        playing_ = false;
        detail::AnimatorPlays(*this, false);
    }
}

// Properties without a track keep what an earlier clip left; of two tracks on one property, the
// later wins.
void Animator::Apply(const AnimationClip& clip, float t) {
    AnimatedValues& v = gameObject().anim;
    for (const AnimTrack& tr : clip.tracks) {
        float x = tr.Evaluate(t);
        switch (tr.property) {
            case AnimProperty::ScaleX:
                v.scale.x = x;
                break;
            case AnimProperty::ScaleY:
                v.scale.y = x;
                break;
            case AnimProperty::ScaleZ:
                v.scale.z = x;
                break;
            case AnimProperty::Scale:
                v.scale = {x, x, x};
                break;
            case AnimProperty::Alpha:
                v.alpha = x;
                break;
            case AnimProperty::OffsetX:
                v.offset.x = x;
                break;
            case AnimProperty::OffsetY:
                v.offset.y = x;
                break;
            case AnimProperty::OffsetZ:
                v.offset.z = x;
                break;
            case AnimProperty::RotationX:
                v.rotation.x = x;
                break;
            case AnimProperty::RotationY:
                v.rotation.y = x;
                break;
            case AnimProperty::RotationZ:
                v.rotation.z = x;
                break;
            case AnimProperty::BlocksTaps:
                v.blocksTaps = x > 0.5f;
                break;
            case AnimProperty::Active:
                gameObject().SetActive(x > 0.5f);
                break;
        }
    }
}

}  // namespace engine
