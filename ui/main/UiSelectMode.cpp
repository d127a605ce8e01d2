/*
 * Starts a match from the mode page and keeps the chosen opponent level. The start button has to
 * pass the play-time check before the mode is set and the battle scene loads. The level buttons
 * write to the profile, and ShowLevel repaints them from there.
 */
#include "ui/main/UiSelectMode.h"

#include "compliance/PlayTimeGuard.h"
#include "engine/Format.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/UiSprites.h"

void UiSelectMode::Modle1GameStart() {
    // Checked here, not only at start-up: the checks may still be under way.
    if (!PlayTimeGuard::MatchMayStart()) {
        if (MainCanvas* main = MainCanvas::Instance()) main->ShowMinorTip();
        return;
    }
    // Set before the load begins, so the mode is in place when the battle scene comes up.
    Game::GameDataManager::Instance().gameMode = Game::GameMode::BlackSpecial;
    StartCoroutine(LoadScene(kBattleScene));
}

// The path is taken by value because the coroutine outlives the call that started it and needs its
// own copy.
engine::Routine UiSelectMode::LoadScene(std::string scenePath) {
    auto op = engine::SceneManager::LoadSceneAsync(scenePath);
    while (!op->isDone()) co_await engine::NextFrame();
}

void UiSelectMode::SelectLevel(int level) {
    if (level < 0 || level >= static_cast<int>(kLevelNames.size())) return;
    PlayerDataManager& profile = PlayerDataManager::Instance();
    profile.opponentLevel = level;
    profile.SetValue("opponentLevel", level);
    ShowLevel();
}

void UiSelectMode::ShowLevel() {
    const int chosen = PlayerDataManager::Instance().opponentLevel;
    for (int i = 0; i < static_cast<int>(kLevelNames.size()); ++i) {
        engine::GameObject* button = gameObject().FindOrNull(engine::Format("Frame/Level{0}", i));
        if (button == nullptr) continue;
        if (auto* image = button->GetComponent<engine::Image>()) {
            // A stored level outside 0 to 2 matches no button and leaves them all unmarked.
            image->sprite = i == chosen ? Ui::kSpriteTabOn : Ui::kSpriteTabOff;
        }
    }
}
