#include <iostream>

#include "apps/junqi/Game.h"
#include "engine/Scene.h"
#include "services/GameBoot.h"

bool StartGame(const Options& options) {
    if (options.scene.empty()) return engine::SceneManager::LoadSceneNow(engine::SceneManager::NameOfBuildIndex(0));
    if (!engine::SceneManager::IsRegistered(options.scene)) {
        std::cerr << "junqi: unknown scene \"" << options.scene << "\"\n";
        return false;
    }
    std::string error;
    if (!GameBoot::PrepareData(error)) {
        std::cerr << "junqi: " << error << "\n";
        return false;
    }
    return engine::SceneManager::LoadSceneNow(options.scene);
}
