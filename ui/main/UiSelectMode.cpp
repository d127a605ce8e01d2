#include "ui/main/UiSelectMode.h"

#include "compliance/PlayTimeGuard.h"
#include "engine/Scene.h"
#include "services/GameDataManager.h"
#include "ui/main/MainCanvas.h"

void UiSelectMode::Modle1GameStart() {
    // Checked here, not only at start-up: the checks may still be under way.
    if (!PlayTimeGuard::MatchMayStart()) {
        if (MainCanvas* main = MainCanvas::Instance()) main->ShowMinorTip();
        return;
    }
    Game::GameDataManager::Instance().gameMode = Game::GameMode::BlackSpecial;
    StartCoroutine(LoadScene(kBattleScene));
}

engine::Routine UiSelectMode::LoadScene(std::string scenePath) {
    auto op = engine::SceneManager::LoadSceneAsync(scenePath);
    while (!op->isDone()) co_await engine::NextFrame();
}
