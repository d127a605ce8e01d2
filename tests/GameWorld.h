#pragma once
// A fresh game world for tests that run real scenes: engine and bus cleared,
// the tables read, an in-memory profile loaded on a fixed day, the scenes
// registered; and all of it taken down again.
#include <gtest/gtest.h>

#include "compliance/HolidayList.h"
#include "compliance/PlayTimeGuard.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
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

}  // namespace gameworld
