#pragma once
// Gives the button on the same object its click sound.
#include <string>

#include "engine/GameObject.h"

namespace Game {

class ButtonSoundPlay : public engine::Component {
public:
    ButtonSoundPlay() = default;
    explicit ButtonSoundPlay(std::string clip) : clipName(std::move(clip)) {}

    // Clip played on every click, read at click time.
    std::string clipName;

    void Awake() override;
    void Start() override;
    std::string TypeName() const override { return "ButtonSoundPlay"; }

private:
    bool Hook();
    bool hooked_ = false;
};

}  // namespace Game
