#include "services/GameBoot.h"

#include <utility>

#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "services/DataManager.h"
#include "services/PlayerDataManager.h"
#include "services/SaveFailureNotice.h"

namespace {
std::string g_profilePath;
bool g_prepared = false;
std::function<void()> g_beforeProfileLoad;
}  // namespace

void GameBoot::SetBeforeProfileLoad(std::function<void()> hook) {
    g_beforeProfileLoad = std::move(hook);
}

void GameBoot::SetProfilePath(const std::string& path) { g_profilePath = path; }
const std::string& GameBoot::ProfilePath() { return g_profilePath; }

bool GameBoot::PrepareData(std::string& error) {
    // The loading scene and a --scene start both ask; only the first does the work.
    if (g_prepared) return true;
    try {
        DataManager::Instance().Init();
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    const std::string path =
        g_profilePath.empty() ? engine::Paths::DataDir() + "/profile.db" : g_profilePath;
    // A profile that cannot be opened stops the start: playing on an empty
    // profile would hide the player's progress, and writing would risk it.
    if (!engine::Preferences::Open(path, error)) return false;
    SaveFailureNotice::Install();
    if (auto hook = std::exchange(g_beforeProfileLoad, nullptr)) hook();
    PlayerDataManager::Instance().Init();
    g_prepared = true;
    return true;
}

void GameBoot::ResetForTests() { g_prepared = false; }
void GameBoot::MarkPreparedForTests() { g_prepared = true; }
