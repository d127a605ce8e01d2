#pragma once
// The mode selection page of the main scene: the one way into a match. It
// records the mode and loads the battle scene.
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"

class UiSelectMode : public engine::Component {
public:
    static constexpr const char* kBattleScene = "Scenes/BattleScene";

    // Bound to the start button.
    void Modle1GameStart();
    // Loads scenePath and waits, frame by frame, until the load is done.
    engine::Routine LoadScene(std::string scenePath);

    std::string TypeName() const override { return "UiSelectMode"; }
};
