// A store that fails while playing: the player is told once, on screen, and
// play goes on from memory. Starts where a player starts, on the loading scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameBoot.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/SaveFailureNotice.h"

namespace {

using engine::GameObject;
using engine::Headless;
using engine::SceneManager;
using Kind = engine::StoreFailure::Kind;

// Plays through the game's scenes headless against a profile database in a temporary directory,
// makes the store fail on request, and reads the notice back from the object tree. The fixture
// resets process-wide state (app, events, clock, profile path, preferences, data singletons)
// around each test, because a notice already shown or a store left open would change the next
// result. StoreGold causes the writes, StepUntilScene runs frames until a scene is active, and
// Panel, Showing and Shown report what is on screen. The wording of each failure kind is checked
// directly, without loading a scene.
class SaveFailureNoticeTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        engine::App::Reset();
        EventManager::Clear();
        Game::JavaBridge::SetHostFactory(nullptr);
        engine::Clock::Set({2026, 3, 14, 10, 0, 0});
        // The process id keeps test processes that run at the same time from sharing one
        // profile.db.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("junqi_savefail_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Forget();
        GameBoot::SetProfilePath((dir / "profile.db").string());
        RegisterScenes();
    }
    void TearDown() override {
        engine::App::Reset();
        // Closes the store before its directory is deleted below; the error_code overload keeps a
        // failed cleanup from throwing.
        Forget();
        GameBoot::SetProfilePath("");
        EventManager::Clear();
        engine::Clock::UseSystem();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void Forget() {
        GameBoot::ResetForTests();
        SaveFailureNotice::ResetForTests();
        PlayerDataManager::ResetForTests();
        engine::Preferences::SetFailureHandler(nullptr);
        engine::Preferences::Close();
        DataManager::Instance().Reset();
    }

    // Looked up afresh on each call, so no pointer is kept across a scene change; null while there
    // is no notice.
    static GameObject* Panel() {
        return GameObject::FindGlobalOrNull(std::string(SaveFailureNotice::kRoot) + "/Panel");
    }
    static bool Showing() { return Panel() && Panel()->activeInHierarchy(); }
    // Gives an empty string when the panel or its Text child is missing, so the comparison fails
    // instead of dereferencing null.
    static std::string Shown() {
        GameObject* text = Panel() ? Panel()->FindOrNull("Text") : nullptr;
        return text ? text->GetComponent<engine::Text>()->text : "";
    }
    // The cap of 400 steps turns a load that never finishes into a failed assertion instead of a
    // hang.
    static void StepUntilScene(const std::string& name) {
        for (int i = 0; i < 400 && SceneManager::Active().name() != name; ++i) Headless::Step();
        ASSERT_EQ(SceneManager::Active().name(), name);
    }
    // Raises the gold in memory first and does not take it back when the store fails; the result
    // tells only whether the value was stored.
    static bool StoreGold(int add) {
        PlayerDataManager& p = PlayerDataManager::Instance();
        p.gold += add;
        return p.SetValue("gold", p.gold);
    }
};

TEST_F(SaveFailureNoticeTest, FirstFailedStoreTellsThePlayerOnceAndPlayGoesOn) {
    ASSERT_TRUE(SceneManager::LoadSceneNow(SceneManager::NameOfBuildIndex(0)));
    StepUntilScene("Scenes/MainScene");
    ASSERT_TRUE(StoreGold(100)) << "the profile stores normally";
    Headless::Step();
    EXPECT_FALSE(Showing());

    ASSERT_TRUE(engine::Preferences::SimulateFailureForTests(Kind::ReadOnly));
    // Taken just before the failing store, so earlier log lines cannot satisfy the check below.
    size_t cursor = engine::Log::Count();
    EXPECT_FALSE(StoreGold(50)) << "a failed store is never reported as done";
    Headless::Step();
    ASSERT_TRUE(Showing());
    EXPECT_EQ(Shown(), SaveFailureNotice::TextFor(Kind::ReadOnly));
    EXPECT_NE(Shown().find("进度无法保存"), std::string::npos);
    EXPECT_NE(Shown().find("存档文件不可写"), std::string::npos);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "progress cannot be saved"));
    // 100 stored plus the 50 whose store failed.
    EXPECT_EQ(PlayerDataManager::Instance().gold, 150) << "play goes on from memory";

    // It stays over a scene change, until the player dismisses it.
    SceneManager::LoadSceneAsync("Scenes/BattleScene");
    StepUntilScene("Scenes/BattleScene");
    ASSERT_TRUE(Showing());
    GameObject* ok = Panel()->FindOrNull("OkButton");
    ASSERT_NE(ok, nullptr);
    Headless::Tap(*ok);
    Headless::Step();
    EXPECT_FALSE(Showing());

    // Once a run: later failures are logged, not shown again.
    cursor = engine::Log::Count();
    // The simulated failure is still in force, so this store fails too.
    EXPECT_FALSE(StoreGold(1));
    Headless::Step();
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "storing \"gold\" failed"));
}

TEST_F(SaveFailureNoticeTest, EveryKindOfFailureSaysWhy) {
    const std::pair<Kind, const char*> reasons[] = {{Kind::DiskFull, "磁盘已满"},
                                                    {Kind::ReadOnly, "存档文件不可写"},
                                                    {Kind::Busy, "其他程序占用"},
                                                    {Kind::Damaged, "已损坏"},
                                                    {Kind::Other, "写入存档出错"}};
    for (const auto& [kind, reason] : reasons) {
        std::string text = SaveFailureNotice::TextFor(kind);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix check.
        EXPECT_EQ(text.rfind("进度无法保存：", 0), 0u) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text;
    }
}

}  // namespace
