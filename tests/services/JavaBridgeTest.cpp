// The host bridge and the desktop host: calls are recorded and passed on,
// host answers become "JavaCallBack", the video overlay mutes, counts down,
// can be skipped, and the notice shows for about two seconds.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "services/DesktopHost.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"
#include "services/Settings.h"
#include "services/SoundManager.h"
#include "tests/ScreenProbe.h"

namespace {

using engine::GameObject;
using engine::Headless;
using Game::DesktopHost;
using Game::HostCall;
using Game::JavaBridge;

using screenprobe::RecordingHost;

// Collects the texts raised on "JavaCallBack".
struct Heard {
    // Kept in the order they were raised, so comparing the whole vector checks the order and the
    // number of answers as well as their text.
    std::vector<std::string> texts;
    void On(const std::string& t) { texts.push_back(t); }
};

// A bridge gets its host when it is created, so a test has to set its factory or change its
// settings before the first JavaBridge::Instance().
class JavaBridgeTest : public ::testing::Test {
protected:
    Heard heard;

    void SetUp() override {
        engine::App::Reset();
        EventManager::Clear();
        JavaBridge::SetHostFactory(nullptr);
        // The record is static and outlives a single test. Several tests compare all of it or its
        // size, so calls left by an earlier test would make them fail.
        JavaBridge::callHistory.clear();
        engine::Audio::History().clear();
        engine::SceneManager::Register("T/HostA", [](engine::Scene& s) { s.CreateObject("InA"); });
        engine::SceneManager::Register("T/HostB", [](engine::Scene& s) { s.CreateObject("InB"); });
        engine::SceneManager::LoadSceneNow("T/HostA");
        // Has to follow EventManager::Clear() above, which would otherwise drop this listener
        // again.
        EventManager::AddListener(JavaBridge::JavaCallBack, CallBack(&heard, &Heard::On));
    }
    void TearDown() override {
        engine::App::Reset();
        // A test's factory may hold a reference to one of its locals, as the recording test does
        // with `host`. Dropping it here keeps a later test from running it after that local is
        // gone.
        JavaBridge::SetHostFactory(nullptr);
        EventManager::Clear();
    }

    // A bridge whose desktop host has the given options (a three-second video).
    static JavaBridge& DesktopBridge(bool overlay) {
        // The factory stays set after this function has returned, so `overlay` is captured by
        // copy.
        JavaBridge::SetHostFactory([overlay](JavaBridge::Answer answer) {
            DesktopHost::Options o;
            o.videoAdOverlay = overlay;
            o.videoSeconds = 3;
            return std::make_unique<DesktopHost>(std::move(answer), o);
        });
        // Asked for after the factory is set, since this call may create the bridge and with it
        // the host.
        return JavaBridge::Instance();
    }
    static GameObject* Find(const std::string& path) { return GameObject::FindGlobalOrNull(path); }
    // A missing object and one hidden through its parent both count as not shown. Where the
    // difference matters, the tests compare Find with nullptr instead.
    static bool Shown(const std::string& path) {
        GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
};

}  // namespace

TEST_F(JavaBridgeTest, CallsAreRecordedAndPassedToTheHost) {
    RecordingHost* host = nullptr;
    JavaBridge::SetHostFactory([&host](JavaBridge::Answer a) {
        auto h = std::make_unique<RecordingHost>(std::move(a));
        // The pointer is taken before the unique_ptr is handed over. The host belongs to the
        // bridge's side from then on, and the test merely looks at it.
        host = h.get();
        return h;
    });
    JavaBridge& bridge = JavaBridge::Instance();
    // Without a host the next checks would go through a null pointer, hence ASSERT. It also shows
    // that Instance() has already run the factory.
    ASSERT_NE(host, nullptr);
    bridge.Call("ShowVideoAd", {"WinDouble"});
    bridge.Call("LoadBannerAd");
    bridge.Call("ShowToast", {"身份信息有误，请重新输入"});
    const std::vector<HostCall> expected = {{"ShowVideoAd", {"WinDouble"}},
                                            {"LoadBannerAd", {}},
                                            {"ShowToast", {"身份信息有误，请重新输入"}}};
    EXPECT_EQ(host->calls, expected);
    EXPECT_EQ(JavaBridge::callHistory, expected);
    // The text is the name and its arguments parted by a space; a call without arguments has no
    // trailing space, as the next line checks.
    EXPECT_EQ(JavaBridge::callHistory[0].ToText(), "ShowVideoAd WinDouble");
    EXPECT_EQ(JavaBridge::callHistory[1].ToText(), "LoadBannerAd");
    EXPECT_TRUE(heard.texts.empty()) << "the recording host never answers by itself";

    // The host's answer: its first text becomes the event.
    host->answer({"SkillTry", "ignored"});
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"SkillTry"}));
}

TEST_F(JavaBridgeTest, CallBackWithoutTextIsDroppedWithALogLine) {
    JavaBridge& bridge = DesktopBridge(false);
    // Taking Count() before the action marks where the log stood, so ContainsSince looks at just
    // the lines the action itself wrote.
    size_t cursor = engine::Log::Count();
    bridge.OnCallBack({});
    EXPECT_TRUE(heard.texts.empty());
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "JavaBridge"));
    // An empty list has no first text to raise, but a list holding an empty text has one, and that
    // is raised as it stands. So the check is on the list's size, not on the text.
    bridge.OnCallBack({""});
    EXPECT_EQ(heard.texts, (std::vector<std::string>{""}));
}

TEST_F(JavaBridgeTest, FirstBridgeIsInstanceSurvivesScenesAndALaterOneStays) {
    JavaBridge& first = JavaBridge::Instance();
    EXPECT_EQ(first.gameObject().scene(), &engine::SceneManager::Persistent());
    engine::SceneManager::Register("T/HostOwner", [](engine::Scene& s) {
        s.CreateObject("Bridge").AddComponent<JavaBridge>();
    });
    engine::SceneManager::LoadSceneNow("T/HostOwner");
    JavaBridge* second = GameObject::FindGlobalOrNull("/Bridge")->GetComponent<JavaBridge>();
    // The Ref can still be asked whether the bridge lives after its scene has gone; the raw
    // pointer alone could not tell.
    engine::Ref<JavaBridge> secondRef(second);
    engine::SceneManager::LoadSceneAsync("T/HostB");
    // The asynchronous load takes effect while frames run, so the checks wait for them. A plain
    // object of T/HostOwner would go with its scene here, and the second bridge must not.
    Headless::Step(2);
    EXPECT_TRUE(secondRef);
    EXPECT_EQ(&JavaBridge::Instance(), &first);
    // Calls through either bridge land in the one record.
    first.Call("initUM");
    second->Call("ShowBannerAd");
    // One call was made through each bridge, and both are counted because the record belongs to
    // the class and not to an object.
    EXPECT_EQ(JavaBridge::callHistory.size(), 2u);
}

TEST_F(JavaBridgeTest, DesktopHostRewardsAtOnceAndOnlyLogsTheRest) {
    JavaBridge& bridge = DesktopBridge(false);
    size_t cursor = engine::Log::Count();
    for (const char* id : {"WinDouble", "SkillTry", "GetGold", "Pop", "Turn"})
        bridge.Call("ShowVideoAd", {id});
    // No frame is stepped between the calls and this check, so each reward must be raised inside
    // its own Call, and in the order of the calls.
    EXPECT_EQ(heard.texts,
              (std::vector<std::string>{"WinDouble", "SkillTry", "GetGold", "Pop", "Turn"}));
    heard.texts.clear();
    bridge.Call("LoadBannerAd");
    bridge.Call("ShowBannerAd");
    bridge.Call("initUM");
    bridge.Call("ShowToast", {"网络错误，请检查网络环境"});
    bridge.Call("ShowVideoAd");  // no identifier: nothing to reward
    EXPECT_TRUE(heard.texts.empty());
    for (const char* f : {"LoadBannerAd", "ShowBannerAd", "initUM"})
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, f));
    // With the overlay off its objects are not even created, which is why this asks Find and not
    // Shown.
    EXPECT_EQ(Find(DesktopHost::kVideoRoot), nullptr);
}

TEST_F(JavaBridgeTest, SettingsChooseTheOverlay) {
    Settings& settings = Settings::Instance();
    const bool saved = settings.videoAdOverlay;
    settings.videoAdOverlay = true;
    // No factory is set in this test, so the bridge builds its default host, and that one takes
    // its options from Settings.
    JavaBridge& bridge = JavaBridge::Instance();
    // The option matters just until the bridge exists. Restoring it at once keeps the shared
    // Settings object unchanged for other tests, even when a later check fails.
    settings.videoAdOverlay = saved;
    bridge.Call("ShowVideoAd", {"Pop"});
    EXPECT_TRUE(Shown(DesktopHost::kVideoRoot));
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen"}));
}

// A player who sets nothing watches a five-second video to earn its reward.
TEST_F(JavaBridgeTest, ThePlayersDefaultIsAFiveSecondOverlay) {
    Settings& settings = Settings::Instance();
    const Settings saved = settings;
    // Puts the built-in defaults in place, whatever values the process had loaded or changed
    // before.
    settings = Settings{};
    JavaBridge& bridge = JavaBridge::Instance();
    settings = saved;
    bridge.Call("ShowVideoAd", {"GetGold"});
    // An ASSERT, because the next line goes through the object Find returns.
    ASSERT_TRUE(Shown("/HostVideoAd/Panel/Countdown"));
    EXPECT_EQ(Find("/HostVideoAd/Panel/Countdown")->GetComponent<engine::Text>()->text, "5 秒");
    // 4.9 and then 0.2 seconds bracket the five-second mark: nothing new at 4.9, everything at
    // 5.1.
    Headless::StepSeconds(4.9);
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen"}));
    Headless::StepSeconds(0.2);
    // The sound comes back before the reward is announced, so whatever the reward plays is not
    // muted.
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen", "muteClose", "GetGold"}));
}

TEST_F(JavaBridgeTest, OverlayMutesCountsDownAndRewardsAfterThreeSeconds) {
    Game::SoundManager& sound = Game::SoundManager::Instance();
    // Gives the mute a playing source to act on; the checks below follow this one source through
    // the video.
    sound.PlayMusic("bgm");
    JavaBridge& bridge = DesktopBridge(true);
    const double t0 = engine::Time::time();
    bridge.Call("ShowVideoAd", {"WinDouble"});
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen"}));
    EXPECT_TRUE(sound.SourceOf("bgm")->mute());
    // Muting silences the music without stopping it, so the source still counts as playing.
    EXPECT_TRUE(sound.SourceOf("bgm")->isPlaying());
    ASSERT_TRUE(Shown("/HostVideoAd/Panel/Label"));
    EXPECT_EQ(Find("/HostVideoAd/Panel/Label")->GetComponent<engine::Text>()->text, "广告播放中…");
    EXPECT_EQ(Find("/HostVideoAd/Panel/SkipButton/Label")->GetComponent<engine::Text>()->text,
              "跳过");
    // This pointer is used again after the scene change and for the second video, so the overlay
    // has to be kept and reused and not rebuilt.
    auto* countdown = Find("/HostVideoAd/Panel/Countdown")->GetComponent<engine::Text>();
    EXPECT_EQ(countdown->text, "3 秒");
    // The overlay takes the taps meant for the screen below.
    EXPECT_EQ(engine::EventSystem::HitTest({360, 900}), Find("/HostVideoAd/Panel"));

    Headless::StepSeconds(1.5);
    // The countdown rounds up: 3 - 1.5 leaves 1.5 seconds, shown as 2. It therefore never shows
    // zero while time is left.
    EXPECT_EQ(countdown->text, "2 秒");
    // A scene change during the video does not cut it short.
    engine::SceneManager::LoadSceneAsync("T/HostB");
    // Waits for a moment counted from t0 and not for a further duration, so rounding in the
    // earlier steps does not add up. It stops 0.05 seconds before the end.
    Headless::StepUntil([&] { return engine::Time::time() >= t0 + 2.95; });
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen"}));
    // Ends on the frame in which a second text arrives. Finding three texts below then shows that
    // "muteClose" and the reward come in the same frame.
    Headless::StepUntil([&] { return heard.texts.size() > 1; }, 10);
    // The end can be noticed only when a frame runs, so it may be late by one frame; the 1e-6
    // allows for floating-point rounding.
    EXPECT_NEAR(engine::Time::time(), t0 + 3, Headless::kDt + 1e-6);
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen", "muteClose", "WinDouble"}));
    EXPECT_FALSE(Shown(DesktopHost::kVideoRoot));
    EXPECT_FALSE(sound.SourceOf("bgm")->mute());
    Headless::StepSeconds(3);
    // Three more seconds pass without another text: a finished video rewards once.
    EXPECT_EQ(heard.texts.size(), 3u);

    // The next video uses the overlay again, from a full countdown.
    bridge.Call("ShowVideoAd", {"Turn"});
    EXPECT_TRUE(Shown(DesktopHost::kVideoRoot));
    EXPECT_EQ(countdown->text, "3 秒");
}

TEST_F(JavaBridgeTest, SkippedVideoUnmutesButGivesNoReward) {
    JavaBridge& bridge = DesktopBridge(true);
    bridge.Call("ShowVideoAd", {"GetGold"});
    Headless::StepSeconds(1);
    // One second in, two are left. The tap must end the video within the tap itself, since no
    // further frames are stepped before the checks.
    Headless::Tap(*Find("/HostVideoAd/Panel/SkipButton"));
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen", "muteClose"}));
    EXPECT_FALSE(Shown(DesktopHost::kVideoRoot));
    // Four seconds are well past the two that were left, so a countdown that went on behind the
    // hidden overlay would show up as a late reward.
    Headless::StepSeconds(4);
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen", "muteClose"}));
}

TEST_F(JavaBridgeTest, SecondVideoWhileOneRunsIsIgnored) {
    JavaBridge& bridge = DesktopBridge(true);
    bridge.Call("ShowVideoAd", {"Pop"});
    Headless::StepSeconds(1);
    bridge.Call("ShowVideoAd", {"Turn"});
    // 1 + 2.5 is 3.5 seconds after the first call. "Pop" is due at 3; had "Turn" restarted the
    // countdown, it would end at 4 and no reward would be here yet. Had it been queued, a second
    // "muteOpen" would follow.
    Headless::StepSeconds(2.5);
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen", "muteClose", "Pop"}));
    EXPECT_EQ(JavaBridge::callHistory.size(), 2u) << "the game's call is still on record";
}

TEST_F(JavaBridgeTest, FailingListenerDoesNotCostTheReward) {
    struct Thrower {
        void On(const std::string& t) {
            // Throws on this one text, so "muteOpen" and the reward still pass through to the
            // listener behind it.
            if (t == "muteClose") throw std::runtime_error("listener failed");
        }
    } thrower;
    // Registered first, so it ends the "muteClose" broadcast before `heard`.
    EventManager::Clear();
    EventManager::AddListener(JavaBridge::JavaCallBack, CallBack(&thrower, &Thrower::On));
    EventManager::AddListener(JavaBridge::JavaCallBack, CallBack(&heard, &Heard::On));
    JavaBridge& bridge = DesktopBridge(true);
    bridge.Call("ShowVideoAd", {"SkillTry"});
    // Taken after the call, so the log check covers the end of the video and not its start.
    size_t cursor = engine::Log::Count();
    Headless::StepSeconds(3.1);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "listener failed"));
    // "muteClose" is absent because the broadcast was cut off by the exception. The reward is a
    // broadcast of its own and must still be raised, so the host cannot let the first failure end
    // its work.
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"muteOpen", "SkillTry"}));
}

TEST_F(JavaBridgeTest, ToastShowsForAboutTwoSecondsAndANewOneReplacesIt) {
    JavaBridge& bridge = DesktopBridge(false);
    bridge.Call("ShowToast", {"网络错误，请检查网络环境"});
    ASSERT_TRUE(Shown("/HostToast/Panel/Text"));
    // The label is kept to show later that the second notice writes into the same object.
    auto* text = Find("/HostToast/Panel/Text")->GetComponent<engine::Text>();
    EXPECT_EQ(text->text, "网络错误，请检查网络环境");
    // A notice does not catch taps.
    EXPECT_EQ(engine::EventSystem::HitTest(Find("/HostToast/Panel")->ReferenceRect().Center()),
              nullptr);
    // 1.9 and then 0.2 seconds bracket the two-second mark, at 1.9 and 2.1.
    Headless::StepSeconds(1.9);
    EXPECT_TRUE(Shown("/HostToast/Panel"));
    Headless::StepSeconds(0.2);
    EXPECT_FALSE(Shown("/HostToast/Panel"));

    bridge.Call("ShowToast", {"网络错误，请检查网络环境"});
    // Leaves the first notice half a second. If the second kept that old deadline, it would be
    // gone long before the check 1.9 seconds later.
    Headless::StepSeconds(1.5);
    bridge.Call("ShowToast", {"身份信息有误，请重新输入"});
    EXPECT_EQ(text->text, "身份信息有误，请重新输入");
    // The newer notice gets its full time; one label only.
    Headless::StepSeconds(1.9);
    EXPECT_TRUE(Shown("/HostToast/Panel"));
    Headless::StepSeconds(0.2);
    EXPECT_FALSE(Shown("/HostToast/Panel"));
    int roots = 0;
    // The comparison adds 0 or 1. The notice is looked for among the persistent roots, so it does
    // not go away with a scene.
    for (auto& r : engine::SceneManager::Persistent().roots()) roots += r->name() == "HostToast";
    EXPECT_EQ(roots, 1);
}

// Hundreds of matches make tens of thousands of calls; the record keeps the
// latest ones and still counts them all, so cursors stay right.
TEST_F(JavaBridgeTest, CallHistoryKeepsTheLatestCallsOnly) {
    JavaBridge::SetHostFactory(
        [](JavaBridge::Answer a) { return std::make_unique<RecordingHost>(std::move(a)); });
    JavaBridge& bridge = JavaBridge::Instance();
    // Goes past the limit several times and ends off a multiple of it, so trimming is checked in
    // the middle of a round too.
    const size_t calls = JavaBridge::kCallsKept * 3 + 7;
    for (size_t i = 0; i < calls; ++i) bridge.Call("ShowToast", {std::to_string(i)});
    EXPECT_EQ(JavaBridge::callHistory.size(), JavaBridge::kCallsKept);
    EXPECT_EQ(JavaBridge::callHistory.total(), calls);
    EXPECT_EQ(JavaBridge::callHistory.back().ToText(), "ShowToast " + std::to_string(calls - 1));
    // Index 0 is the oldest call still kept, not the first ever made. With a limit of 100, for
    // example, 307 calls numbered 0 to 306 would leave 207 to 306.
    EXPECT_EQ(JavaBridge::callHistory[0].ToText(),
              "ShowToast " + std::to_string(calls - JavaBridge::kCallsKept));
    // The cursor counts all calls ever made, not places in the kept part, so it stays valid while
    // old calls are dropped.
    auto recent = JavaBridge::callHistory.Since(calls - 2);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].ToText(), "ShowToast " + std::to_string(calls - 2));
    EXPECT_EQ(JavaBridge::callHistory.Since(0).size(), JavaBridge::kCallsKept)
        << "a cursor older than the record gives what is kept";
}
