// The engine core: scenes, lifetime, routines, frame order, UI taps, 3D picking.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/World3D.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

class Probe : public Component {
public:
    explicit Probe(std::string tag) : tag(std::move(tag)) {}
    std::string tag;
    int updates = 0;
    void Awake() override { g_events.push_back("Awake " + tag); }
    void Start() override { g_events.push_back("Start " + tag); }
    void Update(float) override {
        ++updates;
        if (updates == 1) g_events.push_back("Update " + tag);
    }
    void OnDestroy() override { g_events.push_back("OnDestroy " + tag); }
};

class Thrower : public Component {
public:
    void Update(float) override { throw std::runtime_error("boom in update"); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::Reset();
        g_events.clear();
        Screen::width = 720;
        Screen::height = 1280;
    }
    void TearDown() override { App::Reset(); }
};

Routine WaitThenMark(bool* flag, float seconds) {
    co_await Wait(seconds);
    *flag = true;
}

}  // namespace

TEST_F(EngineTest, PathsFindAbsoluteAndRelative) {
    SceneManager::Register("T/Paths", [](Scene& s) {
        auto& a = s.CreateObject("A");
        auto& b = a.AddChild("B");
        b.AddChild("C");
        a.AddChild("Hidden").SetActive(false);
    });
    SceneManager::LoadSceneNow("T/Paths");
    GameObject* c = GameObject::FindGlobalOrNull("/A/B/C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Path(), "/A/B/C");
    EXPECT_EQ(GameObject::FindGlobalOrNull("/A")->FindOrNull("B/C"), c);
    EXPECT_EQ(GameObject::FindGlobalOrNull("/A/X"), nullptr);
    size_t cursor = Log::Count();
    EXPECT_EQ(GameObject::FindGlobalOrNull("/A")->Find("B/Nope"), nullptr);
    EXPECT_TRUE(Log::ContainsSince(cursor, "B/Nope"));
    GameObject* hidden = GameObject::FindGlobalOrNull("/A/Hidden");
    ASSERT_NE(hidden, nullptr);
    hidden->AddChild("Inner");
    EXPECT_FALSE(hidden->FindOrNull("Inner")->activeInHierarchy());
    EXPECT_TRUE(hidden->FindOrNull("Inner")->activeSelf());
}

TEST_F(EngineTest, LifecycleOrderAwakeAfterBuildStartBeforeFirstUpdate) {
    SceneManager::Register("T/Order", [](Scene& s) {
        auto& root = s.CreateObject("Root");
        root.AddComponent<Probe>("root");
        root.AddChild("Child").AddComponent<Probe>("child");
        // Awake must not have run yet: the tree is still being built.
        EXPECT_TRUE(g_events.empty());
        auto& off = root.AddChild("Off");
        off.AddComponent<Probe>("off");
        off.SetActive(false);
    });
    SceneManager::LoadSceneNow("T/Order");
    EXPECT_EQ(g_events, (std::vector<std::string>{"Awake root", "Awake child"}));
    Headless::Step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"Awake root", "Awake child", "Start root",
                                                  "Update root", "Start child", "Update child"}));
    g_events.clear();
    GameObject::FindGlobal("/Root/Off")->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Awake off"}));
}

TEST_F(EngineTest, SceneChangeTearsDownOldSceneAndKeepsSurvivor) {
    static bool routineResumed = false;
    routineResumed = false;
    SceneManager::Register("T/A", [](Scene& s) {
        auto& keeper = s.CreateObject("Keeper");
        keeper.AddComponent<Probe>("keeper");
        keeper.DontDestroyOnLoad();
        auto& p = s.CreateObject("InA");
        auto* probe = p.AddComponent<Probe>("a");
        (void)probe;
    });
    SceneManager::Register("T/B", [](Scene& s) { s.CreateObject("InB").AddComponent<Probe>("b"); });
    SceneManager::LoadSceneNow("T/A");
    // Only one keeper survives: the second load of A makes a new one, the first stays.
    Probe* a = GameObject::FindGlobal("/InA")->GetComponent<Probe>();
    Ref<Probe> aRef(a);
    a->StartCoroutine(WaitThenMark(&routineResumed, 0.5f));
    Headless::Step();

    auto op = SceneManager::LoadSceneAsync("T/B");
    EXPECT_FALSE(op->isDone());
    Headless::Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(aRef);  // the old scene's objects are gone
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "OnDestroy a"), g_events.end());
    EXPECT_EQ(std::find(g_events.begin(), g_events.end(), "OnDestroy keeper"), g_events.end());
    ASSERT_NE(GameObject::FindGlobalOrNull("/InB"), nullptr);
    ASSERT_NE(GameObject::FindGlobalOrNull("/Keeper"), nullptr);

    Headless::StepSeconds(1.0);
    EXPECT_FALSE(routineResumed);  // its owner died with scene A

    SceneManager::LoadSceneAsync("T/A");
    Headless::Step();
    EXPECT_EQ(GameObject::FindGlobalOrNull("/InB"), nullptr);
    ASSERT_NE(GameObject::FindGlobalOrNull("/InA"), nullptr);
    ASSERT_NE(GameObject::FindGlobalOrNull("/Keeper"), nullptr);
    EXPECT_EQ(SceneManager::Active().name(), "T/A");
}

TEST_F(EngineTest, WaitResumesOnFirstFrameAtOrAfterItsTime) {
    SceneManager::Register("T/Wait",
                           [](Scene& s) { s.CreateObject("Host").AddComponent<Probe>("h"); });
    SceneManager::LoadSceneNow("T/Wait");
    bool done = false;
    double started = Time::time();
    GameObject::FindGlobal("/Host")->GetComponent<Probe>()->StartCoroutine(
        WaitThenMark(&done, 0.3f));
    int frames = 0;
    while (!done && frames < 100) {
        Headless::Step();
        ++frames;
        if (!done) {
            EXPECT_LT(Time::time() - started, 0.3 - 1e-6);
        }
    }
    ASSERT_TRUE(done);
    EXPECT_GE(Time::time() - started + 1e-6, 0.3);
    EXPECT_EQ(frames, 18);  // 18 frames of 1/60 s
}

TEST_F(EngineTest, ATimeScaleSpeedsWaitsAndUpdatesButNotTheCalendar) {
    SceneManager::Register("T/Scaled",
                           [](Scene& s) { s.CreateObject("Host").AddComponent<Probe>("h"); });
    SceneManager::LoadSceneNow("T/Scaled");
    Clock::Set({2026, 5, 4, 10, 0, 0});
    Time::timeScale = 2;
    bool done = false;
    GameObject::FindGlobal("/Host")->GetComponent<Probe>()->StartCoroutine(
        WaitThenMark(&done, 0.3f));
    int frames = 0;
    while (!done && frames < 100) {
        Headless::Step();
        ++frames;
    }
    EXPECT_EQ(frames, 9);  // half of 18
    EXPECT_FLOAT_EQ(Time::deltaTime(), 2 * Headless::kDt);
    // The calendar moved by the frames' own time: 9 sixtieths of a second.
    Headless::Step(51);
    EXPECT_EQ(Clock::Now(), (DateTime{2026, 5, 4, 10, 0, 1}));
    Time::timeScale = 1;
    Clock::UseSystem();
}

Routine Nested(std::vector<int>* log) {
    log->push_back(1);
    co_await NextFrame();
    log->push_back(2);
}
Routine Outer(std::vector<int>* log) {
    co_await Nested(log);
    log->push_back(3);
    co_await Wait(0.1f);
    log->push_back(4);
    throw std::runtime_error("routine failed");
}

TEST_F(EngineTest, NestedRoutinesAndRoutineErrorsAreLogged) {
    auto& host = SceneManager::Active().CreateObject("Host");
    auto* p = host.AddComponent<Probe>("h");
    std::vector<int> log;
    size_t cursor = Log::Count();
    p->StartCoroutine(Outer(&log));
    EXPECT_EQ(log, (std::vector<int>{1}));  // runs at once up to its first wait
    Headless::Step();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    Headless::StepSeconds(0.2);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(Log::ContainsSince(cursor, "routine failed"));
    EXPECT_EQ(Routines::Count(), 0u);
}

Routine AwaitSignal(Signal signal, std::vector<std::string>* log, std::string name) {
    log->push_back(name + " waits");
    co_await signal;
    log->push_back(name + " goes on");
    // Nested: the signal is awaited inside a routine the outer one awaits.
    co_await NextFrame();
    log->push_back(name + " next frame");
}
Routine AwaitNested(Signal signal, std::vector<std::string>* log) {
    co_await AwaitSignal(std::move(signal), log, "nested");
}

TEST_F(EngineTest, AFiredSignalResumesItsRoutineInsideTheCallerOnce) {
    auto& host = SceneManager::Active().CreateObject("Host");
    auto* p = host.AddComponent<Probe>("h");
    std::vector<std::string> log;
    Signal arrived;
    p->StartCoroutine(AwaitNested(arrived, &log));
    Headless::Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"nested waits"})) << "no frame ends the wait";
    arrived.Fire();
    EXPECT_EQ(log, (std::vector<std::string>{"nested waits", "nested goes on"}))
        << "resumed at the call, not at the next step";
    arrived.Fire();
    Headless::Step();
    EXPECT_EQ(log.back(), "nested next frame");
    EXPECT_EQ(log.size(), 3u) << "a second fire resumes nothing";

    // Fired before it is awaited: the routine does not stop at it.
    log.clear();
    Signal early;
    early.Fire();
    p->StartCoroutine(AwaitSignal(early, &log, "late"));
    EXPECT_EQ(log, (std::vector<std::string>{"late waits", "late goes on"}));
    Headless::Step();

    // Reset makes a new happening; a copy taken before keeps the old one.
    Signal kept = early;
    early.Reset();
    EXPECT_TRUE(kept.Fired());
    EXPECT_FALSE(early.Fired());
}

TEST_F(EngineTest, ASignalFiredAfterItsOwnerIsGoneResumesNothing) {
    auto& host = SceneManager::Active().CreateObject("Host");
    auto* p = host.AddComponent<Probe>("h");
    std::vector<std::string> log;
    Signal arrived;
    p->StartCoroutine(AwaitSignal(arrived, &log, "owned"));
    Destroy(&host);
    Headless::Step();
    arrived.Fire();
    Headless::Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"owned waits"}));
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(EngineTest, ExceptionInOneUpdateDoesNotStopOthers) {
    auto& s = SceneManager::Active();
    s.CreateObject("Bad").AddComponent<Thrower>();
    auto* good = s.CreateObject("Good").AddComponent<Probe>("g");
    size_t cursor = Log::Count();
    Headless::Step(3);
    EXPECT_EQ(good->updates, 3);
    EXPECT_TRUE(Log::ContainsSince(cursor, "boom in update"));
}

// Whole runs are checked for error lines: only errors count, in order,
// whether raised by game code or by a failing frame step.
TEST_F(EngineTest, ErrorLinesAreCountedApartFromOtherLines) {
    const size_t errors = Log::ErrorCount();
    Log::Info("an ordinary line");
    Log::Warn("a warning");
    EXPECT_EQ(Log::ErrorCount(), errors);
    EXPECT_TRUE(Log::ErrorsSince(errors).empty());
    Log::Error("first fault");
    SceneManager::Active().CreateObject("Bad").AddComponent<Thrower>();
    Headless::Step();
    const std::vector<std::string> lines = Log::ErrorsSince(errors);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "first fault");
    EXPECT_NE(lines[1].find("boom in update"), std::string::npos);
    EXPECT_EQ(Log::ErrorsSince(Log::ErrorCount()).size(), 0u);
}

// The terminal shows what needs attention; info lines only when asked for.
// Every line is recorded either way (the file sink is written like the record).
TEST_F(EngineTest, TerminalShowsInfoLinesOnlyWhenAskedFor) {
    struct Case {
        bool info;
        bool infoShown;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        Log::SetStderrInfo(c.info);
        const size_t cursor = Log::Count();
        testing::internal::CaptureStderr();
        Log::Info("plain info line");
        Log::Warn("plain warning line");
        Log::Error("plain error line");
        const std::string shown = testing::internal::GetCapturedStderr();
        Log::SetStderrInfo(false);
        EXPECT_EQ(shown.find("plain info line") != std::string::npos, c.infoShown) << shown;
        EXPECT_NE(shown.find("plain warning line"), std::string::npos) << shown;
        EXPECT_NE(shown.find("plain error line"), std::string::npos) << shown;
        EXPECT_TRUE(Log::ContainsSince(cursor, "plain info line"));
    }
}

TEST_F(EngineTest, WeakHandlesEmptyAfterDestroyAndDelayedDestroy) {
    auto& s = SceneManager::Active();
    auto& obj = s.CreateObject("Obj");
    auto* probe = obj.AddComponent<Probe>("o");
    Ref<GameObject> ref(&obj);
    Ref<Probe> pref(probe);
    auto& later = s.CreateObject("Later");
    Ref<GameObject> laterRef(&later);

    Destroy(&obj);
    EXPECT_TRUE(ref);  // removal waits for the end of the frame
    EXPECT_EQ(GameObject::FindGlobalOrNull("/Obj"), nullptr);
    Headless::Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_EQ(g_events.back(), "OnDestroy o");

    Destroy(&later, 0.5f);
    Headless::StepSeconds(0.4);
    EXPECT_TRUE(laterRef);
    Headless::StepSeconds(0.2);
    EXPECT_FALSE(laterRef);
}

// A list whose content object went away lays out nothing (not its own other
// children in its place) and does not touch the dead object.
TEST_F(EngineTest, ScrollListWithItsContentGoneIsEmpty) {
    auto& list = SceneManager::Active().CreateObject("List");
    list.SetCenterRect({0, 0}, {400, 300});
    auto* scroll = list.AddComponent<ScrollList>();
    auto& bar = list.AddChild("Bar");
    bar.SetCenterRect({150, 0}, {20, 300});
    auto& content = list.AddChild("Content");
    content.SetStretch();
    for (int i = 0; i < 3; ++i) content.AddChild("Row").SetCenterRect({0, 0}, {400, 200});
    EXPECT_FALSE(scroll->content.Expired());  // never set: the list itself
    scroll->content = Ref<GameObject>(&content);
    scroll->scrollOffset = 50;
    Headless::Step();
    EXPECT_FLOAT_EQ(scroll->ContentHeight(), 10 + 3 * 210);
    EXPECT_FLOAT_EQ(content.children()[1]->rect().anchoredPosition.y, 10 - 50 + 210);

    Destroy(&content);
    Headless::Step(2);
    EXPECT_TRUE(scroll->content.Expired());
    EXPECT_FALSE(scroll->content);
    EXPECT_FLOAT_EQ(scroll->ContentHeight(), 10);
    EXPECT_FLOAT_EQ(scroll->scrollOffset, 0);
    EXPECT_FLOAT_EQ(bar.rect().anchoredPosition.x, 150);
    EXPECT_FLOAT_EQ(bar.rect().anchorMin.x, 0.5f);
    EXPECT_FLOAT_EQ(bar.rect().anchorMin.y, 0.5f);  // not laid out as a row
}

TEST_F(EngineTest, TemplatesInstantiateUnderParentAndPlaceholderForUnknown) {
    SceneManager::RegisterTemplate("Prefabs/Cell", [](GameObject& root) {
        root.AddChild("Label").AddComponent<Text>("hi");
        root.AddComponent<Probe>("cell");
    });
    auto& parent = SceneManager::Active().CreateObject("List");
    GameObject& cell = SceneManager::Instantiate("Prefabs/Cell", &parent);
    EXPECT_EQ(cell.Path(), "/List/Cell");
    EXPECT_EQ(g_events, (std::vector<std::string>{"Awake cell"}));
    EXPECT_EQ(cell.FindOrNull("Label")->GetComponent<Text>()->text, "hi");
    size_t cursor = Log::Count();
    GameObject& ghost = SceneManager::Instantiate("Prefabs/Missing");
    EXPECT_EQ(ghost.parent(), nullptr);
    EXPECT_TRUE(Log::ContainsSince(cursor, "Prefabs/Missing"));
}

TEST_F(EngineTest, TapGoesToTopMostCatchingElement) {
    auto& s = SceneManager::Active();
    auto& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    int under = 0, over = 0;
    auto& a = canvas.AddChild("Under");
    a.SetCenterRect({0, 0}, {300, 300}).AddComponent<Image>();
    a.AddComponent<Button>()->AddListener([&] { ++under; });
    auto& b = canvas.AddChild("Over");
    b.SetCenterRect({0, 0}, {100, 100}).AddComponent<Image>();
    b.AddComponent<Button>()->AddListener([&] { ++over; });
    auto& label = b.AddChild("Label");
    label.SetStretch().AddComponent<Text>("x");  // labels don't catch taps

    Headless::Tap(b);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    Headless::TapPixel(360 + 120, 640);  // outside Over, inside Under
    EXPECT_EQ(under, 1);

    // A closing clip leaves the element active but invisible and not catching taps.
    auto* anim = b.AddComponent<Animator>();
    anim->AddState("Ui_ClosePage", AnimationClip{}
                                       .Track(AnimProperty::Alpha, {{0, 1}, {0.2f, 0}})
                                       .Track(AnimProperty::BlocksTaps, {{0, 1}, {0.2f, 0}}));
    anim->Play("Ui_ClosePage");
    Headless::StepSeconds(0.3);
    EXPECT_TRUE(b.activeInHierarchy());
    EXPECT_FLOAT_EQ(b.HierarchyAlpha(), 0);
    Headless::Tap(b);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 2);

    // Press on one element and release elsewhere is no click.
    Headless::Press(360, 640);
    Headless::Release(10, 10);
    EXPECT_EQ(under, 2);
}

// A held button shows it: its pictures darken while the pointer stays on it,
// and come back as they were on release or when the pointer slides off.
TEST_F(EngineTest, AHeldButtonIsDrawnPressedUntilReleasedOrLeft) {
    auto& s = SceneManager::Active();
    auto& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& outer = canvas.AddChild("Outer");
    auto* outerImage = outer.SetCenterRect({0, 0}, {400, 400}).AddComponent<Image>();
    auto* outerButton = outer.AddComponent<Button>();
    auto& b = canvas.AddChild("Ok");
    const Color face = Color::RGBA(200, 100, 50);
    auto* image = b.SetCenterRect({0, 0}, {200, 100}).AddComponent<Image>("", face);
    auto& icon = b.AddChild("Icon");
    auto* iconImage = icon.SetCenterRect({-60, 0}, {40, 40}).AddComponent<Image>();
    iconImage->raycastTarget = false;
    auto* button = b.AddComponent<Button>();
    int clicks = 0;
    button->AddListener([&] { ++clicks; });
    const Vector2 centre = Screen::ReferenceToPixel(b.ReferenceRect().Center());
    const Rect before = b.ReferenceRect();

    Headless::Press(centre.x, centre.y);
    EXPECT_TRUE(button->pressed());
    EXPECT_LT(image->color.r, face.r);
    EXPECT_FLOAT_EQ(image->color.a, face.a);
    EXPECT_LT(iconImage->color.g, 1.0f) << "what is inside the button darkens with it";
    EXPECT_FALSE(outerButton->pressed()) << "only the button pressed, not the one behind it";
    EXPECT_FLOAT_EQ(outerImage->color.r, 1.0f);
    const Rect during = b.ReferenceRect();
    EXPECT_EQ(during.x, before.x);
    EXPECT_EQ(during.w, before.w) << "the rectangle stays, so an edge press still clicks";

    // Sliding off lifts it; back on presses it again.
    const Vector2 off = Screen::ReferenceToPixel({before.x + before.w + 40, before.y - 60});
    Headless::Move(off.x, off.y);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(image->color, face);
    Headless::Move(centre.x, centre.y);
    EXPECT_TRUE(button->pressed());
    Headless::Release(centre.x, centre.y);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(image->color, face);
    EXPECT_EQ(iconImage->color, (Color{1, 1, 1, 1}));

    // A colour set while held is kept on release; a button that cannot be
    // used does not press.
    Headless::Press(centre.x, centre.y);
    image->color = Color::RGBA(10, 200, 10);
    Headless::Release(centre.x, centre.y);
    EXPECT_EQ(image->color, Color::RGBA(10, 200, 10));
    button->interactable = false;
    Headless::Press(centre.x, centre.y);
    EXPECT_FALSE(button->pressed());
    Headless::Release(centre.x, centre.y);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EngineTest, RayThroughScreenPointOfBoardPositionHitsIt) {
    auto& s = SceneManager::Active();
    auto& cam = s.CreateObject("Main Camera");
    cam.transform.localPosition = {0, 18, -14};
    cam.transform.localEulerAngles = {55, 0, 0};
    cam.AddComponent<Camera>()->fieldOfView = 40;
    auto& board = s.CreateObject("Board");
    board.AddComponent<BoxCollider>()->size = {12, 0.1f, 26};
    board.transform.localPosition = {0, -0.05f, 0};

    for (Vector3 target :
         {Vector3{0, 0, 0}, Vector3{4, 0, 11}, Vector3{-4, 0, -11}, Vector3{2.5f, 0, 3.3f}}) {
        Camera* c = Camera::main();
        ASSERT_NE(c, nullptr);
        Vector3 sp = c->WorldToScreenPoint(target);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c->ScreenPointToRay({sp.x, sp.y}), hit));
        EXPECT_LT(Vector3::Distance(hit.point, target), 0.01f) << target.x << "," << target.z;
        EXPECT_EQ(hit.object, &board);
    }
}

// A collider turns, scales and moves with its object, animated values
// included: a thin tile leaning back is hit on its face and only there, and
// in front of the board behind it.
TEST_F(EngineTest, RayHitsARotatedLiftedBoxWhereItIsDrawn) {
    auto& s = SceneManager::Active();
    auto& board = s.CreateObject("Board");
    board.AddComponent<BoxCollider>()->size = {20, 0.1f, 20};
    board.transform.localPosition = {0, -0.05f, 0};
    auto& holder = s.CreateObject("Holder");
    holder.transform.localPosition = {3, 0, 0};
    holder.transform.localEulerAngles = {0, 90, 0};
    holder.transform.localScale = {2, 2, 2};
    auto& tile = holder.AddChild("Tile");
    tile.transform.localEulerAngles = {40, 0, 0};
    tile.AddComponent<BoxCollider>()->size = {1, 1, 0.02f};

    // Straight down through points of the tile's face and beside it.
    auto down = [](Vector3 at) { return Ray{{at.x, 50, at.z}, {0, -1, 0}}; };
    const Vector3 onFace = tile.LocalToWorld({0.3f, 0.2f, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(down(onFace), hit));
    EXPECT_EQ(hit.object, &tile);
    EXPECT_LT(Vector3::Distance(hit.point, onFace), 0.05f);
    // Past the face's edge along its width (x of the tile is world -z here,
    // scaled by 2): the board.
    ASSERT_TRUE(Physics::Raycast(down(tile.LocalToWorld({0.6f, 0, 0})), hit));
    EXPECT_EQ(hit.object, &board);

    // Lifted by an animation: hit where it is drawn now, not where it stood.
    holder.anim.offset = {0, 0, 5};
    ASSERT_TRUE(Physics::Raycast(down(onFace), hit));
    EXPECT_EQ(hit.object, &board);
    ASSERT_TRUE(Physics::Raycast(down(onFace + Vector3{0, 0, 5}), hit));
    EXPECT_EQ(hit.object, &tile);
    // Squashed to nothing: no hit, and no division by zero.
    holder.anim.scale = {0, 0, 0};
    ASSERT_TRUE(Physics::Raycast(down(onFace + Vector3{0, 0, 5}), hit));
    EXPECT_EQ(hit.object, &board);
}

TEST_F(EngineTest, AnimatorPlaysFromStartAndHoldsLastValues) {
    auto& o = SceneManager::Active().CreateObject("Page");
    auto* anim = o.AddComponent<Animator>();
    int fired = 0;
    anim->AddState(
        "Ui_OpenPage",
        AnimationClip{}.Track(AnimProperty::Scale, {{0, 0.5f}, {0.2f, 1}}).Event(0.1f, [&] {
            ++fired;
        }));
    anim->Play("Ui_OpenPage");
    EXPECT_FLOAT_EQ(o.anim.scale.x, 0.5f);
    Headless::StepSeconds(0.5);
    EXPECT_FLOAT_EQ(o.anim.scale.x, 1.f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(fired, 1);
    anim->Play("Ui_OpenPage");
    EXPECT_FLOAT_EQ(o.anim.scale.x, 0.5f);
}

// Keys arrive in batches: whatever one frame brings is applied in order, and
// Enter ends the edit with everything typed before it.
TEST_F(EngineTest, InputFieldTakesEveryKeyOfAFrameBeforeEnter) {
    struct Case {
        std::vector<std::string> frames;  // text events, one frame each
        std::string ended;                // the text the edit ended with ("-": not ended)
    };
    const Case cases[] = {
        {{"abcd\b\n"}, "abc"}, {{"abcd", "\b\n"}, "abc"}, {{"ab", "\b", "c\n"}, "ac"},
        {{"\b\bx\n"}, "x"},    {{"a\nb"}, "a"},  // after Enter the field has let go
        {{"abc"}, "-"},
    };
    for (const Case& c : cases) {
        App::Reset();
        GameObject& canvas = SceneManager::Active().CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        auto* field = canvas.AddChild("Field").AddComponent<InputField>();
        std::string ended = "-";
        field->onEndEdit = [&](const std::string& t) { ended = t; };
        field->Focus();
        for (const std::string& f : c.frames) {
            Input::Queue({Input::EventType::Text, {}, f});
            App::Step(Headless::kDt);
        }
        EXPECT_EQ(ended, c.ended) << c.frames.front();
        if (c.ended != "-") {
            EXPECT_FALSE(field->focused());
        }
    }
}

TEST_F(EngineTest, PointerStateFollowsQueuedEventsOneFrameEach) {
    Input::Queue({Input::EventType::Press, {10, 20}, {}});
    Input::Queue({Input::EventType::Release, {10, 20}, {}});
    App::Step(Headless::kDt);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    App::Step(Headless::kDt);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 20}));
    App::Step(Headless::kDt);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

// The headless device plays every sound of a long session: it may keep only
// the ones that can still be heard, and an id it gave out once must never
// reach a later sound.
TEST_F(EngineTest, TheSilentDeviceKeepsOnlyTheSoundsOfTheMoment) {
    SilentAudioDevice device;
    const AudioClip music{"bgm", "", 30}, click{"click", "", 0.1f}, boom{"explode", "", 2};
    const int loop = device.Play(music, true, false, 1);
    const int first = device.Play(click, false, false, 1);
    size_t mostKept = 0;
    for (int i = 0; i < 20000; ++i) {
        device.Play(click, false, false, 1);
        if (i % 100 == 0) device.Stop(device.Play(boom, false, false, 1));
        Headless::Step(10);
        mostKept = std::max(mostKept, device.KeptVoices());
    }
    EXPECT_LE(mostKept, 3u);              // the music, a click and at most one more
    EXPECT_TRUE(device.IsPlaying(loop));  // long past the loop's own length
    EXPECT_FALSE(device.IsPlaying(first));

    const int last = device.Play(boom, false, false, 1);
    EXPECT_NE(last, first);
    device.Stop(first);  // an old id, long over, stops nothing now
    EXPECT_TRUE(device.IsPlaying(last));
    Headless::Step(60);  // one second of the two
    EXPECT_TRUE(device.IsPlaying(last));
    Headless::Step(70);
    EXPECT_FALSE(device.IsPlaying(last));
    device.Stop(loop);
    EXPECT_FALSE(device.IsPlaying(loop));
    device.Play(click, false, false, 1);
    EXPECT_EQ(device.KeptVoices(), 1u);  // what is over goes at the next play
}

namespace {
std::vector<int> Draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(engine::Random::Int(0, 1 << 30));
    return out;
}
}  // namespace

// A match draws from its own stream: seed plus the matches begun since Seed.
TEST_F(EngineTest, AMatchDrawsFromItsOwnStreamWhateverTheRunDrewBefore) {
    engine::Random::Seed(42);
    const std::vector<int> runFromSeed = Draws(24);
    const std::vector<int> firstSix(runFromSeed.begin(), runFromSeed.begin() + 6);
    engine::Random::Seed(43);
    const std::vector<int> streamOf43 = Draws(6);

    for (int before : {0, 1, 17}) {
        SCOPED_TRACE(before);
        engine::Random::Seed(42);
        Draws(before);
        const uint64_t first = engine::Random::BeginMatch();
        EXPECT_TRUE(engine::Random::InMatch());
        // The first match after Seed draws what the run would right after it.
        EXPECT_EQ(Draws(6), firstSix);
        engine::Random::EndMatch(first);
        EXPECT_FALSE(engine::Random::InMatch());
        // The run goes on where it was; the match did not move it.
        EXPECT_EQ(Draws(1).front(), runFromSeed[static_cast<size_t>(before)]);

        // The second match: seed + 1.
        const uint64_t second = engine::Random::BeginMatch();
        EXPECT_EQ(Draws(6), streamOf43);
        // A stale token leaves the match under way alone.
        engine::Random::EndMatch(first);
        engine::Random::EndMatch(0);
        EXPECT_TRUE(engine::Random::InMatch());
        engine::Random::EndMatch(second);
        EXPECT_FALSE(engine::Random::InMatch());
    }

    // Seed during a match reseeds the match's stream too (a test seeding in
    // a battle scene gets the seed's draws).
    const uint64_t token = engine::Random::BeginMatch();
    engine::Random::Seed(42);
    EXPECT_EQ(Draws(6), firstSix);
    engine::Random::EndMatch(token);
    EXPECT_EQ(Draws(6), firstSix);
}

// Looks draw from a stream of their own: a match draws the same whether or not
// its pages drew names and ranks, and a seed repeats the looks too.
TEST_F(EngineTest, LooksNeverMoveTheMatchOrTheRunStream) {
    engine::Random::Seed(42);
    const std::vector<int> runFromSeed = Draws(6);
    std::vector<int> looks;
    for (int i = 0; i < 6; ++i) looks.push_back(engine::Random::LookInt(0, 1 << 30));
    EXPECT_NE(looks, runFromSeed);  // not the run's draws again

    engine::Random::Seed(42);
    const uint64_t quiet = engine::Random::BeginMatch();
    const std::vector<int> matchAlone = Draws(6);
    engine::Random::EndMatch(quiet);

    engine::Random::Seed(42);
    const uint64_t token = engine::Random::BeginMatch();
    std::vector<int> matchWithLooks;
    std::vector<int> looksInMatch;
    for (int i = 0; i < 6; ++i) {
        looksInMatch.push_back(engine::Random::LookInt(0, 1 << 30));
        const float v = engine::Random::LookValue();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        matchWithLooks.push_back(engine::Random::Int(0, 1 << 30));
    }
    engine::Random::EndMatch(token);
    EXPECT_EQ(matchWithLooks, matchAlone);
    EXPECT_EQ(looksInMatch.front(), looks.front());  // reseeded with the run
    EXPECT_EQ(Draws(6), runFromSeed);                // the run never moved either
    EXPECT_EQ(engine::Random::LookInt(3, 3), 3);
}
