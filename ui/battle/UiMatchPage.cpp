/*
 * Shows who plays whom before the match and starts it on confirmation. Awake finds the labels and
 * connects the button and the profile listener, then leaves the random draws to a coroutine that
 * runs a frame later. The drawn nickname is stored in GameDataManager, where other pages can read
 * it.
 */
#include "ui/battle/UiMatchPage.h"

#include <cstddef>

#include "engine/Random.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"
#include "ui/battle/BattleCanvas.h"
#include "ui/main/UiSelectMode.h"

void UiMatchPage::Awake() {
    engine::GameObject& self = gameObject();
    if (engine::GameObject* o = self.Find("Sure")) _sure = o->GetComponent<engine::Button>();
    if (engine::GameObject* o = self.Find("Mate/selfNameText"))
        _selfName = o->GetComponent<engine::Text>();
    if (engine::GameObject* o = self.Find("Mate/selfRankText"))
        _selfRank = o->GetComponent<engine::Text>();
    if (engine::GameObject* o = self.Find("Mate/Select/enemyNameText"))
        _enemyName = o->GetComponent<engine::Text>();

    if (_selfName) _selfName->text = PlayerDataManager::Instance().selfName;
    if (engine::GameObject* o = self.FindOrNull("Mate/Level")) {
        if (auto* level = o->GetComponent<engine::Text>()) {
            const auto chosen =
                static_cast<std::size_t>(PlayerDataManager::Instance().opponentLevel);
            // A level without a name leaves the label's text as it was.
            if (chosen < UiSelectMode::kLevelNames.size())
                level->text = std::string("对手难度：") + UiSelectMode::kLevelNames[chosen];
        }
    }
    StartCoroutine(DrawAfterBoard());

    engine::Ref<UiMatchPage> target(this);
    // The listener holds a Ref and tests it, so a click after the page is gone does nothing.
    if (_sure)
        _sure->AddListener([target] {
            if (target) target->onSureBtnClick();
        });
    _playerDataChanged = EventManager::Subscribe(CustomEventType::UpdatePlayerData,
                                                 CallBack(this, &UiMatchPage::OnUpdatePlayerData));
}

void UiMatchPage::OnUpdatePlayerData(std::string key) {
    // Other keys change nothing shown here.
    if (key == "selfName" && _selfName) _selfName->text = PlayerDataManager::Instance().selfName;
}

engine::Routine UiMatchPage::DrawAfterBoard() {
    // One frame later, after the board has drawn its opening layouts, so that
    // a seed gives the same armies with or without this page.
    co_await engine::NextFrame();
    DrawPairing();
}

void UiMatchPage::DrawPairing() {
    const int rank = engine::Random::LookInt(1, 99);
    if (_selfRank) _selfRank->text = std::to_string(rank);
    // The last nickname is never drawn.
    Game::GameDataManager& match = Game::GameDataManager::Instance();
    // The size is made signed before subtracting, so a short list gives a negative number instead
    // of a huge one. Ten names give 8, so indexes 0 to 8 can be drawn; one name gives -1, and the
    // stored enemyName is kept and shown.
    const int last = static_cast<int>(match.aiNameList.size()) - 2;
    if (last >= 0) {
        match.enemyName =
            match.aiNameList[static_cast<std::size_t>(engine::Random::LookInt(0, last))];
    }
    if (_enemyName) _enemyName->text = match.enemyName;
}

// Also called by the arrangement page after it lays out a kept layout. The page hides even when no
// canvas is set, but then nothing further opens.
void UiMatchPage::onSureBtnClick() {
    gameObject().SetActive(false);
    if (!_battleCanvas) return;
    if (_battleCanvas->surrounder) _battleCanvas->surrounder->SetActive(true);
    _battleCanvas->OpenSkillTry(true);
}
