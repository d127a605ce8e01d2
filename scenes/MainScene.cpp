// "Scenes/MainScene", build position 1: the main page (title, gold, start
// button, the row of feature icons, settings) and every page of the main
// screen under "/MainCanvas", at the paths MainCanvas and the pages look up.
// Laid out for the 720 x 1280 portrait reference.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Format.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "scenes/CompliancePages.h"
#include "scenes/MainExtras.h"
#include "scenes/MainUi.h"
#include "scenes/RecordsPage.h"
#include "scenes/RulesPage.h"
#include "scenes/Scenes.h"
#include "services/JavaBridge.h"
#include "services/SkillType.h"
#include "services/SoundManager.h"
#include "ui/battle/BattleSprites.h"
#include "ui/main/GoldFeedback.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/MainPages.h"
#include "ui/main/ShowFps.h"
#include "ui/main/UiGoldGetPage.h"
#include "ui/main/UiPop.h"
#include "ui/main/UiRankPage.h"
#include "ui/main/UiRecordsPage.h"
#include "ui/main/UiRulesPage.h"
#include "ui/main/UiSelectMode.h"
#include "ui/main/UiShopPage.h"
#include "ui/main/UiSigninPage.h"
#include "ui/main/UiSkillBookPage.h"
#include "ui/main/UiSprites.h"
#include "ui/main/UiTaskPage.h"
#include "ui/main/UiTurnPage.h"

// Declared here for RegisterMainScene, so that registering the scene registers its templates as
// well.
void RegisterMainTemplates();

namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using mainui::AddButton;
using mainui::Label;
using mainui::Picture;
using Canvas = engine::Ref<MainCanvas>;

// Calls f on the controller, if it still exists.
std::function<void()> On(Canvas canvas, void (MainCanvas::*f)()) {
    return [canvas, f] {
        if (canvas) (canvas.Get()->*f)();
    };
}
// The same for methods that take a flag, where one method both opens and closes: On(c,
// &MainCanvas::OpenTurn, true) would open the wheel page and the same call with false is its close
// action.
std::function<void()> On(Canvas canvas, void (MainCanvas::*f)(bool), bool arg) {
    return [canvas, f, arg] {
        if (canvas) (canvas.Get()->*f)(arg);
    };
}
// Binds a button to a method of a page component. The raw pointer is used just to make the Ref;
// the returned function keeps the Ref, so a press after the component is gone does nothing.
template <typename T>
std::function<void()> OnPage(T* page, void (T::*f)()) {
    engine::Ref<T> target(page);
    return [target, f] {
        if (target) (target.Get()->*f)();
    };
}

// Opening fades the page in over a dimmed screen; closing fades it out and
// lets taps through once it is gone, so a closed page may stay active.
void AddPageClips(engine::Animator& animator) {
    AnimationClip open;
    // BlocksTaps is 1 from the first moment, while the page is still transparent, so a quick
    // second tap during the fade cannot reach the buttons underneath.
    open.Track(AnimProperty::Alpha, {{0.0f, 0.0f}, {0.22f, 1.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 1.0f}});
    // The state names come from MainCanvas, so the builder and the controller cannot drift apart
    // on them.
    animator.AddState(MainCanvas::kOpenPage, open);
    AnimationClip close;
    close.Track(AnimProperty::Alpha, {{0.0f, 1.0f}, {0.18f, 0.0f}})
        .Track(AnimProperty::BlocksTaps, mainui::BlockTapsUntil(0.18f));
    animator.AddState(MainCanvas::kClosePage, close);
}

// A page: a dimmed full-screen root catching every tap under it, with its
// animator, and a "Frame" panel with a ribbon title and a close button.
GameObject& AddPage(GameObject& canvas, const std::string& name, Vector2 pos, Vector2 size,
                    const std::string& title, std::function<void()> close) {
    // Unlike extrapage::Add, this leaves the root active and its closing clip has no Active track.
    // The frame is returned, not the root, because the builders fill the frame; they get the root
    // back through frame.parent().
    GameObject& page = canvas.AddChild(name);
    page.SetStretch();
    // With no sprite this is a plain black sheet at 62% opacity. Its raycastTarget is left alone,
    // while decorations turn theirs off, because this image has to stop the presses.
    page.AddComponent<engine::Image>("", Color{0, 0, 0, 0.62f});
    AddPageClips(*page.AddComponent<engine::Animator>());
    GameObject& frame = page.AddChild("Frame");
    frame.SetCenterRect(pos, size);
    frame.AddComponent<engine::Image>(Ui::kSpritePagePanel);
    frame.AddComponent<mainui::FramePop>();
    GameObject& head = frame.AddChild("Title");
    // y grows downwards, so -size.y / 2 is the top edge of the panel. With a height of 720 the
    // ribbon is centred at -360, and half of its 88 units stand above the panel.
    head.SetCenterRect({0, -size.y / 2}, {360, 88});
    head.AddComponent<engine::Image>(Ui::kSpriteRibbon)->raycastTarget = false;
    Label(head, "Text", title, {0, -2}, {360, 88}, 42, mainui::kWhite, true).outline = true;
    // An empty close, as BuildPop passes, gives a page with neither a close button nor an Escape
    // key, so the player has to leave it through the page's own buttons.
    if (close) {
        // The button's centre lies 26 units inside the top right corner: for a 640 x 720 panel
        // that is x = 294, y = -334.
        GameObject& button =
            AddButton(frame, "Close", Ui::kSpriteClose, "", {size.x / 2 - 26, -size.y / 2 + 26},
                      {72, 72}, 0, std::move(close));
        mainui::CloseOnEscape(page, button);
    }
    return frame;
}

// Makes an empty list. The rows belong under the child "Content", which the ScrollList is pointed
// at, and stand 12 units apart.
engine::ScrollList& AddList(GameObject& frame, const std::string& name, Vector2 pos, Vector2 size) {
    GameObject& list = frame.AddChild(name);
    list.SetCenterRect(pos, size);
    auto* scroll = list.AddComponent<engine::ScrollList>();
    GameObject& content = list.AddChild("Content");
    content.SetStretch();
    scroll->content = engine::Ref<GameObject>(&content);
    scroll->spacing = 12;
    return *scroll;
}

// The handle of a page made by AddPage, given its frame.
template <typename T>
MainPageHandle HandleOf(GameObject& frame, T* page, void (T::*openMe)()) {
    // frame must be the panel returned by a page builder: its parent is taken as the page root,
    // and the root's Animator goes into the handle. The last two fields start empty.
    GameObject& root = *frame.parent();
    MainPageHandle handle{engine::Ref<GameObject>(&root),
                          engine::Ref<engine::Animator>(root.GetComponent<engine::Animator>()),
                          {},
                          {}};
    // Pages without an opening method of their own pass nullptr and keep an empty openMe, as the
    // mode selection does.
    if (page && openMe) handle.openMe = OnPage(page, openMe);
    return handle;
}

// The handle of a page that opens and closes itself.
template <typename T>
MainPageHandle SelfOpening(T& page) {
    // T needs both OpenMe and Close, and its root a child named "Frame", which is dereferenced
    // unchecked. Filling in close is what sets these handles apart: the other pages leave it empty
    // and close through the controller.
    MainPageHandle handle = HandleOf(*page.gameObject().Find("Frame"), &page, &T::OpenMe);
    handle.close = OnPage(&page, &T::Close);
    return handle;
}

using RedDots = std::array<engine::Ref<GameObject>, kMainPageCount>;

// ---- main page

RedDots BuildMainPage(GameObject& canvas, Canvas c, MainCanvas::Parts& parts) {
    // Indexed by page id, not by dock slot, so that Build can pair each dot with its page. Pages
    // without a dot keep an empty Ref.
    RedDots dots;
    GameObject& page = canvas.AddChild("MainPage");
    page.SetStretch();
    // parts is filled in along the way: each piece the controller has to change later is stored as
    // soon as it is made.
    parts.mainPage = engine::Ref<GameObject>(&page);
    GameObject& background = page.AddChild("Background");
    background.SetStretch();
    background.AddComponent<engine::Image>(Ui::kSpriteMainBackground)->raycastTarget = false;

    // Title art
    Picture(page, "Emblem", Ui::kSpriteEmblem, {0, -330}, {200, 200});
    engine::Text& title = Label(page, "Title", "陆军棋", {0, -160}, {640, 130}, 104,
                                Color::RGBA(255, 226, 120), true);
    title.outline = true;
    Label(page, "Subtitle", "技能对战 · 暗棋", {0, -75}, {500, 50}, 32, Color::RGBA(235, 225, 190));

    // Gold at the top, with its add button (free gold)
    GameObject& money = page.AddChild("Money");
    money.SetCenterRect({-150, -575}, {300, 70});
    money.AddComponent<engine::Image>(Ui::kSpriteTopBar)->raycastTarget = false;
    Picture(money, "Coin", Ui::kSpriteCoin, {-118, 0}, {66, 66});
    engine::Text& amount =
        Label(money, "MoneyNum", "0", {-5, 0}, {160, 56}, 34, mainui::kGold, true);
    amount.outline = true;
    parts.gold = engine::Ref<engine::Text>(&amount);
    amount.oneLine = true;
    // Opens the free gold page; the same method with false is that page's close action.
    AddButton(money, "Add", Ui::kSpriteAdd, "", {122, 0}, {58, 58}, 0,
              On(c, &MainCanvas::OpenAddGold, true));

    // Settings: the button and its drop-down frame with the two switches
    GameObject& set = page.AddChild("Set");
    set.SetCenterRect({290, -575}, {96, 96});
    auto* setAni = set.AddComponent<engine::Animator>();
    parts.set = engine::Ref<engine::Animator>(setAni);
    GameObject& setButton = AddButton(set, "Button", Ui::kSpriteGear, "", {0, 0}, {88, 88}, 0,
                                      On(c, &MainCanvas::OpenSet));
    GameObject& frame = set.AddChild("Frame");
    // Hangs just below the gear: the top edge is at 217 - 157.5 = 59.5, while the 88-unit button
    // ends at 44. Shifted left by 60, the right edge comes to 290 - 60 + 115 = 345, inside the 360
    // of half a screen.
    frame.SetCenterRect({-60, 217}, {230, 315});
    frame.AddComponent<engine::Image>(Ui::kSpritePanel);
    {
        // Both helpers below ask the controller at the time of the press, so they follow its state
        // and keep no copy of it.
        auto setIsOpen = [c] { return c && c->setIsOpen(); };
        auto* outside = frame.AddComponent<mainui::FoldOnOutsidePress>();
        // The gear lies outside the frame and already calls OpenSet, the same method as fold.
        // Naming it as the toggle marks the press that must not be handled twice, which would open
        // and fold the frame in one go.
        outside->toggle = engine::Ref<GameObject>(&setButton);
        outside->isOpen = setIsOpen;
        outside->fold = On(c, &MainCanvas::OpenSet);
        auto* back = frame.AddComponent<engine::BackKey>();
        // The back key works through the gear button, so it takes the same path as a tap on it.
        back->button = engine::Ref<engine::Button>(setButton.GetComponent<engine::Button>());
        back->isOpen = setIsOpen;
    }
    auto* frameAni = frame.AddComponent<engine::Animator>();
    AnimationClip drop;
    // Slides the frame down by 24 units while it fades in, and takes taps from the start.
    drop.Track(AnimProperty::Alpha, {{0.0f, 0.0f}, {0.15f, 1.0f}})
        .Track(AnimProperty::OffsetY, {{0.0f, -24.0f}, {0.15f, 0.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 1.0f}});
    frameAni->AddState("Drop", drop);
    AnimationClip fold;
    // Taps pass through as soon as folding starts, unlike on the full pages, which hold them until
    // the fade is over. At 0.12 s the frame switches itself off.
    fold.Track(AnimProperty::Alpha, {{0.0f, 1.0f}, {0.12f, 0.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 0.0f}})
        .Track(AnimProperty::Active, {{0.0f, 1.0f}, {0.12f, 0.0f}});
    frameAni->AddState("Fold", fold);
    engine::Ref<engine::Animator> frameRef(frameAni);
    AnimationClip openSet, closeSet;
    // Two animators work together: the controller plays a state on "Set", and an event at time 0
    // starts the matching clip on the frame. The detour is needed because a folded frame is
    // inactive; it has to be switched on before "Drop" can play.
    openSet.Event(0, [frameRef] {
        if (!frameRef) return;
        frameRef->gameObject().SetActive(true);
        frameRef->Play("Drop");
    });
    closeSet.Event(0, [frameRef] {
        // Closing settings that are already folded plays nothing. "Fold" begins with Active at 1,
        // so starting it on a hidden frame could bring the frame back for a moment.
        if (frameRef && frameRef->gameObject().activeSelf()) frameRef->Play("Fold");
    });
    setAni->AddState("Ui_OpenSet", openSet);
    setAni->AddState("Ui_CloseSet", closeSet);
    // Starts folded, to match the first press on the gear, which opens it.
    frame.SetActive(false);
    const std::array<std::pair<const char*, const char*>, 2> switches = {
        std::pair{"MusicClose", "音乐"}, std::pair{"SoundClose", "音效"}};
    for (size_t i = 0; i < switches.size(); ++i) {
        // Rows are 95 apart: music at -92.5, sound at 2.5. The pace switch added after the loop
        // takes the next step, 97.5, so a further row here would collide with it.
        float y = -92.5f + 95.0f * static_cast<float>(i);
        GameObject& sw =
            AddButton(frame, switches[i].first, Ui::kSpriteGear, "", {-55, y}, {76, 76}, 0,
                      i == 0 ? On(c, &MainCanvas::SetMusic) : On(c, &MainCanvas::SetSound));
        sw.GetComponent<engine::Image>()->sprite = Ui::kSpriteSwitch;
        Label(sw, "Name", switches[i].second, {0, 0}, {76, 76}, 26, mainui::kWhite, true).outline =
            true;
        // The off mark is a thin bar turned by 45 degrees across the switch. It ignores presses,
        // so a tap on it still reaches the switch below.
        GameObject& mark = sw.AddChild("Close");
        mark.SetCenterRect({0, 0}, {84, 12});
        mark.anim.rotation.z = 45;
        mark.AddComponent<engine::Image>(Ui::kSpriteOffMark)->raycastTarget = false;
        (i == 0 ? parts.musicClose : parts.soundClose) = engine::Ref<GameObject>(&mark);
        Label(frame, std::string(switches[i].first) + "Text", i == 0 ? "背景音乐" : "按键音效",
              {45, y}, {120, 40}, 24, mainui::kInk, true);
    }
    AddPaceSwitch(frame, 97.5f);

    // The big start button
    GameObject& frameStart = page.AddChild("FrameStart");
    frameStart.SetCenterRect({0, 120}, {460, 170});
    parts.start = engine::Ref<GameObject>(&AddButton(frameStart, "Start", Ui::kSpriteButtonStart,
                                                     "开始游戏", {0, 0}, {440, 150}, 60,
                                                     On(c, &MainCanvas::OpenSelectMode, true)));

    // The feature icons: round, with their names; some carry a red dot
    GameObject& dock = page.AddChild("Dock");
    dock.SetCenterRect({0, 420}, {700, 200});
    dock.AddComponent<engine::Image>(Ui::kSpriteTopBar)->raycastTarget = false;
    // Walks the slots 0, 1, 2 and so on until no row claims the next one. Slots must therefore run
    // without a gap: with 0, 1 and 3 the loop ends at 2 and the page of slot 3 gets no icon. If
    // two rows share a slot, the later one wins. Rows with a negative slot are left out of the
    // dock.
    for (int slot = 0;; ++slot) {
        const MainPageRow* f = nullptr;
        for (const MainPageRow& row : MainPages())
            if (row.slot == slot) f = &row;
        if (!f) break;
        // Icons are 104 wide and 116 apart, which leaves 12 between them. Slot 0 is at -290 and
        // slot 5 at -290 + 580 = 290, so six icons fill the 700-unit dock; a seventh at 406 would
        // leave the 720-unit screen.
        float x = -290.0f + 116.0f * static_cast<float>(slot);
        const MainPageId id = f->id;
        GameObject& icon = AddButton(page, f->dock, Ui::FeatureIconName(slot), "", {x, 400},
                                     {104, 104}, 0, [c, id] {
                                         if (c) c->OpenPage(id, true);
                                     });
        Label(icon, "Name", f->caption, {0, 78}, {116, 40}, 28, mainui::kWhite, true).outline =
            true;
        if (f->red) {
            GameObject& dot = icon.AddChild("RedPoint");
            dot.SetCenterRect({38, -38}, {30, 30});
            dot.AddComponent<engine::Image>(Ui::kSpriteRedDot)->raycastTarget = false;
            dot.SetActive(false);
            // The dot starts hidden and is handed over through this table; Build puts it into the
            // handle of the page with the same id.
            dots[static_cast<size_t>(id)] = engine::Ref<GameObject>(&dot);
        }
    }

    // Shown by the start-up checks when the remote switches ask for it.
    GameObject& privacy = page.AddChild("Privacy");
    parts.privacy = engine::Ref<GameObject>(&privacy);
    privacy.SetCenterRect({-260, 600}, {170, 50});
    privacy.AddComponent<engine::Image>("", Color{0, 0, 0, 0.25f});
    // Gets no listener here; BuildCompliancePages adds it, so this object has to exist before that
    // call.
    privacy.AddComponent<engine::Button>();
    Label(privacy, "Label", "隐私政策", {0, 0}, {170, 50}, 24, Color::RGBA(230, 230, 220));
    privacy.SetActive(false);
    Label(page, "Notice", "抵制不良游戏，拒绝盗版游戏。适度游戏益脑，沉迷游戏伤身。", {0, 550},
          {680, 40}, 20, Color::RGBA(210, 220, 200));
    return dots;
}

// ---- mode selection

MainPageHandle BuildSelectMode(GameObject& canvas, Canvas c) {
    // The close button and Escape both end in OpenSelectMode(false), so the controller learns of
    // every way out that the frame offers.
    GameObject& frame = AddPage(canvas, "SelectMode", {0, -40}, {640, 720}, "选择模式",
                                On(c, &MainCanvas::OpenSelectMode, false));
    GameObject& page = *frame.parent();
    auto* selectMode = page.AddComponent<UiSelectMode>();

    GameObject& mode = frame.AddChild("Mode");
    mode.SetCenterRect({0, -180}, {560, 170});
    mode.AddComponent<engine::Image>(Ui::kSpriteTabOn)->raycastTarget = false;
    Label(mode, "ModeName", "暗棋 · 技能对战", {0, -30}, {520, 56}, 38, mainui::kWhite, true)
        .outline = true;
    Label(mode, "ModeInfo", "对手棋子全程暗置，每步之后使用一个战斗技能", {0, 35}, {540, 44}, 23,
          Color::RGBA(255, 244, 220));

    // Modes still to come tell so.
    const std::array<const char*, 3> later = {"经典翻棋", "四国军棋", "好友对战"};
    // These buttons stand at x = -190, 0 and 190 and share one action, since none of the modes can
    // be started yet.
    for (size_t i = 0; i < later.size(); ++i) {
        GameObject& other = AddButton(frame, engine::Format("Later{0}", i), Ui::kSpriteTabOff, "",
                                      {-190.0f + 190.0f * static_cast<float>(i), 20}, {170, 110}, 0,
                                      On(c, &MainCanvas::CommingSoon));
        Label(other, "Name", later[i], {0, -14}, {170, 44}, 28, mainui::kInk, true);
        Label(other, "Soon", "敬请期待", {0, 26}, {170, 34}, 20, mainui::kSoftInk);
    }

    // One Ref serves the level buttons and the start button; each lambda takes its own copy.
    engine::Ref<UiSelectMode> target(selectMode);
    // The computer's level, marked by the page from the profile.
    Label(frame, "LevelLabel", "对手难度", {-230, 150}, {120, 44}, 26, mainui::kInk, true);
    // The number of buttons follows kLevelNames. They are 130 wide and stand at -90, 50 and 190; a
    // fourth at 330 would be centred beyond the panel's right edge at 320, so a longer list needs
    // a new layout.
    for (int i = 0; i < static_cast<int>(UiSelectMode::kLevelNames.size()); ++i) {
        AddButton(frame, engine::Format("Level{0}", i), Ui::kSpriteTabOff,
                  UiSelectMode::kLevelNames[static_cast<std::size_t>(i)],
                  {-90.0f + 140.0f * static_cast<float>(i), 150}, {130, 66}, 28, [target, i] {
                      if (target) target->SelectLevel(i);
                  });
    }
    // A child of the page, not of the frame, so its position counts from the middle of the screen:
    // y = 230 here is 270 in the frame, which is centred at -40.
    AddButton(page, "StartButton", Ui::kSpriteButtonStart, "开始游戏", {0, 230}, {380, 130}, 52,
              [target] {
                  if (target) target->Modle1GameStart();
              });
    // The template argument is spelled out because T cannot be deduced from a plain nullptr.
    return HandleOf<UiSelectMode>(frame, selectMode, nullptr);
}

// ---- sign-in

MainPageHandle BuildSigninPage(GameObject& canvas, Canvas c) {
    GameObject& frame = AddPage(canvas, "SigninPage", {0, -20}, {660, 820}, "七日签到",
                                On(c, &MainCanvas::OpenSignin, false));
    auto* signin = frame.parent()->AddComponent<UiSigninPage>();
    Label(frame, "Hint", "每天签到一次，奖励逐日提升", {0, -320}, {560, 44}, 26, mainui::kSoftInk);
    GameObject& reg = frame.AddChild("Register");
    reg.SetCenterRect({0, -60}, {620, 420});
    for (int slot = 0; slot < 7; ++slot) {
        const bool last = slot == 6;
        // Four days in the upper row and three in the lower, each row centred: slots 0 to 3 run
        // from -225 to 225, slots 4 to 6 from -150 to 150. Day 6 is slot 5, so x = -150 + 150 = 0
        // and y = 100.
        float x = slot < 4 ? -225.0f + 150.0f * static_cast<float>(slot)
                           : -150.0f + 150.0f * static_cast<float>(slot - 4);
        float y = slot < 4 ? -100.0f : 100.0f;
        GameObject& day = reg.AddChild(engine::Format("Day{0}", slot + 1));
        day.SetCenterRect({x, y}, {last ? 140.0f : 136.0f, 180});
        day.AddComponent<engine::Image>(Ui::kSpriteSlot)->raycastTarget = false;
        Label(day, "Name", engine::Format("第{0}天", slot + 1), {0, -62}, {130, 40}, 26,
              mainui::kInk, true);
        Picture(day, "Coin", Ui::kSpriteCoin, {0, 0}, {64, 64});
        // Read by slot, so signReward needs an entry for each of the seven days.
        Label(day, "Num", std::to_string(UiSigninPage::signReward[static_cast<size_t>(slot)]),
              {0, 60}, {130, 40}, 28, Color::RGBA(200, 90, 20), true);
        // A dark cover over the day's cell, kept as a sibling named "Got1" to "Got7" so that it
        // can be switched on without touching the cell. It starts hidden.
        GameObject& got = reg.AddChild(engine::Format("Got{0}", slot + 1));
        got.SetCenterRect({x, y}, {136, 180});
        got.AddComponent<engine::Image>("", Color{0, 0, 0, 0.35f})->raycastTarget = false;
        Picture(got, "Check", Ui::kSpriteCheck, {0, -4}, {84, 84});
        Label(got, "Text", "已签到", {0, 60}, {130, 40}, 26, mainui::kWhite, true).outline = true;
        got.SetActive(false);
    }
    AddButton(frame, "Get", Ui::kSpriteBattleButtonGreen, "签到", {0, 270}, {320, 110}, 46,
              OnPage(signin, &UiSigninPage::Register));
    // Takes exactly the rectangle of the "Get" button, so the two are meant to take turns. This
    // one starts hidden and has no click action.
    GameObject& geted = frame.AddChild("Geted");
    geted.SetCenterRect({0, 270}, {320, 110});
    geted.AddComponent<engine::Image>(Ui::kSpriteBattleButtonGray)->raycastTarget = false;
    Label(geted, "Label", "今日已签到", {0, 0}, {320, 110}, 38, mainui::kWhite, true).outline =
        true;
    geted.SetActive(false);
    return HandleOf(frame, signin, &UiSigninPage::OpenMe);
}

// ---- tasks

MainPageHandle BuildTaskPage(GameObject& canvas, Canvas c) {
    GameObject& frame = AddPage(canvas, "TaskPage", {0, 0}, {680, 980}, "任务",
                                On(c, &MainCanvas::OpenTask, false));
    auto* tasks = frame.parent()->AddComponent<UiTaskPage>();
    const std::array<std::pair<const char*, float>, 2> tabs = {std::pair{"Daily", -150.0f},
                                                               std::pair{"Achievement", 150.0f}};
    // Each tab is made twice at the same place, a lit picture "On" and a pressable "Off", so that
    // switching tabs is a matter of showing one and hiding the other.
    for (auto [name, x] : tabs) {
        // The sign of x tells the tabs apart, here and for the click action below. Swapping the
        // two positions without changing these tests would swap the texts and actions too.
        const char* text = x < 0 ? "每日任务" : "成就";
        GameObject& on = frame.AddChild(std::string(name) + "On");
        on.SetCenterRect({x, -400}, {260, 76});
        on.AddComponent<engine::Image>(Ui::kSpriteTabOn)->raycastTarget = false;
        Label(on, "Label", text, {0, 0}, {260, 76}, 34, mainui::kWhite, true).outline = true;
        GameObject& off = AddButton(frame, std::string(name) + "Off", Ui::kSpriteTabOff, "",
                                    {x, -400}, {260, 76}, 0,
                                    x < 0 ? OnPage(tasks, &UiTaskPage::OpenDaily)
                                          : OnPage(tasks, &UiTaskPage::OpenAchievemen));
        Label(off, "Label", text, {0, 0}, {260, 76}, 32, mainui::kSoftInk, true);
    }
    AddList(frame, "TaskList", {0, 50}, {640, 800});
    return HandleOf(frame, tasks, &UiTaskPage::OpenMe);
}

// ---- lottery wheel

// One state per winning sector: an eased spin of five turns that comes to
// rest with sector s under the pointer, well within the 5.5 s wait.
AnimationClip SpinTo(int sector) {
    constexpr float kSeconds = 4.8f;
    constexpr int kKeys = 48;
    // Sector s sits 45 * (s - 1) degrees clockwise from the top, and a positive angle turns the
    // wheel the other way, which brings it up to the pointer. Sector 3 ends at 1800 + 90 = 1890
    // degrees.
    const float end = 360.0f * 5 + 45.0f * static_cast<float>(sector - 1);
    std::vector<engine::Keyframe> keys;
    // The loop includes both ends, giving 49 keys 0.1 s apart. Halfway, at k = 24, u is 0.5 and
    // eased is 1 - 0.125 = 0.875, so seven eighths of the way is done after 2.4 s. At the last key
    // eased is exactly 1 and the wheel rests on end.
    for (int k = 0; k <= kKeys; ++k) {
        float u = static_cast<float>(k) / kKeys;
        float eased = 1 - std::pow(1 - u, 3.0f);  // fast start, long slow-down
        keys.push_back({kSeconds * u, end * eased});
    }
    AnimationClip clip;
    clip.Track(AnimProperty::RotationZ, std::move(keys));
    return clip;
}

MainPageHandle BuildTurnPage(GameObject& canvas, Canvas c) {
    GameObject& frame = AddPage(canvas, "TurnPage", {0, -10}, {680, 960}, "幸运转盘",
                                On(c, &MainCanvas::OpenTurn, false));
    auto* turn = frame.parent()->AddComponent<UiTurnPage>();
    Label(frame, "Hint", "每天免费一次，看视频可再转", {0, -400}, {560, 44}, 26, mainui::kSoftInk);

    GameObject& wheel = frame.AddChild("Turn");
    wheel.SetCenterRect({0, -20}, {580, 580});
    wheel.AddComponent<engine::Image>(Ui::kSpriteWheel)->raycastTarget = false;
    auto* spin = wheel.AddComponent<engine::Animator>();
    // The state name carries the sector number, counted from 1. Eight sectors are drawn but states
    // are made for 1 to 7, so a sector that is to win needs its state here.
    for (int s = 1; s <= 7; ++s) spin->AddState(engine::Format("Ui_Turn{0}", s), SpinTo(s));
    constexpr float kDeg = 3.14159265f / 180.0f;
    for (int k = 0; k < 8; ++k) {
        // Sector k + 1 sits k * 45 degrees clockwise from the top.
        float theta = 45.0f * static_cast<float>(k);
        // Dividing lines lie half a sector past the middle of sector k + 1. The first is at 22.5
        // degrees, about x = 57, y = -139; the cosine is negated because y grows downwards.
        float spoke = theta + 22.5f;
        GameObject& line = wheel.AddChild(engine::Format("Spoke{0}", k + 1));
        line.SetCenterRect({150 * std::sin(spoke * kDeg), -150 * std::cos(spoke * kDeg)}, {6, 250});
        line.anim.rotation.z = -spoke;
        line.AddComponent<engine::Image>(Ui::kSpriteSpoke)->raycastTarget = false;

        GameObject& sector = wheel.AddChild(engine::Format("Sector{0}", k + 1));
        // The prize sits 195 units from the hub. For k = 2 the angle is 90 degrees, which gives
        // the point (195, 0) on the right; the turn by -theta then makes its top face outwards.
        sector.SetCenterRect({195 * std::sin(theta * kDeg), -195 * std::cos(theta * kDeg)},
                             {130, 150});
        sector.anim.rotation.z = -theta;
        const int reward = UiTurnPage::lotteryReward[static_cast<size_t>(k)];
        // A reward of 0 marks a skill prize instead of gold. The table must hold eight entries, in
        // clockwise order from the top, to agree with the angles in SpinTo.
        if (reward != 0) {
            Picture(sector, "Coin", Ui::kSpriteCoin, {0, -28}, {60, 60});
            Label(sector, "Num", std::to_string(reward), {0, 26}, {130, 40}, 30,
                  Color::RGBA(200, 60, 20), true);
        } else {
            // The picture goes by position: the fourth sector shows skill 4, any other skill
            // sector skill 0. Moving a 0 in the reward table means looking at this choice again.
            Picture(sector, "Skill", Ui::SkillSpriteName(k == 3 ? 4 : 0), {0, -28}, {60, 60});
            Label(sector, "Num", "技能", {0, 26}, {130, 40}, 30, Color::RGBA(120, 60, 200), true);
        }
    }
    // Pointer, hub and button are children of the frame, not of the wheel, so they stand still
    // while it turns. The pointer's centre at -322 is just above the wheel's top edge, -20 - 290 =
    // -310.
    Picture(frame, "Pointer", Ui::kSpriteWheelPointer, {0, -322}, {80, 80});

    // Lies under the "Go" button with the same sprite and size, so the middle of the wheel stays
    // covered even while the button is not shown.
    Picture(frame, "Hub", Ui::kSpriteWheelHub, {0, -20}, {150, 150});
    GameObject& go = AddButton(frame, "Go", Ui::kSpriteWheelHub, "抽奖", {0, -20}, {150, 150}, 40,
                               OnPage(turn, &UiTurnPage::TurnGoReady));
    GameObject& ad = go.AddChild("Ad");
    ad.SetCenterRect({0, 56}, {70, 44});
    ad.AddComponent<engine::Image>(Ui::kSpriteVideo)->raycastTarget = false;
    ad.SetActive(false);
    // The page component reaches the video badge through this field, so it has to be set here; the
    // badge starts hidden.
    turn->adUi = &ad;
    Label(frame, "Rule", "奖品：金币或随机技能升一级", {0, 360}, {560, 40}, 24, mainui::kSoftInk);
    return HandleOf(frame, turn, &UiTurnPage::OpenMe);
}

// ---- skill book

MainPageHandle BuildSkillBookPage(GameObject& canvas, Canvas c) {
    GameObject& frame = AddPage(canvas, "SkillBookPage", {0, 10}, {680, 1060}, "技能书",
                                On(c, &MainCanvas::OpenSkillBook, false));
    auto* book = frame.parent()->AddComponent<UiSkillBookPage>();
    Label(frame, "Hint", "花费金币提升技能等级，对战中技能更强", {0, -460}, {600, 40}, 24,
          mainui::kSoftInk);
    AddList(frame, "Skills", {0, 40}, {640, 900});
    return HandleOf(frame, book, &UiSkillBookPage::OpenMe);
}

// ---- reward pop-up, shop, free gold

GameObject& BuildPop(GameObject& canvas) {
    // Returns the root rather than a handle, because the pop-up is not a page of the table: Build
    // passes it on among the parts.
    GameObject& frame = AddPage(canvas, "Pop", {0, -40}, {600, 640}, "恭喜获得", nullptr);
    GameObject& page = *frame.parent();
    auto* pop = page.AddComponent<UiPop>();
    // Filled by skill number, so that the component can look up a picture by the skill it has to
    // show.
    for (int i = 0; i < SkillTypeCount; ++i)
        pop->skillSprites[static_cast<size_t>(i)] = Ui::SkillSpriteName(i);
    Picture(frame, "Glow", Ui::kSpriteBattleGlow, {0, -90}, {330, 330});
    // The gold reward, grouped so that coin and number can be shown or hidden together. It
    // overlaps the skill picture made below; with both visible they would lie on top of each
    // other.
    GameObject& gift = frame.AddChild("Gift");
    gift.SetCenterRect({0, -90}, {300, 260});
    Picture(gift, "Coin", Ui::kSpriteCoin, {0, -20}, {170, 170});
    Label(gift, "Num", "0", {0, 100}, {300, 60}, 48, Color::RGBA(220, 100, 20), true).outline =
        false;
    engine::Image& skill = Picture(frame, "Skill", Ui::SkillSpriteName(0), {0, -110}, {190, 190});
    Label(skill.gameObject(), "Name", "", {0, 135}, {420, 50}, 34, mainui::kInk, true);
    // This button and "Double" are made without a click action, so whoever handles the pop-up has
    // to attach one by name.
    AddButton(frame, "Get", Ui::kSpriteBattleButtonGray, "直接领取", {-140, 220}, {240, 96}, 36,
              nullptr);
    GameObject& dbl = AddButton(frame, "Double", Ui::kSpriteBattleButtonGreen, "双倍领取",
                                {140, 220}, {240, 96}, 36, nullptr);
    Picture(dbl, "Video", Ui::kSpriteVideo, {100, -42}, {56, 38});
    return page;
}

MainPageHandle BuildShopPage(GameObject& canvas, Canvas c) {
    GameObject& frame = AddPage(canvas, "ShopPage", {0, 0}, {660, 900}, "商城",
                                On(c, &MainCanvas::OpenShop, false));
    auto* shop = frame.parent()->AddComponent<UiShopPage>();
    GameObject& money = frame.AddChild("Money");
    money.SetCenterRect({0, -330}, {360, 80});
    money.AddComponent<engine::Image>(Ui::kSpriteTopBar)->raycastTarget = false;
    Picture(money, "Coin", Ui::kSpriteCoin, {-130, 0}, {70, 70});
    engine::Text& shopAmount =
        Label(money, "MoneyNum", "0", {20, 0}, {220, 60}, 38, mainui::kGold, true);
    shopAmount.outline = true;
    shopAmount.oneLine = true;
    struct Good {
        const char* name;
        const char* price;
    };
    const std::array<Good, 4> goods = {
        {{"金币 ×1000", "¥6"}, {"金币 ×5000", "¥30"}, {"金币 ×12000", "¥68"}, {"技能礼包", "¥98"}}};
    // Two columns and two rows: i = 0 and 1 fill the upper row, 2 and 3 the lower. Good 3 is at x
    // = 150, y = 160.
    for (size_t i = 0; i < goods.size(); ++i) {
        float x = i % 2 == 0 ? -150.0f : 150.0f;
        float y = i < 2 ? -120.0f : 160.0f;
        GameObject& cell = frame.AddChild(engine::Format("Good{0}", i));
        cell.SetCenterRect({x, y}, {270, 250});
        cell.AddComponent<engine::Image>(Ui::kSpriteSlot)->raycastTarget = false;
        // Index 3 is the skill pack and gets a skill picture instead of the coin. The test depends
        // on the order of goods, so reordering the list means changing it as well.
        Picture(cell, "Coin", i == 3 ? Ui::SkillSpriteName(5) : Ui::kSpriteCoin, {0, -50},
                {100, 100});
        Label(cell, "Name", goods[i].name, {0, 25}, {260, 40}, 28, mainui::kInk, true);
        // The price is just the button's text. A press calls CommingSoon, like the modes that
        // cannot be played yet, and starts no payment from here.
        AddButton(cell, "Buy", Ui::kSpriteBattleButtonGreen, goods[i].price, {0, 85}, {170, 64}, 30,
                  On(c, &MainCanvas::CommingSoon));
    }
    AddButton(frame, "FreeGold", Ui::kSpriteButtonStart, "免费金币", {0, 370}, {300, 90}, 38,
              On(c, &MainCanvas::OpenAddGold, true));
    return HandleOf(frame, shop, &UiShopPage::OpenMe);
}

MainPageHandle BuildGoldGetPage(GameObject& canvas, Canvas c) {
    GameObject& frame = AddPage(canvas, "GoldGet", {0, -40}, {600, 620}, "免费金币",
                                On(c, &MainCanvas::OpenAddGold, false));
    auto* gold = frame.parent()->AddComponent<UiGoldGetPage>();
    Picture(frame, "Glow", Ui::kSpriteBattleGlow, {0, -100}, {300, 300});
    Picture(frame, "Coin", Ui::kSpriteCoin, {0, -110}, {170, 170});
    Label(frame, "GiftNum", "100", {0, 20}, {300, 60}, 48, Color::RGBA(220, 100, 20), true);
    Label(frame, "Hint", "每看一次视频领取一次，不限次数", {0, 90}, {540, 40}, 26,
          mainui::kSoftInk);
    // The press goes straight to the page component, while closing goes through the controller, as
    // on the other pages of this kind.
    GameObject& video = AddButton(frame, "Video", Ui::kSpriteBattleButtonGreen, "看视频领取",
                                  {0, 200}, {320, 100}, 40, OnPage(gold, &UiGoldGetPage::GetMoney));
    Picture(video, "Icon", Ui::kSpriteVideo, {140, -44}, {56, 38});
    return HandleOf(frame, gold, &UiGoldGetPage::OpenMe);
}

// ---- rank list

MainPageHandle BuildRankPage(GameObject& canvas, Canvas c) {
    GameObject& frame = AddPage(canvas, "RankPage", {0, 10}, {680, 1080}, "排行榜",
                                On(c, &MainCanvas::OpenRank, false));
    auto* rank = frame.parent()->AddComponent<UiRankPage>();
    GameObject& head = frame.AddChild("Head");
    // The titles end at -440 + 22 = -418, and the list below, 920 high around 60, begins at -400.
    // Making the list taller therefore means moving this row or the list's centre.
    head.SetCenterRect({0, -440}, {620, 44});
    Label(head, "Rank", "名次", {-240, 0}, {120, 40}, 26, mainui::kSoftInk, true);
    Label(head, "Name", "玩家", {-40, 0}, {240, 40}, 26, mainui::kSoftInk, true);
    Label(head, "Score", "积分", {220, 0}, {140, 40}, 26, mainui::kSoftInk, true);
    AddList(frame, "RankList", {0, 60}, {640, 920});
    return HandleOf(frame, rank, &UiRankPage::OpenMe);
}

// ---- coming soon

GameObject& BuildCommingSoon(GameObject& canvas) {
    GameObject& note = canvas.AddChild("CommingSoon");
    note.SetCenterRect({0, 0}, {420, 96});
    note.AddComponent<engine::Image>(Ui::kSpriteToast)->raycastTarget = false;
    Label(note, "Text", "敬请期待", {0, 0}, {420, 96}, 40, mainui::kWhite, true);
    auto* ani = note.AddComponent<engine::Animator>();
    AnimationClip clip;
    // The whole life of the note in one clip: in by 0.15 s, held until 1.3 s, gone at 1.6 s, when
    // Active switches it off. BlocksTaps stays 0, so the buttons under it keep working while it is
    // up.
    clip.Track(AnimProperty::Alpha, {{0.0f, 0.0f}, {0.15f, 1.0f}, {1.3f, 1.0f}, {1.6f, 0.0f}})
        .Track(AnimProperty::Scale, {{0.0f, 0.8f}, {0.15f, 1.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 0.0f}})
        .Track(AnimProperty::Active, {{0.0f, 1.0f}, {1.6f, 0.0f}});
    ani->AddState("Ui_CommingSoon", clip);
    return note;
}

// The builder of each page of the table.
MainPageHandle BuildPage(MainPageId id, GameObject& canvas, Canvas c) {
    // Every page id needs a case here; one without a case would get an empty handle and no objects
    // on the canvas.
    switch (id) {
        case MainPageId::SelectMode:
            return BuildSelectMode(canvas, c);
        case MainPageId::Signin:
            return BuildSigninPage(canvas, c);
        case MainPageId::Task:
            return BuildTaskPage(canvas, c);
        case MainPageId::Turn:
            return BuildTurnPage(canvas, c);
        case MainPageId::SkillBook:
            return BuildSkillBookPage(canvas, c);
        case MainPageId::Shop:
            return BuildShopPage(canvas, c);
        case MainPageId::Rank:
            return BuildRankPage(canvas, c);
        case MainPageId::GoldGet:
            return BuildGoldGetPage(canvas, c);
        case MainPageId::Rules:
            // Rules and records are built by functions of their own and close themselves, so they
            // take no controller and their handles go through SelfOpening.
            return SelfOpening(BuildRulesPage(canvas));
        case MainPageId::Records:
            return SelfOpening(BuildRecordsPage(canvas));
        // The number of ids, not a page; it is listed so that a compiler warning about unhandled
        // values can still point at a page that was forgotten.
        case MainPageId::Count:
            break;
    }
    return {};
}

// Builds the screen from the bottom up. The controller comes first, because the click actions hold
// a Ref to it, then the main page, the pages of the table, the extras, the compliance pages and
// the pop-ups. The controller receives the pages one by one and the remaining parts together at
// the end.
void Build(engine::Scene& scene) {
    Ui::RegisterMainSprites();
    // Some pages here borrow the green and gray buttons and the glow of the battle, so that set is
    // registered too.
    Ui::RegisterBattleSprites();
    // A start straight into this scene has not made them yet.
    Game::SoundManager::CreatePersistent();
    Game::JavaBridge::CreatePersistent();

    GameObject& canvas = scene.CreateObject("MainCanvas");
    canvas.SetStretch();
    canvas.AddComponent<engine::Canvas>();
    Canvas controller(canvas.AddComponent<MainCanvas>());
    MainCanvas::Parts parts;
    const RedDots dots = BuildMainPage(canvas, controller, parts);
    // The table decides which pages exist and in what order they are made. Each gets the red dot
    // of its id from the dock, or an empty Ref if it has none, before the handle is moved into the
    // controller.
    for (const MainPageRow& row : MainPages()) {
        MainPageHandle page = BuildPage(row.id, canvas, controller);
        page.redDot = dots[static_cast<size_t>(row.id)];
        controller->AdoptPage(row.id, std::move(page));
    }
    // Has to follow both BuildMainPage, whose "MainPage" it looks up by name, and the loop, which
    // makes the rules and records pages its buttons open.
    BuildMainExtras(canvas, controller);
    const CompliancePageRoots compliance = BuildCompliancePages(canvas);
    parts.checkPage = engine::Ref<GameObject>(compliance.check);
    parts.agePage = engine::Ref<GameObject>(compliance.age);
    parts.tipPage = engine::Ref<GameObject>(compliance.tip);
    parts.privacyPage = engine::Ref<GameObject>(compliance.privacy);
    // Made after the pages, since later siblings are drawn over earlier ones and a reward or a
    // note must show above an open page.
    parts.pop = engine::Ref<GameObject>(&BuildPop(canvas));
    parts.commingSoon = engine::Ref<GameObject>(&BuildCommingSoon(canvas));
    // Comes once every field has been filled in; parts is moved from here and must not be read
    // afterwards.
    controller->AdoptParts(std::move(parts));
    ShowFps::AddTo(canvas);
    GoldFeedback::Build(scene);
}

}  // namespace

// Nothing is built at this point: Build is handed over and runs when the scene is loaded.
void RegisterMainScene() {
    engine::SceneManager::Register("Scenes/MainScene", Build, 1);
    RegisterMainTemplates();
}
