#include "engine/Scene.h"
#include "scenes/Scenes.h"

// Placeholder until the scene is built.
void RegisterBattleScene() {
    engine::SceneManager::Register("Scenes/BattleScene", [](engine::Scene&) {}, 2);
}
