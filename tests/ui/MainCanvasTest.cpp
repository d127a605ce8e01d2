// The main screen on the loaded main scene, headless and seeded, with a host
// that records every call and answers only when a test tells it to: creation
// and its hidden pages, the switches, the gold label and red dots, and the
// progression pages (sign-in, wheel, tasks, skill book, pop-up, shop, free
// gold, rank list), with the double payments they must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/Settings.h"
#include "services/SoundManager.h"
#include "tests/GameWorld.h"
#include "tests/ScreenProbe.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/MainPages.h"
#include "ui/main/ShowFps.h"
#include "ui/main/UiGoldGetPage.h"
#include "ui/main/UiPop.h"
#include "ui/main/UiRankPage.h"
#include "ui/main/UiSigninPage.h"
#include "ui/main/UiSkillBookPage.h"
#include "ui/main/UiSprites.h"
#include "ui/main/UiTaskPage.h"
#include "ui/main/UiTurnPage.h"

using engine::GameObject;
using engine::Headless;

namespace {

using screenprobe::Find;
using screenprobe::Open;
using screenprobe::RecordingHost;
using screenprobe::Shown;
using screenprobe::TextAt;

// Drives the main screen as a player would, by tapping objects found by path, and also calls page
// handlers directly where a tap could no longer reach them. Engine frames are stepped by hand,
// then labels, visibility, the profile, the sound history and the recorded host calls are
// compared. The fixture installs the recording host before the bridge is first used and loads the
// scene with a fixed seed. Profile values that a page reads at its creation must be set before the
// scene is loaded again.
int Plays(size_t cursor, const std::string& clip) {
    int n = 0;
    const auto& history = engine::Audio::History();
    // Counting starts at the cursor, so a test that takes the history size before an action sees
    // only later sounds: with cursor 5 and 7 entries, entries 5 and 6 are looked at. Each
    // comparison adds 0 or 1.
    for (size_t i = cursor; i < history.size(); ++i)
        n += history[i].action == "play" && history[i].clip == clip;
    return n;
}

}  // namespace

// Shared set-up for the main screen tests. The profile, settings, sound player and bridge are
// reached through static accessors, so each test starts from gameworld::Begin and ends with
// gameworld::End.
class MainCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The starting day is 4 May 2026; the sign-in tests depend on it for the stored date and
        // for the step to the following day.
        gameworld::Begin({2026, 5, 4, 10, 0, 0});
        engine::Audio::History().clear();
        // The factory must be in place before the bridge is first asked for. Ownership of the host
        // goes to the bridge; the fixture keeps only a raw pointer for reading calls and sending
        // answers.
        Game::JavaBridge::SetHostFactory([this](Game::JavaBridge::Answer a) {
            auto h = std::make_unique<RecordingHost>(std::move(a));
            host = h.get();
            return h;
        });
        // Asking for the instance makes the bridge run the factory, which fills in host. The scene
        // is loaded only after that, so calls made during its creation are recorded as well.
        Game::JavaBridge::Instance();
        ASSERT_NE(host, nullptr);
        LoadMain();
    }
    void TearDown() override {
        // Settings is one shared instance, so the switch turned on by the frame-rate test must not
        // carry over into the next test.
        Settings::Instance().showFps = false;
        gameworld::End();
    }

    // Loads the scene anew and fetches the new canvas. Page and cell pointers taken before this
    // call belong to the previous scene and must be fetched again. The fixed seed makes random
    // draws repeat from run to run.
    void LoadMain(uint64_t seed = 7) {
        engine::Random::Seed(seed);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/MainScene"));
        Headless::Step();
        canvas = MainCanvas::Instance();
        ASSERT_NE(canvas, nullptr);
    }

    // A new launch on `day`: the profile is read again and rolled over, and
    // the main scene is created afresh.
    void Relaunch(const engine::DateTime& day) {
        // The order matters: the old profile is dropped, the clock moves, and only then does Init
        // read the profile, so that it sees the new day. The scene comes last because its pages
        // are built from the profile.
        PlayerDataManager::ResetForTests();
        engine::Clock::Set(day);
        PlayerDataManager::Instance().Init();
        LoadMain();
    }

    // The object must exist and be active together with its parents, otherwise the failure names
    // the path. An ASSERT leaves only this helper, so the calling test goes on to its next line.
    void Tap(const std::string& path) {
        GameObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        Headless::Tap(*o);
    }

    // Sends a reply without checking that anything was requested, which lets tests deliver
    // unsolicited, repeated and late answers.
    void Answer(const std::string& text) { host->answer({text}); }

    int AdRequests(const std::string& id) const {
        int n = 0;
        // Counts calls whose argument list is exactly this one id. The list grows over the whole
        // test unless it is cleared, so the result is a running total and not the number since the
        // last tap.
        for (auto& c : host->calls) n += c.function == "ShowVideoAd" && c.args == std::vector{id};
        return n;
    }

    // Fetched on every use, so no reference is held across Relaunch, which resets the instance.
    static PlayerDataManager& P() { return PlayerDataManager::Instance(); }
    // The field alone does not move the gold label; the SetValue call is what announces the
    // change. Both are needed for profile and screen to agree.
    static void SetGold(int gold) {
        P().gold = gold;
        P().SetValue("gold", gold);
    }

    // Owned by the bridge and valid only as long as the bridge keeps it.
    RecordingHost* host = nullptr;
    // Belongs to the loaded scene; LoadMain replaces it, and it must not be used after another
    // scene has been loaded.
    MainCanvas* canvas = nullptr;
};

// ---- creation and the main page

TEST_F(MainCanvasTest, CreationHidesEveryPageAfterItsCreationWorkAndLinksItBack) {
    for (const char* page : {"SigninPage", "TaskPage", "TurnPage", "SkillBookPage", "SelectMode",
                             "ShopPage", "RankPage", "GoldGet", "CommingSoon", "Pop"})
        EXPECT_FALSE(Find(std::string("/MainCanvas/") + page)->activeSelf()) << page;
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/FrameStart/Start"));
    EXPECT_FALSE(Shown("/MainCanvas/MainPage/Set/Frame"));
    EXPECT_EQ(canvas->uiSigninPage()->_mainCanvas.Get(), canvas);
    EXPECT_EQ(canvas->uiPop()->_mainCanvas.Get(), canvas);
    EXPECT_EQ(canvas->uiRankPage()->_mainCanvas.Get(), canvas);
    // Creation work done although hidden: the wheel copied the free spin, the
    // task page drew up today's list, the pop-up found its label.
    EXPECT_EQ(canvas->uiTurnPage()->freeTurnNum, 1);
    // Three daily tasks are drawn up; the task tests further down rely on rows 0 and 1 being
    // there.
    EXPECT_EQ(canvas->uiTaskPage()->dayTaskDataList.size(), 3u);
    EXPECT_TRUE(canvas->uiPop()->jiangli);
    // Music started, the banner is not asked for before the start-up checks.
    EXPECT_TRUE(Game::SoundManager::Instance().SourceOf("bgm")->isPlaying());
}

TEST_F(MainCanvasTest, GoldLabelFollowsOnlyGoldAndRedDotsOnlyKnownTypes) {
    SetGold(420);
    EXPECT_EQ(TextAt("/MainCanvas/MainPage/Money/MoneyNum"), "420");
    // The field now holds 7, and a change of another key is announced. A label that redrew on any
    // key would show 7; it must stay at 420.
    P().gold = 7;
    P().SetValue("score", 3);
    EXPECT_EQ(TextAt("/MainCanvas/MainPage/Money/MoneyNum"), "420");

    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Signin/RedPoint"));
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Turn/RedPoint"));
    EXPECT_FALSE(Shown("/MainCanvas/MainPage/Task/RedPoint"));
    // Both dots now have reason to go out, yet the unknown type must leave them lit. Lottery then
    // refreshes the wheel's dot alone, and the sign-in dot stays although its state has changed
    // too.
    P().freeLotteryLeftTime = 0;
    P().signState[0] = 1;
    EventManager::Broadcast(CustomEventType::UpdateRedPoint, std::string("Other"));
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Signin/RedPoint"));
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Turn/RedPoint"));
    EventManager::Broadcast(CustomEventType::UpdateRedPoint, std::string("Lottery"));
    EXPECT_FALSE(Shown("/MainCanvas/MainPage/Turn/RedPoint"));
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Signin/RedPoint"));
}

// The page table drives the dock: each icon opens its own page and only it,
// its close button closes it, and a red dot follows its page's verdict.
TEST_F(MainCanvasTest, EveryDockIconOpensItsOwnPageAndItsDotFollowsThePage) {
    std::vector<int> slots;
    for (const MainPageRow& row : MainPages()) {
        // Addresses are compared, so the lookup must return the row in the table itself. A second
        // row with the same id would fail here, because the lookup could give back only one of
        // them.
        EXPECT_EQ(&MainPageOf(row.id), &row) << row.page;  // an opener finds its own row
        // The dot's key and its verdict come as a pair or not at all; the call to haveRed below
        // depends on this.
        EXPECT_EQ(row.red == nullptr, row.haveRed == nullptr) << row.page;
        // A negative slot marks a page without a dock icon; such rows are covered by the next
        // test.
        if (row.slot < 0) continue;
        slots.push_back(row.slot);
        const std::string icon = std::string("/MainCanvas/MainPage/") + row.dock;
        const std::string page = std::string("/MainCanvas/") + row.page;
        EXPECT_EQ(TextAt(icon + "/Name"), row.caption);
        EXPECT_EQ(Find(icon)->GetComponent<engine::Image>()->sprite, Ui::FeatureIconName(row.slot));
        Tap(icon);
        Headless::StepSeconds(0.3);
        // Looks at the whole table, so an icon wired to the wrong page and an icon that opens two
        // pages both fail.
        for (const MainPageRow& other : MainPages())
            EXPECT_EQ(Open(std::string("/MainCanvas/") + other.page), other.id == row.id)
                << row.dock << " opened " << other.page;
        Tap(page + "/Frame/Close");
        Headless::StepSeconds(0.3);
        EXPECT_FALSE(Open(page)) << page;
        EXPECT_EQ(Find(icon + "/RedPoint") != nullptr, row.red != nullptr) << row.dock;
        if (!row.red) continue;
        // Broadcasting the row's own key makes the dot redraw from the current state, so the dot
        // and the verdict are compared at the same moment.
        EventManager::Broadcast(CustomEventType::UpdateRedPoint, std::string(row.red));
        EXPECT_EQ(Shown(icon + "/RedPoint"), row.haveRed()) << row.dock;
    }
    // Slots 0..n-1, each once: a gap would leave the icons after it unbuilt.
    std::sort(slots.begin(), slots.end());
    // After sorting, each value must equal its position: slots 0, 1, 1, 2 fail at position 2,
    // where a 1 is found.
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], static_cast<int>(i));
}

// The pages without icon open from elsewhere through the same opener; those
// that open themselves (rules, records) too.
TEST_F(MainCanvasTest, EveryPageOfTheTableOpensAloneAndClosesByItsOpener) {
    for (const MainPageRow& row : MainPages()) {
        const std::string page = std::string("/MainCanvas/") + row.page;
        canvas->OpenPage(row.id, true);
        Headless::StepSeconds(0.3);
        for (const MainPageRow& other : MainPages())
            EXPECT_EQ(Open(std::string("/MainCanvas/") + other.page), other.id == row.id)
                << row.page << " opened " << other.page;
        // The page is closed before the next row opens; a page left open would break the check
        // that only one is open.
        canvas->OpenPage(row.id, false);
        Headless::StepSeconds(0.3);
        EXPECT_FALSE(Open(page)) << page;
    }
}

TEST_F(MainCanvasTest, StartButtonOpensTheModeSelectionAndItsCloseBringsItBack) {
    Tap("/MainCanvas/MainPage/FrameStart/Start");
    Headless::StepSeconds(0.3);
    EXPECT_TRUE(Open("/MainCanvas/SelectMode"));
    EXPECT_FALSE(Shown("/MainCanvas/MainPage/FrameStart/Start"));
    // Opening the mode selection asks the host for a banner, and that is the latest call on
    // record.
    EXPECT_EQ(host->calls.back(), (Game::HostCall{"LoadBannerAd", {}}));
    Tap("/MainCanvas/SelectMode/Frame/Close");
    Headless::StepSeconds(0.3);
    EXPECT_FALSE(Open("/MainCanvas/SelectMode"));
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/FrameStart/Start"));
    // A closed page stays active but catches no taps: the start button is reachable.
    Tap("/MainCanvas/MainPage/FrameStart/Start");
    Headless::StepSeconds(0.3);
    EXPECT_TRUE(Open("/MainCanvas/SelectMode"));
}

TEST_F(MainCanvasTest, EveryPageOpensFromItsButtonAndItsCloseTakesItOutOfReach) {
    struct Case {
        const char* button;
        const char* page;
    };
    for (const Case& c : std::vector<Case>{{"Signin", "SigninPage"},
                                           {"Task", "TaskPage"},
                                           {"Turn", "TurnPage"},
                                           {"SkillBook", "SkillBookPage"},
                                           {"Rank", "RankPage"},
                                           {"Shop", "ShopPage"},
                                           {"Money/Add", "GoldGet"}}) {
        SCOPED_TRACE(c.page);
        const std::string page = std::string("/MainCanvas/") + c.page;
        // Cleared so that the list compared below holds this opening alone: exactly one banner
        // request and nothing else.
        host->calls.clear();
        Tap(std::string("/MainCanvas/MainPage/") + c.button);
        Headless::StepSeconds(0.3);
        EXPECT_TRUE(Open(page));
        EXPECT_EQ(host->calls, (std::vector<Game::HostCall>{{"LoadBannerAd", {}}}));
        Tap(page + "/Frame/Close");
        Headless::StepSeconds(0.3);
        EXPECT_FALSE(Open(page));
        // Nothing of the closed page answers a tap where its frame was.
        GameObject* hit =
            engine::EventSystem::HitTest(Find(page + "/Frame")->ReferenceRect().Center());
        // Climbs from the object that was hit to the root. If the closed page were among the
        // parents, one of its children would have caught the tap. With nothing hit, the loop does
        // not run.
        for (GameObject* o = hit; o; o = o->parent()) EXPECT_NE(o, Find(page));
    }
    // Starting from 0 is right here because SetUp empties the sound history before the scene
    // loads.
    size_t cursor = 0;
    EXPECT_GT(Plays(cursor, "click"), 0) << "buttons click";
}

TEST_F(MainCanvasTest, SettingsFrameAlternatesAndTheSwitchesInvertTheSoundPlayer) {
    Tap("/MainCanvas/MainPage/Set/Button");
    // The state changes with the tap itself; the time stepped afterwards lets the opening clip run
    // before the switches in the frame are tapped.
    EXPECT_EQ(canvas->gameSetAni->currentState(), "Ui_OpenSet");
    Headless::StepSeconds(0.3);
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Set/Frame/MusicClose"));
    Tap("/MainCanvas/MainPage/Set/Frame/MusicClose");
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Set/Frame/MusicClose/Close"));
    EXPECT_FALSE(Game::SoundManager::Instance().isOpenMusic());
    EXPECT_FALSE(Game::SoundManager::Instance().SourceOf("bgm")->isPlaying());
    // Sound is switched off and on again while music stays off, which shows that the two switches
    // do not share a state.
    Tap("/MainCanvas/MainPage/Set/Frame/SoundClose");
    EXPECT_FALSE(Game::SoundManager::Instance().isOpenSound());
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Set/Frame/SoundClose/Close"));
    Tap("/MainCanvas/MainPage/Set/Frame/SoundClose");
    EXPECT_TRUE(Game::SoundManager::Instance().isOpenSound());
    Tap("/MainCanvas/MainPage/Set/Button");
    EXPECT_EQ(canvas->gameSetAni->currentState(), "Ui_CloseSet");
    Headless::StepSeconds(0.3);
    EXPECT_FALSE(Shown("/MainCanvas/MainPage/Set/Frame"));
}

TEST_F(MainCanvasTest, AfterAMatchWithMusicOffTheSwitchStillShowsMusicOff) {
    // Music starts switched on, so one call turns it off.
    canvas->SetMusic();
    ASSERT_FALSE(Game::SoundManager::Instance().isOpenMusic());
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
    Headless::Step(3);
    // The canvas is a new object and cannot remember the switch; its state has to agree with what
    // the sound player kept across both scene loads.
    LoadMain();
    EXPECT_FALSE(canvas->musicIsOn());
    // The settings frame is closed at this point, so the mark's own flag is read and not its
    // visibility on screen.
    EXPECT_TRUE(Find("/MainCanvas/MainPage/Set/Frame/MusicClose/Close")->activeSelf());
    EXPECT_FALSE(Game::SoundManager::Instance().SourceOf("bgm")->isPlaying());
    canvas->SetMusic();  // the first tap turns it on
    EXPECT_TRUE(Game::SoundManager::Instance().SourceOf("bgm")->isPlaying());
    EXPECT_FALSE(Find("/MainCanvas/MainPage/Set/Frame/MusicClose/Close")->activeSelf());
}

TEST_F(MainCanvasTest, ComingSoonShowsANoticeThatGoesAwayByItself) {
    canvas->CommingSoon();
    EXPECT_TRUE(Shown("/MainCanvas/CommingSoon"));
    Headless::StepSeconds(2);
    EXPECT_FALSE(Shown("/MainCanvas/CommingSoon"));
}

TEST_F(MainCanvasTest, ListenersLeaveWithTheScreen) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
    Headless::Step();
    // Nobody of the main screen hears these any more: no failure, no payment.
    SetGold(5);
    EXPECT_NO_THROW(Answer("Pop"));
    EXPECT_NO_THROW(Answer("GetGold"));
    EXPECT_NO_THROW(Answer("Turn"));
    // A free gold page still listening would have added 100 to the 5.
    EXPECT_EQ(P().gold, 5);
}

// ---- reward pop-up

TEST_F(MainCanvasTest, PopUpPaysOncePerOpeningWhicheverWayItIsTaken) {
    struct Case {
        const char* name;
        // Each step acts on one opened pop-up. A plain take pays the 188 offered, and a doubled
        // one pays 376 once its answer arrives.
        std::vector<std::string> steps;  // "get", "double", "Pop" (an answer), "GetGold"
        int gold;
    };
    for (const Case& c : std::vector<Case>{
             {"plain", {"get"}, 188},
             {"plain twice", {"get", "get"}, 188},
             {"plain then a late answer", {"get", "Pop"}, 188},
             {"doubled", {"double", "Pop"}, 376},
             {"repeated answer", {"double", "Pop", "Pop"}, 376},
             {"doubled then plain", {"double", "Pop", "get"}, 376},
             {"free gold's answer: the free gold page pays, the pop-up waits", {"GetGold"}, 100},
             {"video abandoned, plain still possible", {"double", "get"}, 188},
         }) {
        SCOPED_TRACE(c.name);
        // Gold goes back to 0 for each case, so the expected sum is what this one opening paid.
        SetGold(0);
        // The first argument is the kind of reward, 0 for gold and 1 for a skill; the second is
        // the amount or the index of the skill.
        canvas->PopUi(0, 188);
        Headless::StepSeconds(0.3);
        for (const std::string& step : c.steps) {
            // A tap once the pop-up is closing reaches its handler directly:
            // the worst case, as a real tap would fall through to the page below.
            UiPop* pop = canvas->uiPop();
            // While the pop-up is open the real button is tapped; once it is closing, the handler
            // is called in its place. Both routes must respect the single payment.
            if (step == "get" && Open("/MainCanvas/Pop"))
                Tap("/MainCanvas/Pop/Frame/Get");
            else if (step == "get")
                pop->onGetBtnClick();
            else if (step == "double")
                Tap("/MainCanvas/Pop/Frame/Double");
            else
                Answer(step);
            Headless::Step(3);  // a second tap lands during the closing clip
        }
        EXPECT_EQ(P().gold, c.gold);
        EXPECT_EQ(engine::Preferences::GetInt("gold", -1), c.gold) << "stored at once";
        EXPECT_EQ(TextAt("/MainCanvas/MainPage/Money/MoneyNum"), std::to_string(c.gold));
        Headless::StepSeconds(0.5);
        // Only the case with the free gold answer leaves the pop-up unpaid and therefore open; in
        // the others it must have closed itself.
        const bool paid = c.steps != std::vector<std::string>{"GetGold"};
        EXPECT_EQ(canvas->uiPop()->unpaid(), !paid);
        EXPECT_EQ(Open("/MainCanvas/Pop"), !paid);
    }
    // Requests add up over all the cases: four of them contain the double step once, and the other
    // four never ask for a video.
    EXPECT_EQ(AdRequests("Pop"), 4);
}

TEST_F(MainCanvasTest, PopUpHearsAnswersBeforeItWasEverShownAndPaysNothingThen) {
    SetGold(0);
    // The pop-up is still hidden and has nothing on offer, so this answer must neither pay nor
    // bring it up.
    Answer("Pop");
    EXPECT_EQ(P().gold, 0);
    EXPECT_FALSE(Find("/MainCanvas/Pop")->activeSelf());
}

TEST_F(MainCanvasTest, PopUpSkillRewardRaisesLevelsUpToMaxAndKeepsTheAmountLabel) {
    const SkillData& skill = DataManager::Instance().skillDataList[4];
    // A gold reward is shown and taken first, only to leave 666 in the amount label for the check
    // inside the loop.
    canvas->PopUi(0, 666);
    Tap("/MainCanvas/Pop/Frame/Get");
    for (int times : {1, 2}) {
        SCOPED_TRACE(times);
        // One level below the top leaves room for a single step, so the doubled round shows that
        // the level stops at maxLevel and does not run past it.
        P().curSkillLevel[4] = skill.maxLevel - 1;
        size_t cursor = engine::Audio::History().size();
        canvas->PopUi(1, 4);
        EXPECT_FALSE(Shown("/MainCanvas/Pop/Frame/Gift"));
        EXPECT_TRUE(Shown("/MainCanvas/Pop/Frame/Skill"));
        // The amount label is hidden for a skill reward and is not rewritten either, so it still
        // holds the earlier amount.
        EXPECT_EQ(TextAt("/MainCanvas/Pop/Frame/Gift/Num"), "666");
        if (times == 1) {
            Tap("/MainCanvas/Pop/Frame/Get");
        } else {
            Tap("/MainCanvas/Pop/Frame/Double");
            Answer("Pop");
        }
        EXPECT_EQ(P().curSkillLevel[4], skill.maxLevel);
        // A frame passes before the plays are counted; the cursor was taken before the pop-up
        // opened, so one reward sound is expected for the whole round.
        Headless::Step();
        EXPECT_EQ(Plays(cursor, "reward"), 1);
    }
}

// ---- free gold and shop

TEST_F(MainCanvasTest, FreeGoldPaysEveryWatchedVideoAndTheShopFollows) {
    SetGold(0);
    // The shop opens first, so its own money label is on screen and must follow payments made on
    // the page opened after it.
    canvas->OpenShop(true);
    canvas->OpenAddGold(true);
    Headless::StepSeconds(0.3);
    EXPECT_EQ(TextAt("/MainCanvas/GoldGet/Frame/GiftNum"), "100");
    Tap("/MainCanvas/GoldGet/Frame/Video");
    EXPECT_EQ(AdRequests("GetGold"), 1);
    Answer("GetGold");
    Answer("GetGold");
    Answer("Pop");  // the pop-up's, not this page's
    // Two GetGold answers bring 100 each, and the Pop answer adds nothing because no pop-up is on
    // offer.
    EXPECT_EQ(P().gold, 200);
    EXPECT_EQ(TextAt("/MainCanvas/ShopPage/Frame/Money/MoneyNum"), "200");
    EXPECT_EQ(TextAt("/MainCanvas/MainPage/Money/MoneyNum"), "200");
}

// ---- sign-in

TEST_F(MainCanvasTest, SigningSlotTwoPaysEightHundredOnceAndTheNextDayMovesOn) {
    // signDay counts from 0, so 2 is the third slot, and the two slots before it are already
    // marked as signed.
    P().signDay = 2;
    P().signState = {1, 1, 0, 0, 0, 0, 0};
    // The values are also passed to SetValue because Relaunch later drops this profile and reads
    // it again; fields changed in memory alone would not come back.
    P().SetValue("signDay", 2);
    P().SetValue("signState", P().signState);
    LoadMain();
    canvas->OpenSignin(true);
    EXPECT_TRUE(Shown("/MainCanvas/SigninPage/Frame/Get"));
    auto* page = canvas->uiSigninPage();
    page->Register();
    // Signing marks the slot and offers 800 through the pop-up; the gold itself arrives only when
    // the pop-up is taken below.
    EXPECT_EQ(canvas->uiPop()->reward(), 800);
    EXPECT_FALSE(Shown("/MainCanvas/SigninPage/Frame/Get"));
    EXPECT_TRUE(Shown("/MainCanvas/SigninPage/Frame/Geted"));
    EXPECT_FALSE(Shown("/MainCanvas/MainPage/Signin/RedPoint"));
    // The date is kept as month/day/year, taken from the test clock.
    EXPECT_EQ(P().signDate, "05/04/2026");
    Tap("/MainCanvas/Pop/Frame/Get");
    // A stale sign button: today's slot pays nothing again.
    page->Register();
    Headless::StepSeconds(0.5);
    EXPECT_FALSE(Open("/MainCanvas/Pop"));
    // 800 and not 1600: the second Register opened no new pop-up, so there was nothing more to
    // collect.
    EXPECT_EQ(P().gold, 800);

    Relaunch({2026, 5, 5, 9, 0, 0});
    EXPECT_EQ(P().signDay, 3);
    canvas->OpenSignin(true);
    // The marks are numbered from 1: slot index 2, signed yesterday, is Got3. Got4 is today's slot
    // and still open, which is also why the red dot is lit.
    EXPECT_TRUE(Shown("/MainCanvas/SigninPage/Frame/Register/Got3"));
    EXPECT_FALSE(Shown("/MainCanvas/SigninPage/Frame/Register/Got4"));
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Signin/RedPoint"));
}

TEST_F(MainCanvasTest, SigningTheLastSlotPays1888AndTheNextDayClearsTheMarks) {
    // 6 is the last of the seven slots, with the first six signed already.
    P().signDay = 6;
    P().signState = {1, 1, 1, 1, 1, 1, 0};
    P().SetValue("signDay", 6);
    P().SetValue("signState", P().signState);
    LoadMain();
    canvas->OpenSignin(true);
    canvas->uiSigninPage()->Register();
    EXPECT_EQ(canvas->uiPop()->reward(), 1888);
    Relaunch({2026, 5, 5, 9, 0, 0});
    // The day after the last slot, the index returns to 0 and a new round begins: no mark is left
    // and the sign button is offered again.
    EXPECT_EQ(P().signDay, 0);
    canvas->OpenSignin(true);
    for (int n = 1; n <= 7; ++n)
        EXPECT_FALSE(Shown("/MainCanvas/SigninPage/Frame/Register/Got" + std::to_string(n))) << n;
    EXPECT_TRUE(Shown("/MainCanvas/SigninPage/Frame/Get"));
}

// ---- lottery wheel

TEST_F(MainCanvasTest, FreeSpinIsConsumedOnceAndASecondPressDuringTheSpinDoesNothing) {
    canvas->OpenTurn(true);
    UiTurnPage* turn = canvas->uiTurnPage();
    size_t cursor = engine::Audio::History().size();
    const double start = engine::Time::time();
    turn->TurnGoReady();
    EXPECT_EQ(P().freeLotteryLeftTime, 0);
    // The counter is stored as an integer, so reading it as a string gives the default while
    // reading it as an int gives 0.
    EXPECT_EQ(engine::Preferences::GetString("freeLotteryLeftTime", ""), "");
    EXPECT_EQ(engine::Preferences::GetInt("freeLotteryLeftTime", -1), 0);
    // With the free spin gone, the button shows the video mark for the next one.
    EXPECT_TRUE(Find("/MainCanvas/TurnPage/Frame/Go/Ad")->activeSelf());
    EXPECT_FALSE(Shown("/MainCanvas/MainPage/Turn/RedPoint"));
    // The name of the animation state tells which sector was drawn, so an unchanged name means
    // that neither the second press nor the stray answer started another spin.
    const std::string spin = turn->turnAni->currentState();
    turn->TurnGoReady();
    Answer("Turn");  // not asked for
    EXPECT_EQ(turn->turnAni->currentState(), spin);
    // The first press used the free spin and the second was ignored, so no video may have been
    // requested.
    EXPECT_EQ(AdRequests("Turn"), 0);
    Headless::StepSeconds(0.25);
    EXPECT_EQ(Plays(cursor, "lotteryTurn"), 1);
    Headless::StepSeconds(5.0);
    // 5.25 seconds have passed here, short of the full 5.5, so the wheel is still locked although
    // it has already come to rest.
    EXPECT_FALSE(turn->canTurnGo());
    // The wheel rests on the drawn sector before the wait ends.
    const int sector = spin.back() - '0';
    // Whole turns are removed before comparing. Sectors lie 45 degrees apart and count from 1, so
    // sector 1 rests at 0 and sector 3 at 90 degrees.
    float rest = std::fmod(Find("/MainCanvas/TurnPage/Frame/Turn")->anim.rotation.z, 360.0f);
    EXPECT_NEAR(rest, 45.0f * static_cast<float>(sector - 1), 0.01f);
    Headless::StepUntil([&] { return turn->canTurnGo(); });
    EXPECT_NEAR(engine::Time::time() - start, 5.5, 0.05);
    // Sector numbers start at 1 and the reward list at 0. An entry of 0 stands for a skill, which
    // the pop-up shows as type 1.
    const int reward = UiTurnPage::lotteryReward[static_cast<size_t>(sector - 1)];
    EXPECT_TRUE(Shown("/MainCanvas/Pop"));
    EXPECT_EQ(canvas->uiPop()->type(), reward == 0 ? 1 : 0);
    if (reward != 0) {
        EXPECT_EQ(canvas->uiPop()->reward(), reward);
    }
    // Still 0 after the spin has ended: the counter was neither given back nor taken below zero.
    EXPECT_EQ(P().freeLotteryLeftTime, 0);
}

TEST_F(MainCanvasTest, WithoutAFreeSpinTheWheelWaitsForItsOwnVideoAnswerOnly) {
    // The wheel copies the number of free spins when it is created, so the 0 must be set before
    // the scene loads.
    P().freeLotteryLeftTime = 0;
    LoadMain();
    canvas->OpenTurn(true);
    UiTurnPage* turn = canvas->uiTurnPage();
    turn->TurnGoReady();
    EXPECT_EQ(AdRequests("Turn"), 1);
    EXPECT_TRUE(turn->canTurnGo()) << "no spin before the answer";
    // The free gold page's answer is not for the wheel; only Turn may release the spin that was
    // asked for.
    Answer("GetGold");
    EXPECT_TRUE(turn->canTurnGo());
    Answer("Turn");
    EXPECT_FALSE(turn->canTurnGo());
    const std::string spin = turn->turnAni->currentState();
    Headless::StepSeconds(1);
    Answer("Turn");  // repeated: no second, overlapping spin
    EXPECT_EQ(turn->turnAni->currentState(), spin);
    // Below 1 means the clip is still in its first run, so the repeated answer did not restart or
    // overlap it.
    EXPECT_LT(turn->turnAni->normalizedTime(), 1.0f);
    // Together with the second stepped above this makes 5.6 seconds, just past the 5.5 that a spin
    // lasts.
    Headless::StepSeconds(4.6);
    EXPECT_TRUE(turn->canTurnGo());
    Answer("Turn");  // late, after the spin: still not asked for
    EXPECT_TRUE(turn->canTurnGo());
    EXPECT_EQ(P().freeLotteryLeftTime, 0);
}

TEST_F(MainCanvasTest, WheelSectorsPayAsListedAndSkillsComeFromZeroToSix) {
    canvas->OpenTurn(true);
    UiTurnPage* turn = canvas->uiTurnPage();
    // Eight entries let the sector number 1 to 7 be used as the index directly; entry 0 stays at
    // zero.
    std::vector<int> seen(8, 0);
    for (int spin = 0; spin < 60; ++spin) {
        P().freeLotteryLeftTime = 0;
        turn->TurnGoReady();
        // Sent in every round: it starts a spin that waits for the video and has no effect on one
        // already running.
        Answer("Turn");
        const int sector = turn->turnAni->currentState().back() - '0';
        ASSERT_GE(sector, 1);
        ASSERT_LE(sector, 7);
        ++seen[static_cast<size_t>(sector)];
        Headless::StepUntil([&] { return turn->canTurnGo(); });
        UiPop* pop = canvas->uiPop();
        // Sector 4 gives a skill, and its reward is a skill index from 0 to 6; the other sectors
        // offer the gold amount from the list.
        if (sector == 4) {
            EXPECT_EQ(pop->type(), 1);
            EXPECT_GE(pop->reward(), 0);
            EXPECT_LE(pop->reward(), 6);
        } else {
            EXPECT_EQ(pop->type(), 0);
            EXPECT_EQ(pop->reward(), UiTurnPage::lotteryReward[static_cast<size_t>(sector - 1)]);
        }
        // The reward is taken before the next round, so each spin is checked against a pop-up
        // opened for it.
        Tap("/MainCanvas/Pop/Frame/Get");
    }
    // The seed is fixed, so whether 60 spins reach all seven sectors does not change from one run
    // to the next.
    for (int s = 1; s <= 7; ++s) EXPECT_GT(seen[static_cast<size_t>(s)], 0) << s;
}

// ---- tasks

TEST_F(MainCanvasTest, TaskAtItsTargetPaysOnceAndTurnsTheRedDotOff) {
    // The first of today's tasks is put exactly at its target: dayTaskIndexList gives its row in
    // the task table, and value[0] is the target. The other two tasks stay at 0.
    P().dayTaskFinishList = {DataManager::Instance()
                                 .dayTaskDataList[static_cast<size_t>(P().dayTaskIndexList[0])]
                                 .value[0],
                             0, 0};
    P().SetValue("dayTaskFinishList", P().dayTaskFinishList);
    LoadMain();
    EXPECT_TRUE(Shown("/MainCanvas/MainPage/Task/RedPoint"));
    canvas->OpenTask(true);
    Headless::StepSeconds(0.3);
    const std::string row = "/MainCanvas/TaskPage/Frame/TaskList/Content/0";
    EXPECT_TRUE(Shown(row + "/Get"));
    // Gold is zeroed after the load, so the total below is the task payment alone.
    SetGold(0);
    auto* cell = Find(row)->GetComponent<UiTaskCell>();
    size_t cursor = engine::Audio::History().size();
    Tap(row + "/Get");
    // The Get button is gone after the first tap, so the handler is called directly to show that a
    // received task does not pay a second 100.
    cell->OnClickGetBtn();  // a stale row
    EXPECT_EQ(P().gold, 100);
    Headless::Step();
    EXPECT_EQ(Plays(cursor, "reward"), 1);
    EXPECT_TRUE(Shown(row + "/Got"));
    EXPECT_FALSE(Shown(row + "/Get"));
    EXPECT_FALSE(Shown("/MainCanvas/MainPage/Task/RedPoint"));
    // A row short of its target pays nothing either.
    Find("/MainCanvas/TaskPage/Frame/TaskList/Content/1")
        ->GetComponent<UiTaskCell>()
        ->OnClickGetBtn();
    EXPECT_EQ(P().gold, 100);
}

TEST_F(MainCanvasTest, StagedAchievementMovesOnAndStaysReceivedAtItsLastStage) {
    // Two stages, and a progress of 60 that is past both 10 and 50, so one stage can be taken
    // straight after the other.
    DataManager::Instance().achieveTaskDataList[0].value = {10, 50};
    P().achieveTaskFinishList[0] = 60;
    LoadMain();
    canvas->OpenTask(true);
    canvas->uiTaskPage()->OpenAchievemen();
    Headless::StepSeconds(0.3);  // the list lays out its rows
    const std::string row = "/MainCanvas/TaskPage/Frame/TaskList/Content/0";
    EXPECT_EQ(TextAt(row + "/taskProgress"), "60/10");
    SetGold(0);
    Tap(row + "/Get");
    // Taking the first stage moves the index on and redraws the row against the next target; 60
    // covers 50 as well, so Get stays visible.
    EXPECT_EQ(P().achieveTaskStageList[0], 1);
    EXPECT_EQ(TextAt(row + "/taskProgress"), "60/50");
    EXPECT_TRUE(Shown(row + "/Get"));
    Tap(row + "/Get");
    // At the last stage the index stays at 1 and the received flag is set, so the index never
    // leaves the two stage values.
    EXPECT_EQ(P().achieveTaskStageList[0], 1);
    EXPECT_EQ(P().achieveTaskReceiveList[0], 1);
    EXPECT_TRUE(Shown(row + "/Got"));
    Tap(row + "/Got");
    // Two stages at 100 each; the tap on the received mark added nothing.
    EXPECT_EQ(P().gold, 200);
    // Both lists redraw after switching tabs.
    canvas->uiTaskPage()->OpenDaily();
    EXPECT_EQ(canvas->uiTaskPage()->cellList.size(), 3u);
    canvas->uiTaskPage()->OpenAchievemen();
    EXPECT_EQ(canvas->uiTaskPage()->cellList.size(),
              DataManager::Instance().achieveTaskDataList.size());
}

// ---- skill book

TEST_F(MainCanvasTest, SkillLevelIsBoughtOnceWith250GoldAndTheSecondClickIsIgnored) {
    SetGold(250);
    P().curSkillLevel[0] = 2;
    canvas->OpenSkillBook(true);
    Headless::StepSeconds(0.3);
    const std::string row = "/MainCanvas/SkillBookPage/Frame/Skills/Content/0";
    auto* cost = Find(row + "/LvUp/PayNum")->GetComponent<engine::Text>();
    EXPECT_EQ(cost->text, "200");
    // Red does not mean too little gold, since 250 covers the price of 200. The row at full level
    // in the next test shows white.
    EXPECT_EQ(cost->color, (engine::Color{1, 0, 0, 1}));
    size_t cursor = engine::Audio::History().size();
    Tap(row + "/LvUp");
    // The price is the current level times 100: level 2 costs 200 and leaves 50 of the 250, and
    // the next price becomes 300.
    EXPECT_EQ(P().gold, 50);
    EXPECT_EQ(P().curSkillLevel[0], 3);
    EXPECT_EQ(TextAt(row + "/FrameLv/LvText"), "3");
    EXPECT_EQ(cost->text, "300");
    Headless::Step();
    EXPECT_EQ(Plays(cursor, "advanceSuccess"), 1);
    // 50 gold does not reach the new price of 300, so gold and level must both stay as they are.
    Tap(row + "/LvUp");
    EXPECT_EQ(P().gold, 50);
    EXPECT_EQ(P().curSkillLevel[0], 3);
}

TEST_F(MainCanvasTest, SkillAtFullLevelShowsWhitePriceAndMarkerAndCannotBeBought) {
    const SkillData& skill = DataManager::Instance().skillDataList[3];
    P().curSkillLevel[3] = skill.maxLevel;
    // Far more gold than any price here, so only the full level can be what stops the purchase.
    SetGold(100000);
    canvas->OpenSkillBook(true);
    Headless::StepSeconds(0.3);
    const std::string row = "/MainCanvas/SkillBookPage/Frame/Skills/Content/3";
    EXPECT_TRUE(Shown(row + "/LvMax"));
    auto* cost = Find(row + "/LvUp/PayNum")->GetComponent<engine::Text>();
    EXPECT_EQ(cost->text, std::to_string(skill.maxLevel * 100));
    EXPECT_EQ(cost->color, (engine::Color{1, 1, 1, 1}));
    Tap(row + "/LvUp");
    EXPECT_EQ(P().gold, 100000);
}

TEST_F(MainCanvasTest, SkillBookRefreshesWhileClosedAndDropsSurplusRows) {
    // Never opened: a raised level still builds and fills the rows.
    UiSkillCell::UpgradeSkillLevel(DataManager::Instance().skillDataList[1], 2);
    UiSkillBookPage* book = canvas->uiSkillBookPage();
    // One row per skill in the table, built although the page was never opened.
    ASSERT_EQ(book->cellList.size(), 8u);
    EXPECT_EQ(book->cellList[1]
                  ->gameObject()
                  .FindOrNull("FrameLv/LvText")
                  ->GetComponent<engine::Text>()
                  ->text,
              "3");
    // The table shrinks under existing rows, so the refresh has to remove three of the eight.
    DataManager::Instance().skillDataList.resize(5);
    book->RefreshUI();
    // A frame passes before counting, so the surplus rows must have left the content's children as
    // well as the cell list.
    Headless::Step();
    EXPECT_EQ(book->cellList.size(), 5u);
    EXPECT_EQ(book->content->children().size(), 5u);
}

// ---- rank list

TEST_F(MainCanvasTest, RankListShows101RowsOnEveryOpeningWithThePlayerAsMe) {
    canvas->OpenRank(true);
    UiRankPage* rank = canvas->uiRankPage();
    ASSERT_EQ(rank->cellList.size(), 101u);
    std::vector<std::string> first;
    for (auto& c : rank->cellList) first.push_back(c->scoreText->text);
    std::vector<GameObject*> rows;
    // The addresses of the row objects are kept to show that the second opening fills the same
    // rows again and builds no new ones.
    for (auto& c : rank->cellList) rows.push_back(&c->gameObject());
    canvas->OpenRank(false);
    canvas->OpenRank(true);
    ASSERT_EQ(rank->cellList.size(), 101u);
    // The children are counted beside the cell list, because rows left behind would show only
    // here.
    EXPECT_EQ(rank->content->children().size(), 101u);
    std::vector<std::string> second;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(&rank->cellList[i]->gameObject(), rows[i]) << "rows are reused";
        second.push_back(rank->cellList[i]->scoreText->text);
    }
    EXPECT_NE(first, second) << "fresh invented scores";
    int me = 0;
    for (size_t i = 0; i < rank->cellList.size(); ++i) {
        UiRankCell* cell = rank->cellList[i].Get();
        EXPECT_EQ(cell->rankText->text, std::to_string(i + 1));
        EXPECT_EQ(cell->medal->gameObject().activeSelf(), i < 3);
        // The player's row uses sprite 4 at whatever rank it lands. The other rows use 0 to 2 for
        // the first three ranks and 3 from the fourth on.
        if (cell->nameText->text == "我") {
            ++me;
            EXPECT_EQ(cell->bg->sprite, cell->bgSprites[4]);
        } else {
            EXPECT_EQ(cell->bg->sprite, cell->bgSprites[i < 3 ? i : 3]);
        }
        if (i > 0) {
            // Scores are compared as numbers, since as text 99 would sort above 100. Equal
            // neighbours are allowed.
            EXPECT_GE(std::stoi(rank->cellList[i - 1]->scoreText->text),
                      std::stoi(cell->scoreText->text));
        }
    }
    EXPECT_EQ(me, 1);
}

TEST_F(MainCanvasTest, RankSortCannotOverflowOnExtremeScores) {
    // A comparison by subtraction would overflow on these values, for example INT_MAX minus -5,
    // and could turn the order around.
    std::vector<Game::PlayerData> entries = {
        {"a", INT_MIN}, {"b", INT_MAX}, {"c", 0}, {"d", -5}, {"e", INT_MAX - 1}};
    UiRankPage::SortByScore(entries);
    std::vector<std::string> order;
    for (auto& e : entries) order.push_back(e.name);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "e", "c", "d", "a"}));
}

// ---- frame-rate label

TEST_F(MainCanvasTest, FpsLabelChangesAtMostOncePerIntervalAndNotExactlyAtItsEnd) {
    GameObject& root = engine::SceneManager::Active().CreateObject("FpsTest");
    auto* text = root.AddComponent<engine::Text>("x");
    // Set to 30 first, so that the 60 read below can only come from adding the component.
    engine::Time::targetFrameRate = 30;
    auto* fps = root.AddComponent<ShowFps>();
    EXPECT_EQ(engine::Time::targetFrameRate, 60);
    fps->updateInterval = 0.5f;
    engine::App::Step(0.125f, 0.125);  // the first Update counts from here
    EXPECT_EQ(text->text, "x");
    // Frames of 0.125 s are exact in binary, so four of them make exactly 0.5 s. The label must
    // not change yet, because the interval has to be exceeded.
    engine::App::Step(0.125f, 0.125);
    engine::App::Step(0.125f, 0.125);
    engine::App::Step(0.125f, 0.125);
    EXPECT_EQ(text->text, "x") << "exactly at the end of the interval";
    engine::App::Step(0.125f, 0.125);
    // The fifth frame brings the total to 0.625 s, and 5 frames in 0.625 s make 8 per second.
    EXPECT_EQ(text->text, "8");
    // This slower frame would lower the rate, but only 0.25 s of the new interval have passed, so
    // the label keeps its value.
    engine::App::Step(0.25f, 0.25);
    EXPECT_EQ(text->text, "8");
}

TEST_F(MainCanvasTest, FpsLabelIsInBothScenesOnlyWhenTheSettingAsks) {
    EXPECT_EQ(Find("/MainCanvas/Fps"), nullptr);
    Settings::Instance().showFps = true;
    // The label is created along with the screen, so the setting takes effect only when a scene is
    // loaded after the change.
    LoadMain();
    EXPECT_NE(Find("/MainCanvas/Fps")->GetComponent<ShowFps>(), nullptr);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
    Headless::Step();
    EXPECT_NE(Find("/BattleCanvas/Fps"), nullptr);
}
