/*
 * Writes the skill lines of the rules page from the skill table and opens and closes the page.
 * OpenMe fills the rows first, then lays the list out from its top and plays the opening clip;
 * Close acts only on a page that OpenMe has opened.
 */
#include "ui/main/UiRulesPage.h"

#include "engine/Format.h"
#include "engine/Ui.h"
#include "services/DataManager.h"

namespace {

// The search goes on behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty, as an empty text is found at each position and the
// loop would not end.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

std::string UiRulesPage::SkillLine(const std::string& name, const std::string& desc, int maxLevel) {
    // With maxLevel 5, a description "+{0}" reads "+L" here, and the closing note explains that L
    // runs from 1 to 5.
    return engine::Format("{0}（Lv.1–{1}）：{2}", name, maxLevel, Replaced(desc, "{0}", "L")) +
           engine::Format("（L 即等级：Lv.1 为 1，满级 Lv.{0} 为 {0}）", maxLevel);
}

void UiRulesPage::FillSkills() {
    const auto& skills = DataManager::Instance().skillDataList;
    for (std::size_t i = 0; i < skills.size(); ++i) {
        engine::GameObject* row =
            gameObject().Find(engine::Format("Frame/Body/Content/Skill{0}/Text", i));
        if (auto* text = row ? row->GetComponent<engine::Text>() : nullptr)
            text->text = SkillLine(skills[i].name, skills[i].desc, skills[i].maxLevel);
    }
}

void UiRulesPage::OpenMe() {
    gameObject().SetActive(true);
    FillSkills();
    if (engine::GameObject* body = gameObject().Find("Frame/Body"))
        if (auto* list = body->GetComponent<engine::ScrollList>()) {
            // Set before Layout, so the new layout already starts from the top.
            list->scrollOffset = 0;
            list->Layout();
        }
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_OpenPage");
    _isOpen = true;
}

void UiRulesPage::Close() {
    if (!_isOpen) return;
    _isOpen = false;
    // The clip leaves the page out of view and out of reach of taps.
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_ClosePage");
}
