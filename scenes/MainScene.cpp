#include "engine/Scene.h"
#include "scenes/Scenes.h"

// Placeholder until the scene is built.
void RegisterMainScene() {
    engine::SceneManager::Register("Scenes/MainScene", [](engine::Scene&) {}, 1);
}
