#pragma once
// The rules page ("RulesPage"), on the main screen and in the battle: the
// board, the ranks, roads and the railway, safe camps and headquarters, the
// special pieces, how a match is won and the eight skills, in one scrolling
// column with small boards drawn by the game. It opens and closes itself
// (the main screen reaches it through its page table), starts at the top
// on every opening, and catches every tap under it while open.
#include <string>

#include "engine/Animator.h"
#include "engine/GameObject.h"

class UiRulesPage : public engine::Component {
public:
    static constexpr const char* kPath = "RulesPage";

    // The skill lines from the skill table, the list back at its top, the
    // page shown with its opening clip.
    void OpenMe();
    void Close();
    bool isOpen() const { return _isOpen; }

    // "{0}" of a skill description, where the rules speak of any level.
    static std::string SkillLine(const std::string& name, const std::string& desc, int maxLevel);

    std::string TypeName() const override { return "UiRulesPage"; }

private:
    void FillSkills();
    bool _isOpen = false;
};
