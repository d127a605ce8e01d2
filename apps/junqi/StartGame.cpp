#include <iostream>

#include "apps/junqi/Game.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/GameBoot.h"

bool StartGame(const Options& options) {
    // Tables and profile first, so a malformed table stops the start with its
    // message before any scene exists; the loading screen's own call is then a no-op.
    std::string error;
    if (!GameBoot::PrepareData(error)) {
        // Printed once, and kept in the log file next to what led to it.
        engine::Log::Fatal("junqi: " + error);
        return false;
    }
    if (options.scene.empty())
        return engine::SceneManager::LoadSceneNow(engine::SceneManager::NameOfBuildIndex(0));
    if (!engine::SceneManager::IsRegistered(options.scene)) {
        std::cerr << "junqi: unknown scene \"" << options.scene << "\"\n";
        return false;
    }
    return engine::SceneManager::LoadSceneNow(options.scene);
}
