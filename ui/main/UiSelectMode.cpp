/*
 * Starting a match stores the mode before a coroutine begins loading the battle scene.
 */
#include "ui/main/UiSelectMode.h"

#include "engine/Scene.h"
#include "services/GameDataManager.h"

void UiSelectMode::Modle1GameStart() {
    Game::GameDataManager::Instance().gameMode = Game::GameMode::BlackSpecial;
    StartCoroutine(LoadScene(kBattleScene));
}

// scenePath is taken by value so the coroutine keeps its own copy while suspended.
engine::Routine UiSelectMode::LoadScene(std::string scenePath) {
    auto op = engine::SceneManager::LoadSceneAsync(scenePath);
    while (!op->isDone()) co_await engine::NextFrame();
}
