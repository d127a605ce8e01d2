#pragma once
// The mode selection page of the main scene: the one way into a match. It
// records the mode and loads the battle scene. It also holds the choice of
// the computer's level (普通, 困难, 大师), kept in the profile.
#include <array>
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"

class UiSelectMode : public engine::Component {
public:
    static constexpr const char* kBattleScene = "Scenes/BattleScene";
    // By the stored level number.
    static constexpr std::array<const char*, 3> kLevelNames = {"普通", "困难", "大师"};

    // Bound to the start button.
    void Modle1GameStart();
    // Loads scenePath and waits, frame by frame, until the load is done.
    engine::Routine LoadScene(std::string scenePath);

    // Bound to the three level buttons ("Level0".."Level2" under the page's
    // frame): stores the level and marks its button.
    void SelectLevel(int level);
    // Marks the stored level's button.
    void ShowLevel();

    void Start() override { ShowLevel(); }
    std::string TypeName() const override { return "UiSelectMode"; }
};
