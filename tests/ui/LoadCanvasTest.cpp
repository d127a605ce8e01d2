// The loading screen's bar and its one request for the main scene, the
// loading and main scenes as built, and the mode selection's way into a match.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameBoot.h"
#include "services/GameDataManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/SoundManager.h"
#include "ui/main/LoadCanvas.h"
#include "ui/main/UiLoadPage.h"
#include "ui/main/UiSelectMode.h"

namespace {

using engine::GameObject;
using engine::Headless;
using engine::SceneManager;

// The counting stub scenes below raise these two. They are plain globals because a scene builder
// takes only the scene, and tests that loop over cases set them to zero again themselves.
int g_mainBuilds = 0;
int g_battleBuilds = 0;

// Fixture around the real scene builders. A test loads a scene, sends input through Headless and
// steps frames by hand, so time passes only as far as the test asks. Tests that only need to know
// that a scene was opened swap its builder for a counting stub.
class LoadCanvasTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    // State outside the fixture object is put back first: the engine, the event listeners, the
    // recorded sounds and the recorded host calls would otherwise carry over from an earlier test.
    // The profile path is set before any scene is loaded, so what a test stores lands in its own
    // folder.
    void SetUp() override {
        engine::App::Reset();
        EventManager::Clear();
        engine::Audio::History().clear();
        Game::JavaBridge::SetHostFactory(nullptr);
        Game::JavaBridge::callHistory.clear();
        engine::Clock::Set({2026, 3, 14, 10, 0, 0});
        // The process id in the name keeps test processes that run side by side from sharing one
        // profile file.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("junqi_ui_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        GameBoot::SetProfilePath((dir / "profile.db").string());
        RegisterScenes();
        g_mainBuilds = g_battleBuilds = 0;
    }
    void TearDown() override {
        // Reset drops the running scenes but keeps the registered builders, as the looping tests
        // below show by loading scenes right after it. That is why the builders have to be
        // registered again here; a counting stub would otherwise outlive its test.
        engine::App::Reset();
        RegisterScenes();  // the real builders again
        EventManager::Clear();
        std::error_code ec;
        // With the error code passed in, a folder that cannot be removed is not reported by an
        // exception, so cleaning up does not fail the test.
        std::filesystem::remove_all(dir, ec);
    }

    // Replaces the main scene by one that counts how often it is built.
    static void CountMainBuilds() {
        // Registering under an existing name replaces the builder, so this has to run before the
        // scene is opened. The comma expression counts the build and then makes one object.
        SceneManager::Register(
            "Scenes/MainScene", [](engine::Scene& s) { ++g_mainBuilds, s.CreateObject("Main"); },
            1);
    }
    static void CountBattleBuilds() {
        SceneManager::Register(
            "Scenes/BattleScene",
            [](engine::Scene& s) { ++g_battleBuilds, s.CreateObject("Battle"); }, 2);
    }
    // The main page's start button opens the mode selection.
    static void OpenModeSelection() {
        // Needs the real main scene to be loaded, because the lookup result is dereferenced
        // unchecked. The frames after the tap let the selection open before a test taps something
        // on it.
        Headless::Tap(*GameObject::FindGlobalOrNull("/MainCanvas/MainPage/FrameStart/Start"));
        Headless::Step(15);
    }
    // Looks the canvas up afresh on each call instead of caching it, since a scene switch destroys
    // it. Gives null when there is no such object or it lacks the component.
    static Ui::LoadCanvas* Canvas() {
        GameObject* o = GameObject::FindGlobalOrNull("/Canvas");
        return o ? o->GetComponent<Ui::LoadCanvas>() : nullptr;
    }
};

}  // namespace

TEST_F(LoadCanvasTest, LoadingSceneFillsTheBarAndOpensTheMainScene) {
    // Going through build index 0 instead of the name also checks that the loading scene is the
    // one the game starts with.
    ASSERT_TRUE(SceneManager::LoadSceneNow(SceneManager::NameOfBuildIndex(0)));
    EXPECT_EQ(SceneManager::Active().name(), "Scenes/LoadScene");
    Ui::LoadCanvas* canvas = Canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->uiLoadPage(), nullptr);
    EXPECT_EQ(canvas->uiLoadPage()->gameObject().Path(), "/Canvas/Loading");
    EXPECT_EQ(canvas->uiLoadPage()->_mainCanvas.Get(), canvas);
    ASSERT_NE(canvas->loadBar(), nullptr);
    EXPECT_EQ(canvas->loadBar()->gameObject().Path(), "/Canvas/Loading/LoadingLine/Line");
    EXPECT_EQ(canvas->loadBar()->fillMethod, engine::FillMethod::Horizontal);
    EXPECT_EQ(canvas->loadBar()->fillAmount, 0);
    EXPECT_EQ(canvas->progressAddSpeed(), 0.01f);
    // True before a single frame has run: the data is loaded while the scene is created, not while
    // the bar fills.
    EXPECT_TRUE(canvas->dataReady());
    // The first scene makes the objects that live for the whole run.
    EXPECT_TRUE(Game::SoundManager::HasInstance());
    EXPECT_TRUE(Game::JavaBridge::HasInstance());

    // 50 frames at 0.01 each make 0.5. The tolerance is there because the float sum of 50 steps is
    // not exact.
    Headless::Step(50);
    EXPECT_NEAR(Canvas()->loadBar()->fillAmount, 0.5f, 1e-4);
    // Starts at 50 for the frames already stepped, so the bounds below count from the loading of
    // the scene. The limit of 200 ends the loop if the switch never comes, and the bounds then
    // fail.
    int frames = 50;
    while (SceneManager::Active().name() == "Scenes/LoadScene" && frames < 200) {
        Headless::Step();
        ++frames;
    }
    EXPECT_GE(frames, 100);
    EXPECT_LE(frames, 101);
    EXPECT_EQ(SceneManager::Active().name(), "Scenes/MainScene");

    // The main scene starts the music; the persistent objects are still the first ones.
    Headless::Step();
    // Each comparison adds 0 or 1. A main scene that made its own copies of the persistent objects
    // would bring a count to 2.
    int sounds = 0, bridges = 0;
    for (auto& r : SceneManager::Persistent().roots()) {
        sounds += r->GetComponent<Game::SoundManager>() != nullptr;
        bridges += r->GetComponent<Game::JavaBridge>() != nullptr;
    }
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(bridges, 1);
    Game::SoundManager& sound = Game::SoundManager::Instance();
    ASSERT_NE(sound.curMusicAudioSource(), nullptr);
    EXPECT_EQ(sound.curMusicAudioSource()->clip.name, "bgm");
    EXPECT_TRUE(sound.curMusicAudioSource()->isPlaying());
    GameObject* start = GameObject::FindGlobalOrNull("/MainCanvas/MainPage/FrameStart/Start");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->activeInHierarchy());
    EXPECT_EQ(start->FindOrNull("Label")->GetComponent<engine::Text>()->text, "开始游戏");
    // The selection's own flag is checked here, whereas the start button above has to be active
    // together with its parents.
    EXPECT_FALSE(GameObject::FindGlobalOrNull("/MainCanvas/SelectMode")->activeSelf());
}

TEST_F(LoadCanvasTest, BarReachesExactlyOneAndRequestsTheMainSceneOnce) {
    // For 0.3 the sum runs 0.3, 0.6, 0.9, 1.2, so the fourth frame passes 1 and the progress is
    // cut to 1. 2.5 gets there in its first frame, while zero and negative speeds never do.
    struct Case {
        float speed;
        int framesToOpen;  // -1: never
    };
    // 0.01 takes 100 frames, or 101 when the float sum stays just below 1.
    for (const Case& c : std::vector<Case>{
             {0.01f, 100}, {0.3f, 4}, {1.0f, 1}, {2.5f, 1}, {0.0f, -1}, {-0.01f, -1}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        // The canvas of the previous case was made persistent and would still be there; the reset
        // removes it so that each case starts with one canvas.
        engine::App::Reset();
        CountMainBuilds();
        g_mainBuilds = 0;
        SceneManager::LoadSceneNow("Scenes/LoadScene");
        Ui::LoadCanvas* canvas = Canvas();
        ASSERT_NE(canvas, nullptr);
        // Set between loading and the first step, so that already the first frame adds the speed
        // of this case.
        canvas->SetProgressAddSpeed(c.speed);
        // Kept alive past the switch, it stands for a load that takes many frames.
        canvas->gameObject().DontDestroyOnLoad();
        // A checked handle instead of the bare pointer: the assertion after the loop can then tell
        // whether the canvas really survived the switch.
        engine::Ref<Ui::LoadCanvas> ref(canvas);
        int frames = 0;
        // The cases that never open run through all 400 frames; the others leave as soon as the
        // stub has been built.
        while (g_mainBuilds == 0 && frames < 400) {
            Headless::Step();
            ++frames;
        }
        // The surviving canvas goes on updating with a full bar for 30 more frames. If it asked
        // for the scene in each of them, the build count would rise above 1.
        Headless::Step(30);
        ASSERT_TRUE(ref);
        if (c.framesToOpen < 0) {
            EXPECT_EQ(g_mainBuilds, 0);
            // Allows both for a progress that stays at 0 and for one that sinks below it with the
            // negative speed. The fill is checked separately because it may not follow below 0.
            EXPECT_LE(ref->curProgress(), 0.0f);
            EXPECT_GE(ref->loadBar()->fillAmount, 0.0f) << "a bar never draws below empty";
            continue;
        }
        EXPECT_EQ(g_mainBuilds, 1);
        // Comparing floats with == works here, as the case holds the very same literal.
        if (c.speed == 0.01f) {
            EXPECT_GE(frames, 100);
            EXPECT_LE(frames, 101);
        } else {
            EXPECT_EQ(frames, c.framesToOpen);
        }
        // Exact equality on purpose: 0.3 would end at about 1.2 and 2.5 at 2.5 if the progress
        // were not cut off.
        EXPECT_EQ(ref->curProgress(), 1.0f);
        EXPECT_EQ(ref->loadBar()->fillAmount, 1.0f);
        EXPECT_EQ(SceneManager::Active().name(), "Scenes/MainScene");
    }
}

TEST_F(LoadCanvasTest, BrokenTableStopsTheBarWithTheErrorLogged) {
    // The data folders are shared by the whole process, so they are remembered here and put back
    // once the frames have run.
    const std::vector<std::string> savedDirs = engine::Resources::DataDirs();
    std::filesystem::create_directories(dir / "data" / "Jsons");
    // The stream is a temporary, closed and flushed at the end of this statement, so the broken
    // file is complete on disk before anything reads it.
    std::ofstream(dir / "data" / "Jsons" / "layout.json") << "{ not json";
    engine::Resources::PushDataDir((dir / "data").string());
    // Makes the boot run again with the broken folder in place; tables loaded by an earlier test
    // would otherwise hide it.
    GameBoot::ResetForTests();
    CountMainBuilds();
    size_t cursor = engine::Log::Count();

    SceneManager::LoadSceneNow("Scenes/LoadScene");
    // Twice the 100 frames a bar at 0.01 needs, so a bar that merely started late would show up.
    Headless::Step(200);
    // Put back before the checks, not after them: a failing ASSERT leaves the function at once and
    // would hand the broken folder to the tests that follow. The second boot reset drops the
    // failed load for the same reason.
    engine::Resources::SetDataDirs(savedDirs);
    GameBoot::ResetForTests();

    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "layout"));
    ASSERT_NE(Canvas(), nullptr);
    EXPECT_FALSE(Canvas()->dataReady());
    EXPECT_EQ(Canvas()->curProgress(), 0.0f);
    EXPECT_EQ(Canvas()->loadBar()->fillAmount, 0.0f);
    EXPECT_EQ(g_mainBuilds, 0);
    EXPECT_EQ(SceneManager::Active().name(), "Scenes/LoadScene");
}

TEST_F(LoadCanvasTest, WithoutPageOrBarTheMainSceneStillOpens) {
    // The page is added before the LoadCanvas, so it already exists when the canvas looks for it;
    // just the bar object under it is missing.
    SceneManager::Register("T/BareLoad", [](engine::Scene& s) {
        GameObject& c = s.CreateObject("Canvas");
        c.AddChild("Loading").AddComponent<UiLoadPage>();  // no bar under it
        c.AddComponent<Ui::LoadCanvas>()->SetProgressAddSpeed(0.5f);
    });
    CountMainBuilds();
    size_t cursor = engine::Log::Count();
    SceneManager::LoadSceneNow("T/BareLoad");
    // The missing path is logged while the scene loads, before any frame has run.
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "LoadingLine/Line"));
    // 0.5 and 0.5 reach 1 in two frames; the third leaves room for the switch itself.
    Headless::Step(3);
    EXPECT_EQ(g_mainBuilds, 1);
}

TEST_F(LoadCanvasTest, StartButtonAlwaysSetsBlackSpecialAndLoadsTheBattleOnce) {
    using Game::GameMode;
    // The list includes BlackSpecial itself, so the button is also tried when there is nothing to
    // change.
    for (GameMode before :
         {GameMode::BlackNormal, GameMode::Turn, GameMode::FourCountry, GameMode::BlackSpecial}) {
        SCOPED_TRACE(static_cast<int>(before));
        engine::App::Reset();
        engine::Audio::History().clear();
        CountBattleBuilds();
        g_battleBuilds = 0;
        SceneManager::LoadSceneNow("Scenes/MainScene");
        // Written after the scene is up and before the selection opens, so nothing but the
        // screen's own handling can change it by the time it is checked.
        Game::GameDataManager::Instance().gameMode = before;
        OpenModeSelection();
        GameObject* start = GameObject::FindGlobalOrNull("/MainCanvas/SelectMode/StartButton");
        ASSERT_NE(start, nullptr);
        Headless::Tap(*start);
        Headless::Step(3);
        EXPECT_EQ(Game::GameDataManager::Instance().gameMode, GameMode::BlackSpecial);
        EXPECT_EQ(g_battleBuilds, 1);
        EXPECT_EQ(SceneManager::Active().name(), "Scenes/BattleScene");
        bool clicked = false;
        for (auto& e : engine::Audio::History()) clicked |= e.clip == "click" && e.action == "play";
        EXPECT_TRUE(clicked) << "the start button has its click sound";
    }
}

TEST_F(LoadCanvasTest, SceneLoadRoutineWaitsWhileTheSceneCannotLoad) {
    SceneManager::LoadSceneNow("Scenes/MainScene");
    auto* page =
        GameObject::FindGlobalOrNull("/MainCanvas/SelectMode")->GetComponent<UiSelectMode>();
    ASSERT_NE(page, nullptr);
    // Counted after the main scene has loaded, so routines the scene runs by itself are in the
    // base figure and only the added one makes the difference.
    size_t before = engine::Routines::Count();
    // The routine is started directly on the page, which is found although it is still hidden. No
    // scene has this name, so the load cannot finish and the routine has to stay alive without
    // failing or switching.
    page->StartCoroutine(page->LoadScene("Scenes/NoSuchScene"));
    Headless::Step(30);
    EXPECT_EQ(SceneManager::Active().name(), "Scenes/MainScene");
    EXPECT_EQ(engine::Routines::Count(), before + 1) << "still waiting for the load";
}

TEST_F(LoadCanvasTest, MainSceneAgainLeavesTheRunningMusicAlone) {
    // Only the battle is a stub; the main scene is built for real both times, because its music
    // handling is what counts here.
    CountBattleBuilds();
    SceneManager::LoadSceneNow("Scenes/MainScene");
    Headless::Step();
    OpenModeSelection();
    Headless::Tap(*GameObject::FindGlobalOrNull("/MainCanvas/SelectMode/StartButton"));
    Headless::Step(3);
    ASSERT_EQ(SceneManager::Active().name(), "Scenes/BattleScene");
    Headless::StepSeconds(2);
    // The request is carried out during later frames, hence the steps before the active scene is
    // checked.
    SceneManager::LoadSceneAsync("Scenes/MainScene");
    Headless::Step(3);
    ASSERT_EQ(SceneManager::Active().name(), "Scenes/MainScene");

    std::vector<std::string> bgm;
    // Collects every action on this clip, not just plays, so a stop followed by a new start would
    // show as well as a second start.
    for (auto& e : engine::Audio::History())
        if (e.clip == "bgm") bgm.push_back(e.action);
    EXPECT_EQ(bgm, (std::vector<std::string>{"play"})) << "not restarted by the new main screen";
    EXPECT_TRUE(Game::SoundManager::Instance().SourceOf("bgm")->isPlaying());

    // Switched off in between, the new main screen only remembers it.
    Game::SoundManager::Instance().isOpenMusic(false);
    SceneManager::LoadSceneAsync("Scenes/MainScene");
    Headless::Step(3);
    EXPECT_FALSE(Game::SoundManager::Instance().SourceOf("bgm")->isPlaying());
    // Called with an argument this switches the music. Turning it back on starts the clip at once,
    // without a frame in between.
    Game::SoundManager::Instance().isOpenMusic(true);
    EXPECT_TRUE(Game::SoundManager::Instance().SourceOf("bgm")->isPlaying());
}

TEST_F(LoadCanvasTest, MainPageShowsTheGoldAndFollowsItsChanges) {
    ASSERT_TRUE(SceneManager::LoadSceneNow(SceneManager::NameOfBuildIndex(0)));
    PlayerDataManager& profile = PlayerDataManager::Instance();
    profile.gold = 120;
    // Two writes are needed: the field holds the value the game works with, and SetValue stores it
    // and sends the notice for its key.
    ASSERT_TRUE(profile.SetValue("gold", profile.gold));
    ASSERT_TRUE(SceneManager::LoadSceneNow("Scenes/MainScene"));
    GameObject* label = GameObject::FindGlobalOrNull("/MainCanvas/MainPage/Money/MoneyNum");
    ASSERT_NE(label, nullptr);
    auto* text = label->GetComponent<engine::Text>();
    EXPECT_EQ(text->text, "120");

    // A win pays gold while the main page is open elsewhere in the run: the
    // label follows the store's notice for "gold" and ignores other keys.
    profile.gold = 420;
    profile.SetValue("gold", profile.gold);
    EXPECT_EQ(text->text, "420");
    // The field changes without a notice of its own. If the label redrew itself on the notice for
    // "score", it would now read 7.
    profile.gold = 7;
    profile.SetValue("score", 3);
    EXPECT_EQ(text->text, "420");
}
