#include "engine/Scene.h"
#include "scenes/Scenes.h"

// Placeholder until the scene is built.
void RegisterLoadScene() {
    engine::SceneManager::Register("Scenes/LoadScene", [](engine::Scene&) {}, 0);
}
