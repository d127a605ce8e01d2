// The sound player: music and its switch, delayed effects across scenes,
// mute by host callback, button clicks, and the clips the build makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "services/ButtonSoundPlay.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"
#include "services/SoundManager.h"

namespace {

using engine::Audio;
using engine::AudioClip;
using engine::AudioLogEntry;
using engine::GameObject;
using engine::Headless;
using Game::SoundManager;

// A device that keeps voices alive for the clip's length in game time, like
// the silent one, and also tells how many voices of a clip sound at once and
// whether they are heard.
class ProbeDevice : public engine::AudioDevice {
public:
    // The start is game time, so a voice ages only as the test steps the clock.
    struct Voice {
        std::string clip;
        double start, length;
        bool loop, mute, stopped = false;
    };
    // The index is the voice handle given to Audio. Entries are never erased, so handles stay
    // valid and a test can still inspect a stopped voice.
    std::vector<Voice> voices;

    int Play(const AudioClip& clip, bool loop, bool mute, float) override {
        // A clip without a known length counts as one second long, otherwise it would be over the
        // moment it started.
        voices.push_back(
            {clip.name, engine::Time::time(), clip.length > 0 ? clip.length : 1.0, loop, mute});
        return static_cast<int>(voices.size() - 1);
    }
    void Stop(int v) override { voices.at(v).stopped = true; }
    void SetMute(int v, bool mute, float) override { voices.at(v).mute = mute; }
    // A looping voice ends only by Stop. A one-shot started at 2.0 with length 0.8 plays until
    // just before 2.8.
    bool IsPlaying(int v) const override {
        const Voice& x = voices.at(v);
        return !x.stopped && (x.loop || engine::Time::time() < x.start + x.length);
    }
    // Muted voices count too, so the mute test can tell silencing from stopping.
    int Sounding(const std::string& clip) const {
        int n = 0;
        for (size_t i = 0; i < voices.size(); ++i)
            if (voices[i].clip == clip && IsPlaying(static_cast<int>(i))) ++n;
        return n;
    }
};

class SoundManagerTest : public ::testing::Test {
protected:
    // Not owned: Audio holds the device from SetUp on, and the pointer is good only until TearDown
    // installs another.
    ProbeDevice* device = nullptr;

    void SetUp() override {
        engine::App::Reset();
        EventManager::Clear();
        auto d = std::make_unique<ProbeDevice>();
        // Taken before the move below, which leaves d empty.
        device = d.get();
        Audio::SetDevice(std::move(d));
        // The history is shared by all tests, and several of them expect it to be empty or index
        // it from zero.
        Audio::History().clear();
        engine::SceneManager::Register("T/SoundA", [](engine::Scene& s) { s.CreateObject("InA"); });
        engine::SceneManager::Register("T/SoundB", [](engine::Scene& s) { s.CreateObject("InB"); });
        // Every test starts in SoundA, so loading SoundB later is a real scene change.
        engine::SceneManager::LoadSceneNow("T/SoundA");
    }
    void TearDown() override {
        engine::App::Reset();
        // Replaces the probe, so device must not be used after this line.
        Audio::SetDevice(std::make_unique<engine::SilentAudioDevice>());
        EventManager::Clear();
    }

    // A sound player with clips of known length (seconds), made the way a
    // scene sets one up: clips assigned before it is created.
    static SoundManager& MakePlayer(const std::vector<std::pair<std::string, float>>& clips,
                                    const std::string& name = "Sound") {
        GameObject& obj = engine::SceneManager::Persistent().CreateObject(name);
        // Held inactive so that the player sets itself up at SetActive(true), when its clip list
        // is already filled.
        obj.SetActive(false);
        auto* sound = obj.AddComponent<SoundManager>();
        // The file name stays empty, since the probe works from the clip's name and length alone.
        for (auto& [clip, length] : clips) sound->audioClips.push_back({clip, "", length});
        obj.SetActive(true);
        return *sound;
    }
    // The lengths matter to the tests: reward at 0.8 s is still sounding when it is repeated 0.3 s
    // later, and explode at 2 s outlasts the steps of the mute test.
    static SoundManager& DefaultPlayer() {
        return MakePlayer(
            {{"bgm", 30}, {"countWin", 1}, {"reward", 0.8f}, {"click", 0.2f}, {"explode", 2}});
    }

    // The actions logged for one clip in the order they happened, so a test can compare the whole
    // sequence and catch an extra restart or stop.
    static std::vector<std::string> Actions(const std::string& clip) {
        std::vector<std::string> out;
        for (const AudioLogEntry& e : Audio::History())
            if (e.clip == clip) out.push_back(e.action);
        return out;
    }
    // Game times at which the clip was started, counting restarts, so the size tells how often it
    // played.
    static std::vector<double> PlayTimes(const std::string& clip) {
        std::vector<double> out;
        for (const AudioLogEntry& e : Audio::History())
            if (e.clip == clip && e.action == "play") out.push_back(e.time);
        return out;
    }
};

}  // namespace

TEST_F(SoundManagerTest, MusicIsNotRestartedWhilePlayingAndRestartsAfterStop) {
    SoundManager& sound = DefaultPlayer();
    sound.PlayMusic("bgm");
    // No step is needed before this check: music starts inside the PlayMusic call, unlike
    // PlaySound.
    ASSERT_EQ(Audio::History().size(), 1u);
    EXPECT_TRUE(Audio::History()[0].loop);
    Headless::StepSeconds(1);
    sound.PlayMusic("bgm");
    EXPECT_EQ(Actions("bgm"), (std::vector<std::string>{"play"}));
    EXPECT_TRUE(sound.SourceOf("bgm")->isPlaying());

    sound.StopMusic();
    EXPECT_FALSE(sound.SourceOf("bgm")->isPlaying());
    // Stopping clears the current source but keeps the last one, which is what the music switch
    // resumes from.
    EXPECT_EQ(sound.curMusicAudioSource(), nullptr);
    EXPECT_EQ(sound.lastMusicAudioSource(), sound.SourceOf("bgm"));
    sound.PlayMusic("bgm");
    EXPECT_EQ(Actions("bgm"), (std::vector<std::string>{"play", "stop", "play"}));
    // The log alone would not show two voices overlapping, so the device is asked as well.
    EXPECT_EQ(device->Sounding("bgm"), 1);
}

TEST_F(SoundManagerTest, SwitchingMusicStopsTheOldOne) {
    SoundManager& sound = MakePlayer({{"bgm", 30}, {"battle", 30}});
    sound.PlayMusic("bgm");
    sound.PlayMusic("battle");
    // The old music must log an explicit stop; a looping voice would otherwise sound on under the
    // new one.
    EXPECT_EQ(Actions("bgm"), (std::vector<std::string>{"play", "stop"}));
    EXPECT_EQ(device->Sounding("bgm"), 0);
    EXPECT_EQ(device->Sounding("battle"), 1);
    EXPECT_EQ(sound.curMusicAudioSource(), sound.SourceOf("battle"));
}

TEST_F(SoundManagerTest, MusicSwitchRemembersAndResumesFromTheBeginning) {
    SoundManager& sound = DefaultPlayer();
    // Off before any music: switching on has nothing to resume.
    sound.isOpenMusic(false);
    sound.isOpenMusic(true);
    EXPECT_TRUE(Audio::History().empty());

    sound.isOpenMusic(false);
    // With the switch off, the request is only remembered as the last music and nothing reaches
    // the device.
    sound.PlayMusic("bgm");
    EXPECT_TRUE(Actions("bgm").empty());
    EXPECT_EQ(sound.lastMusicAudioSource(), sound.SourceOf("bgm"));
    Headless::StepSeconds(0.5);
    sound.isOpenMusic(true);
    // Exact equality holds because the switch starts the music within the call, with no step
    // between it and this reading of the clock.
    EXPECT_EQ(PlayTimes("bgm"), (std::vector<double>{engine::Time::time()}));
    EXPECT_EQ(device->Sounding("bgm"), 1);

    // Off stops it; on starts it again from its beginning.
    Headless::StepSeconds(2);
    sound.isOpenMusic(false);
    EXPECT_EQ(device->Sounding("bgm"), 0);
    Headless::StepSeconds(1);
    sound.isOpenMusic(true);
    EXPECT_EQ(PlayTimes("bgm").size(), 2u);
    // The second start carries the current time, so it comes from this switch and not from the
    // earlier one.
    EXPECT_EQ(PlayTimes("bgm").back(), engine::Time::time());
    // On while already playing does not restart it.
    sound.isOpenMusic(true);
    EXPECT_EQ(PlayTimes("bgm").size(), 2u);
}

TEST_F(SoundManagerTest, UnknownOrEmptyClipNamesAreIgnored) {
    SoundManager& sound = DefaultPlayer();
    size_t cursor = engine::Log::Count();
    sound.PlaySound("nope", 0);
    sound.PlaySound("", 0);
    sound.PlayMusic("nope");
    sound.PlayMusic("");
    // Effects start during a step, so a few steps are needed before an empty history proves
    // anything.
    Headless::Step(3);
    EXPECT_TRUE(Audio::History().empty());
    EXPECT_EQ(sound.lastMusicAudioSource(), nullptr);
    EXPECT_EQ(sound.SourceOf("nope"), nullptr);
    // Counts log entries across all the calls above, so a warning for any one of them would fail
    // here.
    EXPECT_EQ(engine::Log::Count(), cursor + 0) << "ignored silently";
}

TEST_F(SoundManagerTest, DelayedSoundPlaysAfterItsDelayAndTheSwitchIsReadAtCallTime) {
    SoundManager& sound = DefaultPlayer();
    double t0 = engine::Time::time();
    sound.PlaySound("countWin", 0.2f);
    // Off during the wait: the sound still comes.
    sound.isOpenSound(false);
    // At 0.15 s the 0.2 s delay is still running; the next 0.1 s brings the total to 0.25 s and
    // passes it.
    Headless::StepSeconds(0.15);
    EXPECT_TRUE(PlayTimes("countWin").empty());
    Headless::StepSeconds(0.1);
    ASSERT_EQ(PlayTimes("countWin").size(), 1u);
    // The sound may come no earlier than its delay and less than one frame after it. The small
    // tolerance absorbs rounding in the float delay and the summed frame times.
    EXPECT_GE(PlayTimes("countWin")[0], t0 + 0.2 - 1e-6);
    EXPECT_LT(PlayTimes("countWin")[0], t0 + 0.2 + Headless::kDt);
    EXPECT_FALSE(Audio::History().back().loop);

    // Off at the call: nothing.
    sound.PlaySound("reward", 0);
    // Several steps, so that a sound wrongly queued by the call would have time to show up.
    Headless::Step(5);
    EXPECT_TRUE(PlayTimes("reward").empty());
    sound.isOpenSound(true);
    sound.PlaySound("reward", 0);
    Headless::Step();
    EXPECT_EQ(PlayTimes("reward").size(), 1u);
}

TEST_F(SoundManagerTest, DelayedSoundSurvivesASceneChange) {
    SoundManager& sound = DefaultPlayer();
    // The handle turns false if the player is destroyed, so it can be tested after the scene
    // change where a plain reference could not.
    engine::Ref<SoundManager> ref(&sound);
    sound.PlaySound("countWin", 0.5f);
    engine::SceneManager::LoadSceneAsync("T/SoundB");
    // The asynchronous load takes effect in this step, well before the 0.5 s delay is over, so the
    // sound is still pending when the scene goes.
    Headless::Step();
    ASSERT_EQ(engine::SceneManager::Active().name(), "T/SoundB");
    EXPECT_TRUE(PlayTimes("countWin").empty());
    // Together with the step above this passes 0.5 s, so the sound is due in the new scene.
    Headless::StepSeconds(0.6);
    EXPECT_TRUE(ref);
    EXPECT_EQ(PlayTimes("countWin").size(), 1u);
}

TEST_F(SoundManagerTest, QuickRepeatsRestartTheClipInsteadOfOverlapping) {
    SoundManager& sound = DefaultPlayer();
    sound.PlaySound("reward", 0);
    sound.PlaySound("reward", 0);
    Headless::Step();
    // Both calls count as plays, yet only one voice may sound: the second start has to cut off the
    // first.
    EXPECT_EQ(PlayTimes("reward").size(), 2u);
    EXPECT_EQ(device->Sounding("reward"), 1);
    // At 0.3 s the 0.8 s clip is still playing, so overlapping voices would give a count of two
    // below.
    Headless::StepSeconds(0.3);
    sound.PlaySound("reward", 0);
    Headless::Step();
    EXPECT_EQ(device->Sounding("reward"), 1);
}

TEST_F(SoundManagerTest, HostMuteSilencesEverySourceWithoutStoppingIt) {
    SoundManager& sound = DefaultPlayer();
    sound.PlayMusic("bgm");
    sound.PlaySound("explode", 0);
    Headless::Step();
    Game::JavaBridge& bridge = Game::JavaBridge::Instance();

    bridge.OnCallBack({"muteOpen"});
    // Includes clips that have not played yet: the mute is set on every source, not just on voices
    // now sounding.
    for (const char* clip : {"bgm", "countWin", "reward", "click", "explode"})
        EXPECT_TRUE(sound.SourceOf(clip)->mute()) << clip;
    EXPECT_EQ(device->Sounding("bgm"), 1);
    EXPECT_EQ(device->Sounding("explode"), 1);
    // Voice 0 is the music, the first thing played in this test. Checking it shows that the mute
    // reaches a voice already running.
    EXPECT_TRUE(device->voices[0].mute);
    // Sounds started while muted are silent too; the switches are untouched.
    sound.PlaySound("reward", 0);
    Headless::Step();
    // The reward is the newest voice, and it must have been started with the mute already on.
    EXPECT_TRUE(device->voices.back().mute);
    EXPECT_TRUE(sound.isOpenMusic());
    EXPECT_TRUE(sound.isOpenSound());

    // Other texts change nothing.
    for (const char* text : {"WinDouble", "muteopen", "muteClose "}) bridge.OnCallBack({text});
    EXPECT_TRUE(sound.SourceOf("bgm")->mute());

    bridge.OnCallBack({"muteClose"});
    for (const char* clip : {"bgm", "countWin", "reward", "click", "explode"})
        EXPECT_FALSE(sound.SourceOf(clip)->mute()) << clip;
    EXPECT_FALSE(device->voices[0].mute);
    EXPECT_EQ(device->Sounding("bgm"), 1);
    EXPECT_EQ(PlayTimes("bgm").size(), 1u) << "music goes on where it was";
}

TEST_F(SoundManagerTest, FirstPlayerIsInstanceAndALaterOneStays) {
    SoundManager& first = DefaultPlayer();
    // Made while the first player is alive, so it must neither replace it as the instance nor be
    // destroyed as a duplicate.
    SoundManager& second = MakePlayer({{"bgm", 30}}, "Sound2");
    engine::Ref<SoundManager> secondRef(&second);
    EXPECT_EQ(&SoundManager::Instance(), &first);
    engine::SceneManager::LoadSceneAsync("T/SoundB");
    // One step brings in the new scene, and one more lets anything due for destruction go before
    // the handle is checked.
    Headless::Step(2);
    EXPECT_TRUE(secondRef);
    EXPECT_EQ(&SoundManager::Instance(), &first);
    // Both hear the host.
    Game::JavaBridge::Instance().OnCallBack({"muteOpen"});
    EXPECT_TRUE(first.SourceOf("bgm")->mute());
    EXPECT_TRUE(second.SourceOf("bgm")->mute());
}

TEST_F(SoundManagerTest, PlayerMadeInASceneMovesToThePersistentScene) {
    struct Woken : engine::Component {
        // Set only by Awake, so it shows whether the object created after the player was still
        // woken.
        bool awake = false;
        void Awake() override { awake = true; }
    };
    // The player is made inside a scene here, not in the persistent one as MakePlayer does, so it
    // has to move itself.
    engine::SceneManager::Register("T/SoundOwner", [](engine::Scene& s) {
        GameObject& obj = s.CreateObject("Sound");
        obj.AddComponent<SoundManager>()->audioClips = {{"bgm", "", 30}};
        s.CreateObject("Next").AddComponent<Woken>();
    });
    engine::SceneManager::LoadSceneNow("T/SoundOwner");
    ASSERT_TRUE(SoundManager::HasInstance());
    // Leaving the scene while it is being created skips none of the objects after it.
    EXPECT_TRUE(GameObject::FindGlobal("/Next")->GetComponent<Woken>()->awake);
    SoundManager::Instance().PlayMusic("bgm");
    engine::SceneManager::LoadSceneAsync("T/SoundB");
    Headless::Step(2);
    ASSERT_TRUE(SoundManager::HasInstance());
    // Checked after the scene change, when a player still belonging to the old scene would be
    // gone.
    EXPECT_EQ(SoundManager::Instance().gameObject().scene(), &engine::SceneManager::Persistent());
    EXPECT_EQ(device->Sounding("bgm"), 1) << "music runs across scenes";
}

TEST_F(SoundManagerTest, DuplicateClipIsReportedAndTheRestStillWorks) {
    // Taken before the player is made, because the duplicate is reported while it sets itself up.
    size_t cursor = engine::Log::Count();
    SoundManager& sound = MakePlayer({{"bgm", 30}, {"reward", 0.8f}, {"bgm", 5}, {"explode", 2}});
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "\"bgm\""));
    ASSERT_NE(sound.SourceOf("explode"), nullptr) << "clips after the duplicate get their source";
    // The two bgm entries differ in length, 30 and 5, so the length tells which one was kept.
    EXPECT_EQ(sound.SourceOf("bgm")->clip.length, 30) << "the first entry is kept";
    // Goes through the host callback to show that setup ran to its end despite the duplicate.
    Game::JavaBridge::Instance().OnCallBack({"muteOpen"});
    EXPECT_TRUE(sound.SourceOf("explode")->mute()) << "the host listener is registered";
}

TEST_F(SoundManagerTest, TornDownPlayerStopsListening) {
    SoundManager& sound = DefaultPlayer();
    // Fetched while the player exists. After the destruction below, sound refers to a dead object,
    // so the remaining checks use only static calls.
    GameObject* obj = &sound.gameObject();
    engine::DestroyImmediate(obj);
    EXPECT_FALSE(SoundManager::HasInstance());
    // A listener left behind would point at the destroyed player, and the next broadcast would
    // call into it.
    EXPECT_EQ(EventManager::ListenerCount(Game::JavaBridge::JavaCallBack), 0u);
    EXPECT_NO_THROW(
        EventManager::Broadcast(Game::JavaBridge::JavaCallBack, std::string("muteOpen")));
}

TEST_F(SoundManagerTest, ButtonClickPlaysItsClip) {
    SoundManager& sound = DefaultPlayer();
    engine::SceneManager::Register("T/SoundButtons", [](engine::Scene& s) {
        GameObject& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        GameObject& a = canvas.AddChild("A");
        a.SetCenterRect({0, -200}, {200, 100});
        a.AddComponent<engine::Image>();
        // The sound component before the button: hooked once the tree is built.
        a.AddComponent<Game::ButtonSoundPlay>("click");
        // A and B add the same two components in opposite orders, so the click sound must not
        // depend on which comes first.
        a.AddComponent<engine::Button>();
        GameObject& b = canvas.AddChild("B");
        b.SetCenterRect({0, 200}, {200, 100});
        b.AddComponent<engine::Image>();
        b.AddComponent<engine::Button>();
        b.AddComponent<Game::ButtonSoundPlay>("explode");
    });
    engine::SceneManager::LoadSceneNow("T/SoundButtons");
    Headless::Tap(*GameObject::FindGlobal("/Canvas/A"));
    // The tap requests the sound with the click; this step lets it start.
    Headless::Step();
    EXPECT_EQ(PlayTimes("click").size(), 1u);
    Headless::Tap(*GameObject::FindGlobal("/Canvas/B"));
    Headless::Step();
    EXPECT_EQ(PlayTimes("explode").size(), 1u);
    // Still one: B's tap must play only its own clip.
    EXPECT_EQ(PlayTimes("click").size(), 1u);

    // On a live object, a button added after the sound component.
    GameObject& c = GameObject::FindGlobal("/Canvas")->AddChild("C");
    c.AddComponent<Game::ButtonSoundPlay>("reward");
    auto* button = c.AddComponent<engine::Button>();
    // Gives the sound component a step to hook up to the button that was added after it.
    Headless::Step();
    // Clicked directly, since this object was given no image or rectangle to tap.
    button->Click();
    Headless::Step();
    EXPECT_EQ(PlayTimes("reward").size(), 1u);

    sound.isOpenSound(false);
    Headless::Tap(*GameObject::FindGlobal("/Canvas/A"));
    Headless::Step();
    // The count stays at one from the first tap, so the sound switch covers button clicks too.
    EXPECT_EQ(PlayTimes("click").size(), 1u);
}

TEST_F(SoundManagerTest, DefaultPlayerHasEveryClipTheBuildMakes) {
    // With no player around, the Instance call below has to make the default one, which is what
    // this test is about.
    ASSERT_FALSE(SoundManager::HasInstance());
    SoundManager& sound = SoundManager::Instance();
    // A second call must return the same player and not build another.
    EXPECT_EQ(&SoundManager::Instance(), &sound);
    EXPECT_EQ(sound.gameObject().scene(), &engine::SceneManager::Persistent());
    for (const char* clip : {"click", "bgm", "matchSuccess", "countWin", "countFail", "reward",
                             "chessMove", "trainMove", "chessFight", "explode", "planeSound",
                             "lightBomb", "advanceSuccess", "lotteryTurn"}) {
        // Stops at the first clip without a source, since the checks after it read through the
        // pointer.
        engine::AudioSource* source = sound.SourceOf(clip);
        ASSERT_NE(source, nullptr) << clip;
        EXPECT_FALSE(source->clip.file.empty()) << clip << " has no generated file";
        EXPECT_GT(source->clip.length, 0) << clip;
    }
    EXPECT_EQ(std::string(SoundManager::kButtonClip), "click");
}

// A long session plays tens of thousands of sounds; their record stays
// bounded and keeps the latest.
TEST_F(SoundManagerTest, TheRecordOfPlayedSoundsStaysBounded) {
    SoundManager& sound = DefaultPlayer();
    // All calls fall in one frame. Quick repeats each log a play, so 20000 of them would go far
    // past the 8192 limit if old entries were not dropped.
    for (int i = 0; i < 20000; ++i) sound.PlaySound("click", 0);
    Headless::Step(2);
    EXPECT_LE(Audio::History().size(), 8192u);
    ASSERT_FALSE(Audio::History().empty());
    // The end of the record must still hold the newest entries; dropping belongs at the front.
    EXPECT_EQ(Audio::History().back().clip, "click");
}
