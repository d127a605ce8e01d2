// The battle screen on the loaded battle scene, headless and seeded, with a
// host that records every call and answers only when a test tells it to:
// the pages it opens and closes, the match state it sets, the win reward,
// surrender, the skill announcement, choice and trial pages, the match page
// and the header.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleScreen.h"
#include "battle/ChessBoard.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameDataManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "tests/ScreenProbe.h"
#include "ui/battle/BattleCanvas.h"
#include "ui/battle/BattleSprites.h"
#include "ui/battle/UiMatchPage.h"
#include "ui/battle/UiSelectSkillPage.h"
#include "ui/battle/UiSkillTryPage.h"

using engine::GameObject;
using engine::Headless;

namespace {

// Added to frame-based time tolerances so that rounding in summed frame times cannot fail a check
// that lands right on the limit.
constexpr double kEps = 1e-4;

using screenprobe::Find;
using screenprobe::Open;
using screenprobe::RecordingHost;
using screenprobe::Shown;
using screenprobe::TextAt;

// Walks the audio history from index cursor and collects the time of each "play" entry for the
// clip. Tests take the history's size as cursor before an action, so earlier plays of the same
// clip are left out. The result's size is the number of plays, and an unknown clip or a cursor at
// the end gives an empty list.
std::vector<double> PlayTimes(size_t cursor, const std::string& clip) {
    std::vector<double> out;
    const auto& history = engine::Audio::History();
    for (size_t i = cursor; i < history.size(); ++i)
        if (history[i].action == "play" && history[i].clip == clip) out.push_back(history[i].time);
    return out;
}

}  // namespace

// Each test starts on a battle scene loaded with seed 3, with the match page still up, a recording
// host in place of the platform's, and a listener that logs used skills.
class BattleCanvasTest : public ::testing::Test {
protected:
    // The order matters. The host factory has to be set before the bridge is first asked for, and
    // the audio history has to be empty before the scene loads, because the creation test counts
    // the sounds of the load itself.
    void SetUp() override {
        gameworld::Begin();
        engine::Audio::History().clear();
        // Ownership of the host goes out with the returned pointer, and the fixture keeps only a
        // raw one. The Answer callback is handed to the host so that a test can later play the
        // platform's reply through host->answer.
        Game::JavaBridge::SetHostFactory([this](Game::JavaBridge::Answer a) {
            auto h = std::make_unique<RecordingHost>(std::move(a));
            host = h.get();
            return h;
        });
        // The returned reference is not needed. Asking for the bridge here makes it build its host
        // through the factory above, which the next assertion confirms.
        Game::JavaBridge::Instance();
        ASSERT_NE(host, nullptr);
        Game::JavaBridge::callHistory.clear();
        LoadBattle(3);
        // Both lists grow together, so usedAt[i] is the time at which used[i] was raised.
        EventManager::AddListener(CustomEventType::UseSkill, CallBack<int>(this, [this](int id) {
                                      used.push_back(id);
                                      usedAt.push_back(engine::Time::time());
                                  }));
    }

    void TearDown() override { gameworld::End(); }

    // Seeding comes before loading because the pairing is drawn while the scene starts, so equal
    // seeds give equal matches. Tests call this again for a fresh match. A failed ASSERT here
    // leaves only this helper, and the calling test body runs on.
    void LoadBattle(uint64_t seed) {
        engine::Random::Seed(seed);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
        Headless::Step();  // the board's start-up
        // A new scene brings a new screen, so the pointer from the previous load must not be used
        // after this point.
        canvas = BattleCanvas::Instance();
        ASSERT_NE(canvas, nullptr);
    }

    // The element is looked up anew on each call, so paths keep working after a scene reload. The
    // tap itself takes a frame, which tests that measure time from before it have to allow for.
    void Tap(const std::string& path) {
        GameObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        Headless::Tap(*o);
    }

    // From the match page through a declined trial into play.
    void StartPlay() {
        // Sure hides the match page and opens the trial page with the board paused, and Close
        // declines the trial and sets the state back to Ready. The waits let each page's clip
        // finish. A banner request has been recorded by then, so tests that compare host calls
        // clear the list afterwards.
        Tap("/BattleCanvas/MatePage/Sure");
        Headless::StepSeconds(0.3);
        Tap("/BattleCanvas/SkillTrypage/Frame/Close");
        Headless::StepSeconds(0.3);
    }

    // Turns each call into its function name plus arguments, such as "ShowVideoAd SkillTry".
    // Comparing the whole list checks the order and also that nothing else was requested.
    std::vector<std::string> HostCalls() const {
        std::vector<std::string> out;
        for (const auto& c : host->calls) out.push_back(c.ToText());
        return out;
    }
    int Banners() const {
        return static_cast<int>(std::count_if(host->calls.begin(), host->calls.end(), [](auto& c) {
            return c.function == "LoadBannerAd";
        }));
    }

    // Valid until the next scene load, and LoadBattle refreshes it.
    BattleCanvas* canvas = nullptr;
    // Not owned here. It is set by the factory in SetUp and goes on being used across scene
    // reloads.
    RecordingHost* host = nullptr;
    std::vector<int> used;
    std::vector<double> usedAt;
};

// ---- creation, match page, header

TEST_F(BattleCanvasTest, CreationHidesThePagesAndGreetsTheMatch) {
    GameObject* root = Find("/BattleCanvas");
    ASSERT_NE(root, nullptr);
    // The lookup starts from the element, so it proves the component sits on the canvas root and
    // is the same object as the singleton.
    EXPECT_EQ(BattleScreen::On(root), canvas) << "the board finds the screen on its element";
    EXPECT_TRUE(Shown("/BattleCanvas/MatePage"));
    for (const char* page :
         {"SkillTrypage", "SelectSkillPage", "CountPageWin", "CountPageLose", "SurrenderPage1",
          "SurrenderPage2", "SkillPlayPage", "GamePage/Surrender", "GamePage/FrameTip"}) {
        EXPECT_FALSE(Shown(std::string("/BattleCanvas/") + page)) << page;
    }
    EXPECT_TRUE(Shown("/BattleCanvas/GamePage/Shou"));
    EXPECT_EQ(PlayTimes(0, "matchSuccess").size(), 1u);
    // The board is Ready even while the match page covers it. The pause comes only when Sure opens
    // the trial page.
    EXPECT_EQ(ChessBoard::state, GameState::Ready);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(BattleCanvasTest, MatchPageShowsBothPlayersAndStartsTheMatch) {
    Game::GameDataManager& match = Game::GameDataManager::Instance();
    EXPECT_EQ(TextAt("/BattleCanvas/MatePage/Mate/selfNameText"),
              PlayerDataManager::Instance().selfName);
    const std::string enemy = TextAt("/BattleCanvas/MatePage/Mate/Select/enemyNameText");
    EXPECT_EQ(enemy, match.enemyName);
    const auto& names = match.aiNameList;
    // The end of the range is one short, so the list's last nickname is not searched, and the same
    // iterator doubles as the "not found" result.
    EXPECT_NE(std::find(names.begin(), names.end() - 1, enemy), names.end() - 1);
    const int rank = std::stoi(TextAt("/BattleCanvas/MatePage/Mate/selfRankText"));
    EXPECT_GE(rank, 1);
    EXPECT_LE(rank, 99);

    // The header shows the nickname only from 1 s after the scene opened.
    EXPECT_EQ(TextAt("/BattleCanvas/GamePage/Me/selfName"), PlayerDataManager::Instance().selfName);
    // Whatever the header shows at first is kept, so the check just before the 1 s mark can tell
    // that nothing has changed yet.
    const std::string before = TextAt("/BattleCanvas/GamePage/Enemy/enemyName");
    EXPECT_NE(before, enemy);
    // Stops on the first frame at or after 1 s minus two frames, which is still about a frame
    // before the mark. The three frames that follow then end past it, so the change is caught
    // between the two checks.
    Headless::StepUntil([] { return engine::Time::time() >= 1.0 - 2 * Headless::kDt; });
    EXPECT_EQ(TextAt("/BattleCanvas/GamePage/Enemy/enemyName"), before);
    Headless::Step(3);
    EXPECT_EQ(TextAt("/BattleCanvas/GamePage/Enemy/enemyName"), enemy);

    Tap("/BattleCanvas/MatePage/Sure");
    EXPECT_FALSE(Shown("/BattleCanvas/MatePage"));
    EXPECT_TRUE(Shown("/BattleCanvas/GamePage/Surrender"));
    EXPECT_TRUE(Shown("/BattleCanvas/SkillTrypage"));
    EXPECT_EQ(ChessBoard::state, GameState::Pause);
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{"LoadBannerAd"}));
}

// DrawPairing is called directly, which redraws the nickname and rank without reloading the scene.
// If 99 values are equally likely, the chance that 3000 draws miss a given one is about e^-30, so
// requiring every value to turn up does not make the test flaky.
TEST_F(BattleCanvasTest, EveryMatchDrawsANicknameAndRankButNeverTheLastNickname) {
    auto* page = Find("/BattleCanvas/MatePage")->GetComponent<UiMatchPage>();
    ASSERT_NE(page, nullptr);
    const auto& names = Game::GameDataManager::Instance().aiNameList;
    std::set<std::string> seen;
    std::set<int> ranks;
    for (int i = 0; i < 3000; ++i) {
        page->DrawPairing();
        const std::string name = Game::GameDataManager::Instance().enemyName;
        ASSERT_NE(name, names.back());
        ASSERT_EQ(TextAt("/BattleCanvas/MatePage/Mate/Select/enemyNameText"), name);
        seen.insert(name);
        ranks.insert(std::stoi(TextAt("/BattleCanvas/MatePage/Mate/selfRankText")));
    }
    // 98 distinct texts: "风吹半茶凉" is listed twice.
    EXPECT_EQ(seen.size(), 98u);
    // The set is sorted, so its first and last entries are the lowest and highest rank. Together
    // with a size of 99 they show that each whole number from 1 to 99 was drawn.
    EXPECT_EQ(*ranks.begin(), 1);
    EXPECT_EQ(*ranks.rbegin(), 99);
    EXPECT_EQ(ranks.size(), 99u);
}

// The match page follows the profile while it exists and stops listening
// when its scene goes.
TEST_F(BattleCanvasTest, MatchPageFollowsAStoredNameAndListensOnlyWhileItExists) {
    const std::string path = "/BattleCanvas/MatePage/Mate/selfNameText";
    // Taken with the battle scene loaded. After leaving, the count must fall below it, and after a
    // reload it must match it exactly, so a listener left behind or registered twice shows up.
    const size_t inBattle = EventManager::ListenerCount(CustomEventType::UpdatePlayerData);
    PlayerDataManager& profile = PlayerDataManager::Instance();
    // Writing the field raises no event. SetValue is what broadcasts the changed key, so the page
    // still shows the old name after "gold" is stored and refreshes only on "selfName".
    profile.selfName = "新名字";
    profile.SetValue("gold", 7);
    EXPECT_NE(TextAt(path), "新名字") << "only the name's own key refreshes it";
    profile.SetValue("selfName", profile.selfName);
    EXPECT_EQ(TextAt(path), "新名字");

    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/ButtonScene"));
    const size_t away = EventManager::ListenerCount(CustomEventType::UpdatePlayerData);
    EXPECT_LT(away, inBattle);
    LoadBattle(3);
    EXPECT_EQ(EventManager::ListenerCount(CustomEventType::UpdatePlayerData), inBattle);
}

TEST_F(BattleCanvasTest, TipButtonTogglesTheTipFrameAndShowHeadsAlternates) {
    StartPlay();
    Tap("/BattleCanvas/GamePage/Tip");
    EXPECT_TRUE(Shown("/BattleCanvas/GamePage/FrameTip"));
    Tap("/BattleCanvas/GamePage/Tip");
    EXPECT_FALSE(Shown("/BattleCanvas/GamePage/FrameTip"));

    // The button sends a flag that flips with each tap and starts at true, so three taps give
    // true, false, true.
    std::vector<bool> heard;
    EventManager::AddListener(CustomEventType::ShowRoleHead,
                              CallBack<bool>(this, [&](bool v) { heard.push_back(v); }));
    for (int i = 0; i < 3; ++i) Tap("/BattleCanvas/GamePage/Shou");
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
}

// ---- result pages

TEST_F(BattleCanvasTest, WinPageOpensWithTheRewardAndEndsTheMatch) {
    StartPlay();
    // Drops the banner request that StartPlay caused, so the one found below belongs to the win
    // page.
    host->calls.clear();
    const size_t sounds = engine::Audio::History().size();
    const double openedAt = engine::Time::time();
    canvas->OpenGameWin(300);
    EXPECT_EQ(ChessBoard::state, GameState::End);
    EXPECT_EQ(TextAt("/BattleCanvas/CountPageWin/Frame/Gift/GiftNum"), "300");
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{"LoadBannerAd"}));
    EXPECT_TRUE(PlayTimes(sounds, "countWin").empty()) << "0.2 s later";
    Headless::StepSeconds(0.5);
    EXPECT_TRUE(Open("/BattleCanvas/CountPageWin"));
    const auto times = PlayTimes(sounds, "countWin");
    ASSERT_EQ(times.size(), 1u);
    // The sound starts on a frame rather than at an exact time, hence the two frames of tolerance
    // around 0.2 s.
    EXPECT_NEAR(times[0] - openedAt, 0.2, 2 * Headless::kDt);
    EXPECT_EQ(PlayerDataManager::Instance().gold, 0) << "nothing paid by opening";
}

// One route through the win page. The steps run in order without extra frames between them, apart
// from the one a tap takes itself.
struct RewardCase {
    const char* name;
    // "normal", "double", "again", "back" (taps), "answer:<id>" (the host)
    std::vector<std::string> steps;
    // Gold added to the starting 50. Zero also means that nothing is stored, no reward sound plays
    // and the win page stays open.
    int paid;
    const char* scene;  // where the player ends up
};

// Each case opens a 300 gold win, plays its steps and then checks the balance, the stored value,
// the events, the video requests, the sound and the final scene. A reward paid twice would show in
// several of these at once.
TEST_F(BattleCanvasTest, WinRewardIsPaidPlainOrDoubledButNeverBoth) {
    constexpr const char* kMain = "Scenes/MainScene";
    constexpr const char* kBattle = "Scenes/BattleScene";
    const std::vector<RewardCase> cases = {
        {"plain", {"normal"}, 300, kMain},
        {"doubled after the video", {"double", "answer:WinDouble"}, 600, kMain},
        {"video not completed", {"double"}, 0, kBattle},
        {"video not completed, then plain", {"double", "normal"}, 300, kMain},
        {"another identifier", {"double", "answer:SkillTry", "answer:GetGold"}, 0, kBattle},
        {"a late answer after the plain one", {"double", "normal", "answer:WinDouble"}, 300, kMain},
        {"the answer twice", {"double", "answer:WinDouble", "answer:WinDouble"}, 600, kMain},
        // Leaving never loses the reward: the plain one goes along.
        {"again without taking it", {"again"}, 300, kBattle},
        {"back without taking it", {"back"}, 300, kMain},
        {"video not completed, then back", {"double", "back"}, 300, kMain},
        {"a late answer after leaving", {"again", "answer:WinDouble"}, 300, kBattle},
    };
    // Collects the key of each profile update, so the number of "gold" entries tells how often the
    // balance was stored.
    std::vector<std::string> stored;
    EventManager::AddListener(
        CustomEventType::UpdatePlayerData,
        CallBack<std::string>(&stored, [&](const std::string& k) { stored.push_back(k); }));
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadBattle(3);
        PlayerDataManager& profile = PlayerDataManager::Instance();
        profile.gold = 50;
        // After this the "gold" key has to read as absent, because unpaid cases expect the default
        // of -1 although earlier cases have stored gold.
        engine::Preferences::Close();
        stored.clear();
        host->calls.clear();
        const size_t sounds = engine::Audio::History().size();
        canvas->OpenGameWin(300);
        Headless::StepSeconds(0.3);
        for (const std::string& step : c.steps) {
            if (step == "normal") Tap("/BattleCanvas/CountPageWin/Frame/Normal");
            if (step == "double") Tap("/BattleCanvas/CountPageWin/Frame/Double");
            if (step == "again") Tap("/BattleCanvas/CountPageWin/Frame/Again");
            if (step == "back") Tap("/BattleCanvas/CountPageWin/Frame/Back");
            // rfind with position 0 matches only at the start of the text, and substr(7) cuts off
            // the seven characters of "answer:". The step "answer:WinDouble" therefore makes the
            // host answer "WinDouble".
            if (step.rfind("answer:", 0) == 0) host->answer({step.substr(7)});
        }
        // Checked before any further frame, since payment happens in the handler itself and does
        // not wait for the scene change. The doubled case gives 50 + 600 = 650, and a late answer
        // after the plain reward leaves 350.
        EXPECT_EQ(profile.gold, 50 + c.paid);
        EXPECT_EQ(engine::Preferences::GetInt("gold", -1), c.paid ? 50 + c.paid : -1);
        EXPECT_EQ(std::count(stored.begin(), stored.end(), "gold"), c.paid ? 1 : 0);
        if (std::count(c.steps.begin(), c.steps.end(), "double")) {
            EXPECT_EQ(std::count_if(host->calls.begin(), host->calls.end(),
                                    [](auto& h) { return h.ToText() == "ShowVideoAd WinDouble"; }),
                      1);
        }
        // The scene change and the reward sound get a few frames to take effect before they are
        // checked.
        Headless::Step(3);
        EXPECT_EQ(PlayTimes(sounds, "reward").size(), c.paid ? 1u : 0u);
        EXPECT_EQ(engine::SceneManager::Active().name(), c.scene);
        // "Again" also ends in the battle scene, so the scene's name alone cannot tell staying
        // from a new match. The open win page does.
        if (c.paid == 0) {
            EXPECT_TRUE(Open("/BattleCanvas/CountPageWin"));
        }
        canvas = BattleCanvas::Instance();
    }
}

// The first way out is the one taken, and it pays once: a second button
// pressed before the next scene is there changes nothing.
TEST_F(BattleCanvasTest, TheFirstWayOutOfAResultPageIsTheOneTaken) {
    PlayerDataManager& profile = PlayerDataManager::Instance();
    profile.gold = 50;
    canvas->OpenGameWin(300);
    Headless::StepSeconds(0.3);
    // The handlers are called directly because a tap would let a frame pass between them. All
    // three and the host's answer thus run before the scene can change. The result is 50 + 300 =
    // 350, and the main scene wins over the new match that Again asks for.
    canvas->OnWinNormalReceive();
    canvas->Again();
    canvas->Back();
    host->answer({"WinDouble"});
    Headless::Step(3);
    EXPECT_EQ(profile.gold, 350);
    EXPECT_EQ(engine::SceneManager::Active().name(), "Scenes/MainScene");
}

// Collecting a win once left the player on the win page: storing the gold
// raised "UpdatePlayerData", whose listener chain the main screen had left
// empty, and the failing broadcast ended the button handler before it left.
// Now the page leaves whatever the profile's listeners do.
TEST_F(BattleCanvasTest, CollectingAWinLeavesAfterAVisitToTheMainScreen) {
    for (bool failingListener : {false, true}) {
        SCOPED_TRACE(failingListener ? "a listener that fails" : "the scenes' own listeners");
        // The visit makes the main screen's listeners come and go before the battle is loaded,
        // which is the state of the event list this test needs.
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/MainScene"));
        Headless::Step();
        LoadBattle(3);
        StartPlay();
        // Kept in a variable because the same callback has to be passed to RemoveListener at the
        // end of the round. It must be gone before anything else updates the profile.
        CallBack<std::string> failing(
            this, [](const std::string&) { throw std::runtime_error("a refresh that fails"); });
        if (failingListener) EventManager::AddListener(CustomEventType::UpdatePlayerData, failing);
        PlayerDataManager& profile = PlayerDataManager::Instance();
        // Read anew in each round, since the 300 gold collected in the first may still be in the
        // profile in the second.
        const int before = profile.gold;
        canvas->OpenGameWin(300);
        Headless::StepSeconds(0.3);
        Tap("/BattleCanvas/CountPageWin/Frame/Normal");
        Headless::Step(3);
        EXPECT_EQ(engine::SceneManager::Active().name(), "Scenes/MainScene");
        EXPECT_EQ(profile.gold, before + 300);
        // The stored value is checked as well as the one in memory, because a listener that throws
        // during the broadcast must not keep the gold from being saved.
        EXPECT_EQ(engine::Preferences::GetInt("gold", -1), before + 300);
        if (failingListener)
            EventManager::RemoveListener(CustomEventType::UpdatePlayerData, failing);
    }
}

// Both buttons get a freshly loaded match, since the first one already leaves the scene. Gold
// starts at 50 so that a payment or a reset to zero would both be noticed.
TEST_F(BattleCanvasTest, LosePageLeavesForAMatchOrTheMainSceneAndPaysNothing) {
    for (const char* button : {"Again", "Back"}) {
        SCOPED_TRACE(button);
        LoadBattle(3);
        StartPlay();
        PlayerDataManager::Instance().gold = 50;
        const size_t sounds = engine::Audio::History().size();
        host->calls.clear();
        canvas->OpenGameLose();
        EXPECT_EQ(ChessBoard::state, GameState::End);
        EXPECT_EQ(HostCalls(), (std::vector<std::string>{"LoadBannerAd"}));
        Headless::StepSeconds(0.3);
        EXPECT_TRUE(Open("/BattleCanvas/CountPageLose"));
        EXPECT_EQ(PlayTimes(sounds, "countFail").size(), 1u);
        Tap(std::string("/BattleCanvas/CountPageLose/Frame/") + button);
        Headless::Step(3);
        EXPECT_EQ(engine::SceneManager::Active().name(),
                  std::string(button) == "Again" ? "Scenes/BattleScene" : "Scenes/MainScene");
        EXPECT_EQ(PlayerDataManager::Instance().gold, 50);
    }
}

// ---- surrender

TEST_F(BattleCanvasTest, SurrenderPageTwoPausesThenResumesOrLoses) {
    StartPlay();
    // Precondition for the rest of the test: Ready is the state that closing the page has to bring
    // back.
    ASSERT_EQ(ChessBoard::state, GameState::Ready);
    host->calls.clear();
    Tap("/BattleCanvas/GamePage/Surrender");
    EXPECT_EQ(ChessBoard::state, GameState::Pause);
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{"LoadBannerAd"}));
    Headless::StepSeconds(0.3);
    EXPECT_TRUE(Open("/BattleCanvas/SurrenderPage2"));

    Tap("/BattleCanvas/SurrenderPage2/Frame/Close");
    // The match resumes with the tap itself, before the closing clip has run.
    EXPECT_EQ(ChessBoard::state, GameState::Ready);
    Headless::StepSeconds(0.3);
    // The closed page is judged by its alpha and tap blocking, not by Shown, because the clip
    // fades it out and an invisible page could still swallow taps meant for the board.
    GameObject* page = Find("/BattleCanvas/SurrenderPage2");
    EXPECT_LT(page->HierarchyAlpha(), 0.01f) << "the closing clip leaves it invisible";
    EXPECT_FALSE(page->HierarchyBlocksTaps());

    Tap("/BattleCanvas/GamePage/Surrender");
    Headless::StepSeconds(0.3);
    Tap("/BattleCanvas/SurrenderPage2/Frame/Sure");
    EXPECT_EQ(ChessBoard::state, GameState::End);
    Headless::StepSeconds(0.3);
    EXPECT_TRUE(Open("/BattleCanvas/CountPageLose"));
    EXPECT_FALSE(Shown("/BattleCanvas/CountPageWin"));
    // Confirming must close this page too, or it would lie over the lose page and block its
    // buttons.
    EXPECT_FALSE(Find("/BattleCanvas/SurrenderPage2")->HierarchyBlocksTaps());
}

// Unlike page two, confirming here ends the match as a win. The page is opened through its method,
// and the amount is checked both in goldNum and in the text on the win page.
TEST_F(BattleCanvasTest, SurrenderPageOneConfirmedWins8888) {
    StartPlay();
    canvas->OpenSurrenderPage1();
    EXPECT_EQ(ChessBoard::state, GameState::Pause);
    Headless::StepSeconds(0.3);
    Tap("/BattleCanvas/SurrenderPage1/Frame/Sure");
    EXPECT_EQ(ChessBoard::state, GameState::End);
    EXPECT_EQ(canvas->goldNum(), 8888);
    EXPECT_EQ(TextAt("/BattleCanvas/CountPageWin/Frame/Gift/GiftNum"), "8888");
    Headless::StepSeconds(0.3);
    EXPECT_TRUE(Open("/BattleCanvas/CountPageWin"));
    EXPECT_FALSE(Find("/BattleCanvas/SurrenderPage1")->HierarchyBlocksTaps());
}

// ---- the opponent's skill

TEST_F(BattleCanvasTest, OpponentSkillIsAnnouncedAtHalfASecondAndUsedAtEightTenths) {
    StartPlay();
    host->calls.clear();
    const double start = engine::Time::time();
    EventManager::Broadcast(CustomEventType::PlaySkillAni, 5);
    // A value of -1 means the page has not been seen yet, so only the first frame that shows it is
    // recorded.
    double shownAt = -1;
    // The condition is evaluated as time advances and notes the page's appearance on the way. The
    // limit of 120 ends the wait if the skill is not used, and the assertion on used then reports
    // it.
    Headless::StepUntil(
        [&] {
            if (shownAt < 0 && Shown("/BattleCanvas/SkillPlayPage")) shownAt = engine::Time::time();
            return !used.empty();
        },
        120);
    ASSERT_EQ(used, (std::vector<int>{5}));
    // The page is only looked at once per frame, so its appearance can be noticed up to a frame
    // late.
    EXPECT_NEAR(shownAt - start, 0.5, Headless::kDt + kEps);
    EXPECT_NEAR(usedAt[0] - start, 0.8, 2 * Headless::kDt + kEps);
    auto* image = Find("/BattleCanvas/SkillPlayPage/Image")->GetComponent<engine::Image>();
    EXPECT_EQ(image->sprite, Ui::SkillSpriteName(5));
    EXPECT_EQ(TextAt("/BattleCanvas/SkillPlayPage/Name"), "沙皇炸弹");
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{"LoadBannerAd"}));
    // The stamp fades out and never catches taps.
    EXPECT_FALSE(Find("/BattleCanvas/SkillPlayPage")->HierarchyBlocksTaps());
    Headless::StepSeconds(2.0);
    EXPECT_LT(Find("/BattleCanvas/SkillPlayPage")->HierarchyAlpha(), 0.01f);
}

// ---- the skill choice

TEST_F(BattleCanvasTest, OfferedSkillsAreDistinctAndLootingOnlyAfterAKill) {
    // Skill 3 is looting. After a kill it must be in each draw exactly once, and without a kill it
    // must be absent.
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "kill" : "no kill");
        std::array<int, 3> lootSlot{};
        std::array<int, 8> offered{};
        const int draws = 3000;
        for (int i = 0; i < draws; ++i) {
            const std::array<int, 3> ids = UiSelectSkillPage::GetRandomSkillIdList(kill);
            // A set drops duplicates, so a size of 3 proves the three ids differ.
            ASSERT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 3u);
            for (size_t s = 0; s < 3; ++s) {
                ASSERT_GE(ids[s], 0);
                ASSERT_LE(ids[s], 7);
                ++offered[static_cast<size_t>(ids[s])];
                if (ids[s] == 3) ++lootSlot[s];
            }
            ASSERT_EQ(std::count(ids.begin(), ids.end(), 3), kill ? 1 : 0);
        }
        for (int slot : lootSlot) {
            if (kill) {
                // Looting has to land in each slot equally often: 1000 of 3000 draws, give or take
                // 200. The standard deviation is about 26, so chance alone stays far inside the
                // limit.
                EXPECT_NEAR(slot, draws / 3, draws / 15);
            } else {
                EXPECT_EQ(slot, 0);
            }
        }
        // Every other skill equally likely: 3 (or 2) of 7 per draw.
        const double each = draws * (kill ? 2.0 : 3.0) / 7.0;
        // Without a kill each id is expected 3000 * 3 / 7, about 1286 times, and with a kill 3000
        // * 2 / 7, about 857 times, because looting fills one of the three places. An eighth
        // either way is allowed.
        for (int id : {0, 1, 2, 4, 5, 6, 7})
            EXPECT_NEAR(offered[static_cast<size_t>(id)], each, each / 8);
    }
}

TEST_F(BattleCanvasTest, ChoicePageShowsLevelsAndPutsAMustTrySkillIntoSlotOne) {
    UiSelectSkillPage* page = canvas->uiSelectSkillPage();
    ASSERT_NE(page, nullptr);
    // All skills start at level 1 so that a higher number on the page can only come from skill 2,
    // raised next, or from the trial skill 6.
    PlayerDataManager::Instance().curSkillLevel = {1, 1, 1, 1, 1, 1, 1, 1};
    PlayerDataManager::Instance().curSkillLevel[2] = 5;  // the cannon's highest level
    Game::GameDataManager& match = Game::GameDataManager::Instance();
    match.isTrySkill = true;
    match.isMustTry = true;
    match.trySkillId = 6;
    const auto& rows = DataManager::Instance().skillDataList;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::Seed(seed);
        // Odd seeds offer skills without a kill and even ones with a kill, so both kinds of draw
        // meet the forced trial skill.
        const bool kill = seed % 2 == 0;
        const std::array<int, 3> drawn = UiSelectSkillPage::GetRandomSkillIdList(kill);
        // Seeding again with the same value makes the page repeat the draw just made, so the offer
        // before and after the replacement can be compared.
        engine::Random::Seed(seed);
        canvas->OpenSelectSkill(kill);
        const std::array<int, 3> ids = {page->skillId1, page->skillId2, page->skillId3};
        // The trial skill replaces slot 1 only if it was not drawn already. A draw of 3, 1, 5
        // becomes 6, 1, 5, while 1, 6, 4 stays as it is, which keeps the three ids distinct.
        const bool had = std::count(drawn.begin(), drawn.end(), 6) > 0;
        EXPECT_EQ(ids[0], had ? drawn[0] : 6) << "a drawn looting in slot 1 is replaced too";
        EXPECT_EQ(ids[1], drawn[1]);
        EXPECT_EQ(ids[2], drawn[2]);
        for (size_t s = 0; s < 3; ++s) {
            const std::string slot =
                engine::Format("/BattleCanvas/SelectSkillPage/Skill{0}", s + 1);
            const SkillData& row = rows[static_cast<size_t>(ids[s])];
            // Skill 6 shows its highest level because it is on trial, although the player owns
            // level 1, and skill 2 because it was raised to it. The rest show level 1.
            const int level = ids[s] == 6 || ids[s] == 2 ? row.maxLevel : 1;
            EXPECT_EQ(TextAt(slot + "/Lv/LvText"), std::to_string(level));
            EXPECT_EQ(Shown(slot + "/FullTag"), level == row.maxLevel) << slot;
            EXPECT_EQ(TextAt(slot + "/Desc"), engine::Format(row.desc, level));
            EXPECT_EQ(TextAt(slot + "/Name"), row.name);
            EXPECT_EQ(Find(slot + "/Image")->GetComponent<engine::Image>()->sprite,
                      Ui::SkillSpriteName(ids[s]));
        }
    }
    // Without isMustTry nothing is forced, yet the trial skill keeps its level.
    match.isMustTry = false;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Random::Seed(seed);
        const std::array<int, 3> drawn = UiSelectSkillPage::GetRandomSkillIdList(false);
        engine::Random::Seed(seed);
        canvas->OpenSelectSkill(false);
        EXPECT_EQ((std::array<int, 3>{page->skillId1, page->skillId2, page->skillId3}), drawn);
    }
}

TEST_F(BattleCanvasTest, APickIsAnnouncedThenUsedOnceAndThePageHides) {
    UiSelectSkillPage* page = canvas->uiSelectSkillPage();
    canvas->OpenSelectSkill(false);
    Headless::StepSeconds(0.3);
    EXPECT_TRUE(Open("/BattleCanvas/SelectSkillPage"));
    // Read before the tap, because this id is what the announcement and the use are compared with.
    const int second = page->skillId2;
    const double start = engine::Time::time();
    Tap("/BattleCanvas/SelectSkillPage/Skill2");
    // Must have no effect: the pick from the tap is already under way, and only that skill may be
    // used.
    page->SelectSkill1(3);  // a second pick during the announcement
    // Lands between the announcement at 0.5 s and the use at 0.8 s, so the page is visible while
    // used is still empty.
    Headless::StepSeconds(0.55);
    EXPECT_TRUE(Shown("/BattleCanvas/SkillPlayPage"));
    EXPECT_EQ(Find("/BattleCanvas/SkillPlayPage/Image")->GetComponent<engine::Image>()->sprite,
              Ui::SkillSpriteName(second));
    EXPECT_TRUE(used.empty());
    Headless::StepUntil([&] { return !used.empty(); }, 60);
    ASSERT_EQ(used, (std::vector<int>{second}));
    // Tap() took a frame of its own before the pick was made.
    EXPECT_NEAR(usedAt[0] - start, 0.8 + Headless::kDt, 2 * Headless::kDt + kEps);
    EXPECT_FALSE(Shown("/BattleCanvas/SelectSkillPage"));
    // Longer than the 0.8 s a pick needs, so a use caused by the second pick would have arrived by
    // now.
    Headless::StepSeconds(1.0);
    EXPECT_EQ(used.size(), 1u);

    // A value other than 1-3 only plays the animation.
    canvas->OpenSelectSkill(false);
    // The argument is a slot number, not a skill id. With 4 there is no skill to use, and the
    // choice page stays open even after the usual delay.
    page->SelectSkill1(4);
    Headless::StepSeconds(1.0);
    EXPECT_EQ(used.size(), 1u);
    EXPECT_TRUE(Shown("/BattleCanvas/SelectSkillPage"));
}

// ---- the trial offer

TEST_F(BattleCanvasTest, TrialOfferIsNeverLootingOrTheFlareAndShowsTheHighestLevel) {
    Ui::UiSkillTryPage* page = canvas->uiSkillTryPage();
    ASSERT_NE(page, nullptr);
    Tap("/BattleCanvas/MatePage/Sure");
    std::set<int> offered;
    const auto& rows = DataManager::Instance().skillDataList;
    // Each round draws a new offer and rewrites the page's texts. With six candidates, 600 rounds
    // are ample for each to appear, so the comparison with the full set below is reliable.
    for (int i = 0; i < 600; ++i) {
        page->SetSkillId();
        offered.insert(page->skillId());
        const SkillData& row = rows[static_cast<size_t>(page->skillId())];
        ASSERT_EQ(TextAt("/BattleCanvas/SkillTrypage/Frame/Skill/Lv/LvText"),
                  std::to_string(row.maxLevel));
        ASSERT_EQ(TextAt("/BattleCanvas/SkillTrypage/Frame/Skill/skillDesc"),
                  engine::Format(row.desc, row.maxLevel));
    }
    EXPECT_EQ(offered, (std::set<int>{0, 1, 2, 4, 5, 6}));
}

TEST_F(BattleCanvasTest, TrialIsGrantedOnlyOnSkillTryAndDecliningClearsIt) {
    Game::GameDataManager& match = Game::GameDataManager::Instance();
    // An earlier match's trial is still on.
    match.isTrySkill = true;
    // Set to a known id so that the checks below can tell an untouched earlier trial from one
    // overwritten too soon.
    match.trySkillId = 4;
    Tap("/BattleCanvas/MatePage/Sure");
    Headless::StepSeconds(0.3);
    // The offer is read before the answer arrives, since the granted skill must be the one the
    // page was showing.
    const int offered = canvas->uiSkillTryPage()->skillId();
    host->calls.clear();
    Tap("/BattleCanvas/SkillTrypage/Frame/TryNow");
    // The button only asks for the video. The trial is granted by the host's "SkillTry" answer, so
    // until then the board stays paused.
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{"ShowVideoAd SkillTry"}));
    // Not completed, or another identifier: the page stays and the trial is unchanged.
    host->answer({"WinDouble"});
    Headless::StepSeconds(0.3);
    EXPECT_TRUE(Open("/BattleCanvas/SkillTrypage"));
    EXPECT_EQ(ChessBoard::state, GameState::Pause);
    EXPECT_EQ(match.trySkillId, 4);
    // No win page is open: a stray "WinDouble" neither pays nor leaves the match.
    EXPECT_EQ(PlayerDataManager::Instance().gold, 0);
    EXPECT_EQ(engine::SceneManager::Active().name(), "Scenes/BattleScene");

    // The matching answer does everything at once: it resumes the match, sets both trial flags and
    // stores the offered id. Only the page's closing clip needs more time.
    host->answer({"SkillTry"});
    EXPECT_EQ(ChessBoard::state, GameState::Ready);
    EXPECT_TRUE(match.isTrySkill);
    EXPECT_TRUE(match.isMustTry);
    EXPECT_EQ(match.trySkillId, offered);
    Headless::StepSeconds(0.3);
    EXPECT_FALSE(Find("/BattleCanvas/SkillTrypage")->HierarchyBlocksTaps());

    // Next match: declined.
    LoadBattle(4);
    // The trial granted above was recorded in GameDataManager, not on the page, so declining has
    // to clear its fields there.
    Tap("/BattleCanvas/MatePage/Sure");
    Headless::StepSeconds(0.3);
    Tap("/BattleCanvas/SkillTrypage/Frame/Close");
    EXPECT_EQ(ChessBoard::state, GameState::Ready);
    EXPECT_FALSE(match.isTrySkill);
    EXPECT_FALSE(match.isMustTry);
    // Zero is also the id of a real skill that can be offered, so isTrySkill, and not this id,
    // tells whether a trial is on.
    EXPECT_EQ(match.trySkillId, 0);
}
