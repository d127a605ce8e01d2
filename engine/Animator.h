#pragma once
// Named animation states. A state is a clip of keyframe tracks on the
// animated values of its object (scale, alpha, offset, rotation, tap-blocking,
// active). Play(state) starts it from the beginning; a clip holds its last
// values when it ends, so a closing clip can leave its element invisible and
// not catching taps while it stays active.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

enum class AnimProperty {
    ScaleX,
    ScaleY,
    ScaleZ,
    Scale,  // Scale sets all three
    Alpha,
    OffsetX,
    OffsetY,
    OffsetZ,
    RotationX,
    RotationY,
    RotationZ,
    BlocksTaps,  // step: value > 0.5
    Active,      // step: sets the object's active flag
};

struct Keyframe {
    float time;
    float value;
};

struct AnimTrack {
    AnimProperty property;
    std::vector<Keyframe> keys;  // sorted by time
    float Evaluate(float t) const;
};

struct AnimEvent {
    float time;
    std::function<void()> action;
};

struct AnimationClip {
    float length = 0;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;

    AnimationClip& Track(AnimProperty p, std::vector<Keyframe> keys);
    AnimationClip& Event(float time, std::function<void()> action);
};

class Animator;
namespace detail {
// Tells the frame loop's animator phase that a starts or stops playing.
void AnimatorPlays(Animator& a, bool playing);
}  // namespace detail

class Animator : public Component {
public:
    Animator() { DeclareKind(ComponentKind::Animator); }
    // State played when the animator awakes (empty: none).
    std::string defaultState;

    // A state of the same name is replaced in place; states are never removed.
    void AddState(const std::string& name, AnimationClip clip) { states_[name] = std::move(clip); }
    const std::map<std::string, AnimationClip>& states() const { return states_; }
    // Starts the state from its beginning and applies its first values at once.
    // An unknown state logs a warning and changes nothing.
    void Play(const std::string& state);
    const std::string& currentState() const { return current_; }
    bool isPlaying() const { return playing_; }
    float normalizedTime() const;

    void Awake() override;
    // Advanced by the frame loop's animator phase.
    void Advance(float dt);
    std::string TypeName() const override { return "Animator"; }

private:
    void Apply(const AnimationClip& clip, float t);
    std::map<std::string, AnimationClip> states_;
    std::string current_;
    // The clip of current_ (map entries stay where they are), so a frame
    // does not look the state up by name.
    const AnimationClip* clip_ = nullptr;
    friend class App;
    friend void detail::AnimatorPlays(Animator& a, bool playing);
    // Its place in the animator phase's list, valid for one generation of it.
    std::uint32_t phaseSlot_ = 0;
    std::uint32_t phaseGeneration_ = 0;
    std::uint64_t plays_ = 0;  // Play calls: an event that plays again ends this clip's events
    float time_ = 0;
    bool playing_ = false;
    size_t nextEvent_ = 0;
};

template <>
struct RegisteredKind<Animator> {
    static constexpr ComponentKind value = ComponentKind::Animator;
};

}  // namespace engine
