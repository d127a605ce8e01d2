#pragma once
// The skill announcement page: the picture (and name) of the skill being
// used, for the player's and the opponent's skills alike. Its clip
// "Ui_SkillPlay" shows it briefly and leaves it invisible.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ui.h"

class UiSkillPlayPage : public engine::Component {
public:
    // Sets the picture of skillId; a number without a picture keeps the old
    // one and logs a line. The skill is the side's whose turn it is.
    void SkillPlay(int skillId);
    std::string TypeName() const override { return "UiSkillPlayPage"; }

    engine::Ref<engine::Image> m_Image;
    // The skill's name from the skill table (optional).
    engine::Ref<engine::Text> m_Name;
    // Whose skill it is, "我方发动" or "对手发动", in that side's colour (optional).
    engine::Ref<engine::Text> m_Who;
    std::vector<std::string> skillSprites;
};
