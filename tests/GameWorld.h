#pragma once
// A fresh game world for tests that run real scenes: engine and bus cleared,
// the tables read, an in-memory profile loaded on a fixed day, the scenes
// registered; and all of it taken down again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "compliance/HolidayList.h"
#include "compliance/PlayTimeGuard.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "scenes/Scenes.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameBoot.h"
#include "services/GameDataManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/Settings.h"

namespace gameworld {

inline void Begin(const engine::DateTime& today = {2026, 3, 5, 10, 0, 0}) {
    engine::App::Reset();
    EventManager::Clear();
    engine::Preferences::Close();
    PlayerDataManager::ResetForTests();
    Game::GameDataManager::Instance().Reset();
    HolidayList::Reset();
    PlayTimeGuard::Reset();
    engine::Clock::Set(today);
    // Videos complete at once in tests, as they do on the phone's test build.
    Settings::Instance().videoAdOverlay = false;
    engine::Screen::width = 720;
    engine::Screen::height = 1280;
    ASSERT_NO_THROW(DataManager::Instance().Init());
    PlayerDataManager::Instance().Init();
    GameBoot::MarkPreparedForTests();
    RegisterScenes();
}

inline void End() {
    engine::App::Reset();
    GameBoot::ResetForTests();
    EventManager::Clear();
    Game::JavaBridge::SetHostFactory(nullptr);
    DataManager::Instance().Reset();
    PlayerDataManager::ResetForTests();
    Game::GameDataManager::Instance().Reset();
    HolidayList::Reset();
    PlayTimeGuard::Reset();
    engine::Preferences::Close();
    engine::Clock::UseSystem();
}

// Everything a run left behind taken away, as a new start of the program
// finds it: for tests that play from the loading scene.
inline void Clear() {
    engine::App::Reset();
    EventManager::Clear();
    engine::Preferences::Close();
    PlayerDataManager::ResetForTests();
    Game::GameDataManager::Instance().Reset();
    HolidayList::Reset();
    PlayTimeGuard::Reset();
    DataManager::Instance().Reset();
    GameBoot::ResetForTests();
    Game::JavaBridge::SetHostFactory(nullptr);
    Settings::Instance().videoAdOverlay = false;
}

// A directory of this test process's own for profile files: empty at the
// start, removed at the end.
struct ScratchDir {
    explicit ScratchDir(const std::string& name)
        : path(std::filesystem::path(::testing::TempDir()) /
               (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// A new start of the program on the profile file at profilePath, as the
// journeys make it: what a run left behind gone, the fixed day, the
// reference window, the scenes registered.
inline void Restart(const std::string& profilePath,
                    const engine::DateTime& today = {2026, 3, 5, 10, 0, 0}) {
    Clear();
    engine::Clock::Set(today);
    engine::Screen::width = 720;
    engine::Screen::height = 1280;
    GameBoot::SetProfilePath(profilePath);
    RegisterScenes();
}

// As the game starts: the data, then the scene at build position 0.
inline void StartFromLoadingScene(unsigned long long seed) {
    engine::Random::Seed(seed);
    std::string error;
    ASSERT_TRUE(GameBoot::PrepareData(error)) << error;
    ASSERT_EQ(engine::SceneManager::NameOfBuildIndex(0), "Scenes/LoadScene");
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(engine::SceneManager::NameOfBuildIndex(0)));
}

}  // namespace gameworld
