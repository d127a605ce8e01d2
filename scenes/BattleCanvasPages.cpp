// The battle screen's pages under "BattleCanvas": the header with the tip,
// show-heads and surrender buttons, the pairing page, the skill trial, choice
// and announcement pages, the two surrender pages and the win and lose pages,
// each with its animator, and the screen controller on the canvas itself.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "scenes/ArrangePage.h"
#include "scenes/RulesPage.h"
#include "services/ButtonSoundPlay.h"
#include "services/SkillType.h"
#include "services/SoundManager.h"
#include "ui/battle/BattleCanvas.h"
#include "ui/battle/BattleSprites.h"
#include "ui/battle/ThinkingSign.h"
#include "ui/battle/UiGamePage.h"
#include "ui/battle/UiMatchPage.h"
#include "ui/battle/UiSelectSkillPage.h"
#include "ui/battle/UiSkillPlayPage.h"
#include "ui/battle/UiSkillTryPage.h"
#include "ui/main/UiSprites.h"

namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::Vector2;

// RGBA takes channels from 0 to 255, while the brace form used for the dark fills below takes
// fractions, such as an alpha of 0.62. The two must not be mixed.
const Color kInk = Color::RGBA(90, 56, 22);
const Color kSoftInk = Color::RGBA(120, 92, 60);
const Color kWhite = Color::RGBA(255, 255, 255);
const Color kGold = Color::RGBA(255, 222, 120);

// Adds a child object holding one text, placed by its centre relative to the parent's centre, with
// y growing downwards. The text is returned so that the caller can set outline, alignment or
// fitting, or keep a reference for a page to fill in later.
engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text,
                    Vector2 pos, Vector2 size, int fontSize, Color color, bool bold = false) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    auto* label = o.AddComponent<engine::Text>(text, fontSize, color);
    label->bold = bold;
    return *label;
}

// Pictures let taps through unless the caller asks otherwise. That matters where one lies on a
// button, as on the skill cards: it would otherwise sit between the finger and the card.
engine::Image& Picture(GameObject& parent, const std::string& name, const std::string& sprite,
                       Vector2 pos, Vector2 size, bool catchesTaps = false) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    auto* image = o.AddComponent<engine::Image>(sprite);
    image->raycastTarget = catchesTaps;
    return *image;
}

// A button with its picture, click sound and a centred label; handler runs
// on every click while the target still exists.
GameObject& AddButton(GameObject& parent, const std::string& name, const std::string& sprite,
                      const std::string& text, Vector2 pos, Vector2 size, int fontSize,
                      std::function<void()> handler) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    o.AddComponent<engine::Image>(sprite);
    auto* button = o.AddComponent<engine::Button>();
    o.AddComponent<Game::ButtonSoundPlay>(Game::SoundManager::kButtonClip);
    // A null handler is allowed and simply adds no listener here. Tip, Shou, the pairing page's
    // Sure, TryNow and the trial's Close are built that way, so their clicks have to be hooked up
    // by other code.
    if (handler) button->AddListener(std::move(handler));
    // An empty text makes no Label child at all. The skill cards use this, with a font size of 0,
    // and lay their own picture and texts on the button instead.
    if (!text.empty()) {
        engine::Text& label = Label(o, "Label", text, {0, 0}, size, fontSize, kWhite, true);
        label.outline = true;
    }
    return o;
}

// Calls f on the screen controller, if it still exists.
std::function<void()> OnCanvas(engine::Ref<BattleCanvas> canvas, void (BattleCanvas::*f)()) {
    // The reference is captured by value and tested at the click, not when the button is built, so
    // a handler that outlives the controller does nothing instead of calling into a destroyed
    // object.
    return [canvas, f] {
        if (canvas) (canvas.Get()->*f)();
    };
}

// A full-screen page root: dims the board well under its opaque panel, so the
// page reads on its own, and catches every tap under it.
GameObject& AddPage(GameObject& canvas, const std::string& name, float dim = 0.76f) {
    GameObject& page = canvas.AddChild(name);
    page.SetStretch();
    // Unlike the decorations, this image keeps its raycastTarget as it comes, and that is what
    // stops taps from reaching the board. Switching it off would leave the page looking the same
    // but open to taps beneath.
    page.AddComponent<engine::Image>("", Color{0, 0, 0, dim});
    return page;
}

// Opening pops the page in; closing fades it out and lets taps through, so a
// closed page may stay active.
void AddPageClips(engine::Animator& animator) {
    AnimationClip open;
    // Each key is a time and a value. The scale overshoots, from 0.85 to 1.04 at 0.18, and settles
    // at 1 at 0.26, while taps are blocked from the first moment, before the page is fully
    // visible.
    open.Track(AnimProperty::Alpha, {{0.0f, 0.0f}, {0.2f, 1.0f}})
        .Track(AnimProperty::Scale, {{0.0f, 0.85f}, {0.18f, 1.04f}, {0.26f, 1.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 1.0f}});
    animator.AddState("Ui_OpenPage", open);
    AnimationClip close;
    // BlocksTaps drops to 0 at time 0, not at the end of the fade, so a second tap during the 0.2
    // of fading cannot press the closing page's buttons again. The state's name is also compared
    // in CloseOnEscape, so both must be renamed together.
    close.Track(AnimProperty::Alpha, {{0.0f, 1.0f}, {0.2f, 0.0f}})
        .Track(AnimProperty::Scale, {{0.0f, 1.0f}, {0.2f, 0.9f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 0.0f}});
    animator.AddState("Ui_ClosePage", close);
}

// Escape closes the page by this button while it is open and not closing.
void CloseOnEscape(GameObject& page, GameObject& button) {
    auto* key = page.AddComponent<engine::BackKey>();
    key->button = engine::Ref<engine::Button>(button.GetComponent<engine::Button>());
    // The animator is looked up once, while the page is being built, so PageAnimator has to run
    // before this. Without one the test below would report the page as open at all times; with
    // one, every state other than Ui_ClosePage counts as open.
    engine::Ref<engine::Animator> animator(page.GetComponent<engine::Animator>());
    key->isOpen = [animator] { return !animator || animator->currentState() != "Ui_ClosePage"; };
}

engine::Animator& PageAnimator(GameObject& page) {
    auto* animator = page.AddComponent<engine::Animator>();
    AddPageClips(*animator);
    return *animator;
}

// The position in the list is the skill's number: entry i holds the name for skill i, for every i
// below SkillTypeCount. The pages receive the list in this order, so it must not be sorted or
// thinned out.
std::vector<std::string> SkillSprites() {
    std::vector<std::string> sprites;
    for (int i = 0; i < SkillTypeCount; ++i) sprites.push_back(Ui::SkillSpriteName(i));
    return sprites;
}

// A panel in the main screen's style with a banner title over its top edge.
GameObject& AddFrame(GameObject& page, Vector2 pos, Vector2 size, const std::string& title,
                     const char* banner = Ui::kSpriteBattleBanner) {
    GameObject& frame = page.AddChild("Frame");
    frame.SetCenterRect(pos, size);
    frame.AddComponent<engine::Image>(Ui::kSpritePanel);
    GameObject& head = frame.AddChild("Title");
    // The head is centred on the frame's top edge, half above it and half inside. In a frame 700
    // high it lies at y = -350 and reaches 48 down into the panel, so the first line of content
    // has to start below that.
    head.SetCenterRect({0, -size.y / 2}, {380, 96});
    head.AddComponent<engine::Image>(banner)->raycastTarget = false;
    engine::Text& text = Label(head, "Text", title, {0, -4}, {380, 96}, 46, kWhite, true);
    text.outline = true;
    return frame;
}

// A name of any length stays on its line instead of running into the next.
void FitName(engine::Text& name) {
    // Best fit may shrink the text down to 14, from a nominal 28 in the header and 34 on the
    // pairing page. Together with oneLine this keeps a long name inside its box without wrapping
    // onto the line below.
    name.resizeTextForBestFit = true;
    name.oneLine = true;
    name.resizeTextMinSize = 14;
}

// This page lies over the running match, so it is not made with AddPage: there is no full-screen
// image to dim the board or catch its taps, and the header bar lets taps through as well.
void BuildGamePage(GameObject& canvas, engine::Ref<BattleCanvas> screen) {
    GameObject& page = canvas.AddChild("GamePage");
    page.SetStretch();
    page.AddComponent<Ui::UiGamePage>();

    GameObject& bar = page.AddChild("Header");
    bar.SetRect({0, 0}, {1, 0}, {0, 0}, {0, 118}, {0.5f, 0});
    bar.AddComponent<engine::Image>(Ui::kSpriteBattleHeader)->raycastTarget = false;

    GameObject& me = page.AddChild("Me");
    me.SetRect({0, 0}, {0, 0}, {24, 20}, {250, 80}, {0, 0});
    Picture(me, "Avatar", Ui::kSpriteBattleAvatarSelf, {-85, 0}, {74, 74});
    engine::Text& selfName = Label(me, "selfName", "", {40, -12}, {170, 40}, 28, kGold, true);
    selfName.alignment = engine::TextAnchor::MiddleLeft;
    FitName(selfName);
    Label(me, "Side", "红方 · 我", {40, 20}, {170, 30}, 20, Color::RGBA(240, 200, 190)).alignment =
        engine::TextAnchor::MiddleLeft;

    GameObject& enemy = page.AddChild("Enemy");
    // Mirrors the Me block. Anchor and pivot are both on the right edge, so -24 moves the block
    // inwards by 24, and the children's x offsets change sign: the avatar is at 85 here and at -85
    // there.
    enemy.SetRect({1, 0}, {1, 0}, {-24, 20}, {250, 80}, {1, 0});
    Picture(enemy, "Avatar", Ui::kSpriteBattleAvatarEnemy, {85, 0}, {74, 74});
    engine::Text& enemyName =
        Label(enemy, "enemyName", "匹配中…", {-40, -12}, {170, 40}, 28, kGold, true);
    enemyName.alignment = engine::TextAnchor::MiddleRight;
    FitName(enemyName);
    Label(enemy, "Side", "蓝方 · 对手", {-40, 20}, {170, 30}, 20, Color::RGBA(190, 210, 240))
        .alignment = engine::TextAnchor::MiddleRight;
    // While a level of the computer thinks out its move.
    enemy.AddComponent<ThinkingSign>();
    // Starts hidden. ThinkingSign sits on the enemy block and not on this label, so its own object
    // stays active while the label is switched off.
    Label(enemy, "Thinking", "对手思考中", {-40, 56}, {170, 30}, 22, kGold, true)
        .gameObject()
        .SetActive(false);

    engine::Text& vs = Label(page, "Vs", "VS", {0, -578}, {120, 60}, 44, kGold, true);
    vs.outline = true;

    // Round buttons along the bottom edge: tip, show-heads, surrender.
    AddButton(page, "Tip", Ui::kSpriteBattleButtonRound, "规则", {-270, 570}, {100, 100}, 30,
              nullptr);
    AddButton(page, "Shou", Ui::kSpriteBattleButtonRound, "军衔", {-150, 570}, {100, 100}, 30,
              nullptr);
    GameObject& surrender =
        AddButton(page, "Surrender", Ui::kSpriteBattleButtonRed, "投降", {250, 575}, {170, 80}, 34,
                  OnCanvas(screen, &BattleCanvas::OpenSurrenderPage2));
    // Escape in a match, with no page to close, asks whether to give up.
    auto* back = surrender.AddComponent<engine::BackKey>();
    // The key points at the button on its own object, so Escape and a tap both end in
    // OpenSurrenderPage2. No isOpen test is given, unlike in CloseOnEscape, because there is no
    // page here whose state could be asked.
    back->button = engine::Ref<engine::Button>(surrender.GetComponent<engine::Button>());
    back->fallback = true;

    // BuildBattleCanvasPages finds this object by the path GamePage/FrameTip to add the button to
    // the full rules. After a rename here that button would be missing without any error.
    GameObject& tip = page.AddChild("FrameTip");
    tip.SetCenterRect({0, 200}, {640, 540});
    tip.AddComponent<engine::Image>(Ui::kSpritePanel);
    Label(tip, "Title", "规则提示", {0, -220}, {560, 60}, 40, kInk, true);
    const std::array<const char*, 6> lines = {
        "点击己方棋子选中，再点亮起的点位移动",
        "官大吃官小，同级同归于尽",
        "炸弹与任何棋子同归于尽",
        "只有工兵能排除地雷",
        "行营里的棋子不能被攻击",
        "夺下敌方军旗或让敌方无棋可走即胜利",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Label(tip, engine::Format("Line{0}", i), lines[i],
              {0, -130 + 62.0f * static_cast<float>(i)}, {580, 50}, 27, kSoftInk);
    }
}

void BuildMatchPage(GameObject& canvas) {
    // The names MatePage and Sure are relied on elsewhere: BuildArrangePage looks the page up to
    // add its own button, and the scripted player taps /BattleCanvas/MatePage/Sure. The page gets
    // no animator here, so it has none of the usual open and close states.
    GameObject& page = AddPage(canvas, "MatePage", 0.78f);
    page.AddComponent<UiMatchPage>();
    GameObject& mate = page.AddChild("Mate");
    mate.SetCenterRect({0, -60}, {640, 620});
    mate.AddComponent<engine::Image>(Ui::kSpritePanel);
    GameObject& head = mate.AddChild("Title");
    head.SetCenterRect({0, -310}, {380, 96});
    head.AddComponent<engine::Image>(Ui::kSpriteBattleBanner)->raycastTarget = false;
    Label(head, "Text", "匹配成功", {0, -4}, {380, 96}, 46, kWhite, true).outline = true;

    Picture(mate, "SelfAvatar", Ui::kSpriteBattleAvatarSelf, {-170, -120}, {170, 170});
    Label(mate, "selfNameText", "", {-170, 10}, {280, 50}, 34, kInk, true);
    Label(mate, "RankLabel", "排名", {-205, 62}, {90, 40}, 26, kSoftInk);
    Label(mate, "selfRankText", "", {-140, 62}, {90, 40}, 30, Color::RGBA(210, 60, 40), true);

    engine::Text& vs =
        Label(mate, "Vs", "VS", {0, -110}, {120, 90}, 70, Color::RGBA(230, 80, 40), true);
    vs.outline = true;

    // Groups the opponent's picture and name under one object. Its children's offsets add to its
    // own (170, -50), which puts the picture at (170, -120) and the name at y = 10, level with the
    // player's own on the left.
    GameObject& select = mate.AddChild("Select");
    select.SetCenterRect({170, -50}, {280, 300});
    Picture(select, "EnemyAvatar", Ui::kSpriteBattleAvatarEnemy, {0, -70}, {170, 170});
    FitName(Label(select, "enemyNameText", "", {0, 60}, {280, 50}, 34, kInk, true));

    Label(mate, "Mode", "暗棋 · 技能对战", {0, 150}, {560, 50}, 32, kSoftInk, true);
    Label(mate, "Hint", "对手棋子全程暗置，每步之后使用一个战斗技能", {0, 205}, {580, 40}, 24,
          kSoftInk);
    Label(mate, "Level", "", {0, 255}, {560, 40}, 26, kInk, true);

    // Ends at y = 400. BuildArrangePage puts its button at 470 with a height of 80, so starting at
    // 430; moving or enlarging this one has to keep clear of that.
    AddButton(page, "Sure", Ui::kSpriteButtonStart, "开始对战", {0, 340}, {360, 120}, 48, nullptr);
}

void BuildSkillTryPage(GameObject& canvas) {
    GameObject& page = AddPage(canvas, "SkillTrypage");
    // Has to come before CloseOnEscape at the end of this function, which takes the animator from
    // the page.
    PageAnimator(page);
    auto* tryPage = page.AddComponent<Ui::UiSkillTryPage>();
    const std::vector<std::string> sprites = SkillSprites();
    // The loop runs over the page's own container, which is filled in place and not replaced as on
    // the other two skill pages. It must therefore not be longer than SkillTypeCount, the length
    // of the list it reads from.
    for (std::size_t i = 0; i < tryPage->skillSprites.size(); ++i)
        tryPage->skillSprites[i] = sprites[i];

    GameObject& frame = AddFrame(page, {0, -40}, {620, 700}, "技能试用");
    Label(frame, "Hint", "观看视频，本局免费试用满级技能", {0, -250}, {560, 44}, 28, kSoftInk);
    GameObject& skill = frame.AddChild("Skill");
    skill.SetCenterRect({0, -110}, {190, 190});
    skill.AddComponent<engine::Image>(Ui::SkillSpriteName(0))->raycastTarget = false;
    Picture(skill, "Glow", Ui::kSpriteBattleGlow, {0, 0}, {240, 240});
    GameObject& lv = skill.AddChild("Lv");
    lv.SetCenterRect({70, 80}, {110, 44});
    lv.AddComponent<engine::Image>(Ui::kSpriteBattleLevel)->raycastTarget = false;
    Label(lv, "LvLabel", "Lv.", {-24, 0}, {50, 40}, 22, kGold, true);
    Label(lv, "LvText", "", {16, 0}, {50, 40}, 28, kGold, true);
    Picture(skill, "FullTag", Ui::kSpriteBattleTag, {-70, 80}, {100, 40});
    Label(skill, "Name", "", {0, 140}, {400, 56}, 40, kInk, true);
    GameObject& desc = skill.AddChild("skillDesc");
    desc.SetCenterRect({0, 230}, {540, 110});
    desc.AddComponent<engine::Text>("", 27, kSoftInk);

    // Both inside the frame; declining is the quieter of the two.
    AddButton(frame, "TryNow", Ui::kSpriteBattleButtonGreen, "看视频试用", {0, 205}, {330, 100}, 40,
              nullptr);
    // AddButton returns the button's object, which goes straight on to CloseOnEscape. Escape
    // therefore declines the trial, just as a tap on this button does, and never starts the video.
    CloseOnEscape(page, AddButton(frame, "Close", Ui::kSpriteBattleButtonGray, "放弃", {0, 293},
                                  {180, 60}, 28, nullptr));
}

void BuildSelectSkillPage(GameObject& canvas) {
    GameObject& page = AddPage(canvas, "SelectSkillPage", 0.6f);
    auto* select = page.AddComponent<UiSelectSkillPage>();
    // Uses its own clips instead of PageAnimator's, so there is no Ui_ClosePage state: the page
    // goes away only through one of the pick states.
    auto* animator = page.AddComponent<engine::Animator>();
    AnimationClip open;
    // The cards slide up from 120 below their place, pass it by 10 at 0.22 and come to rest at
    // 0.3, while the whole page fades in.
    open.Track(AnimProperty::Alpha, {{0.0f, 0.0f}, {0.2f, 1.0f}})
        .Track(AnimProperty::OffsetY, {{0.0f, 120.0f}, {0.22f, -10.0f}, {0.3f, 0.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 1.0f}});
    animator->AddState("Ui_SelectSkillOpen", open);
    for (int slot = 1; slot <= 3; ++slot) {
        // The picked card stays, the page fades; no second pick gets through.
        AnimationClip pick;
        pick.Track(AnimProperty::Alpha, {{0.0f, 1.0f}, {0.25f, 1.0f}, {0.5f, 0.0f}})
            .Track(AnimProperty::BlocksTaps, {{0.0f, 0.0f}});
        // The three states hold the same tracks and differ only in name, Ui_SelectSkill1 to
        // Ui_SelectSkill3, one for each slot.
        animator->AddState(engine::Format("Ui_SelectSkill{0}", slot), pick);
    }
    select->skillSprites = SkillSprites();

    engine::Text& title = Label(page, "Title", "选择技能", {0, -330}, {500, 80}, 56, kGold, true);
    title.outline = true;
    Label(page, "Hint", "点击一张卡牌，立即发动", {0, -270}, {500, 44}, 28,
          Color::RGBA(240, 230, 210));

    engine::Ref<UiSelectSkillPage> target(select);
    // The page keeps its images and descriptions in separately named fields. These arrays of
    // pointers to them let the loop below fill the fields by index, as it does with the members
    // that are arrays already.
    std::array<engine::Ref<engine::Image>*, 3> images = {&select->skillImage1, &select->skillImage2,
                                                         &select->skillImage3};
    std::array<engine::Ref<engine::Text>*, 3> texts = {&select->skillText1, &select->skillText2,
                                                       &select->skillText3};
    // Slots count from 1, as in the state names and in the argument of SelectSkill1, while the
    // arrays count from 0. The cards stand at x = -230, 0 and 230; at a width of 214 that leaves a
    // gap of 16 between them.
    for (int slot = 1; slot <= 3; ++slot) {
        const auto i = static_cast<std::size_t>(slot - 1);
        const float x = -230.0f + 230.0f * static_cast<float>(i);
        GameObject& card = AddButton(page, engine::Format("Skill{0}", slot), Ui::kSpriteBattleCard,
                                     "", {x, 20}, {214, 440}, 0, [target, slot] {
                                         if (target) target->SelectSkill1(slot);
                                     });
        *images[i] = &Picture(card, "Image", Ui::SkillSpriteName(0), {0, -130}, {150, 150});
        select->skillNames[i] = &Label(card, "Name", "", {0, -20}, {200, 50}, 32, kInk, true);
        GameObject& lv = card.AddChild("Lv");
        lv.SetCenterRect({0, 30}, {120, 40});
        lv.AddComponent<engine::Image>(Ui::kSpriteBattleLevel)->raycastTarget = false;
        Label(lv, "LvLabel", "Lv.", {-22, 0}, {50, 36}, 20, kGold, true);
        select->lvTexts[i] = &Label(lv, "LvText", "", {18, 0}, {50, 36}, 26, kGold, true);
        GameObject& full = card.AddChild("FullTag");
        full.SetCenterRect({55, -190}, {96, 38});
        full.AddComponent<engine::Image>(Ui::kSpriteBattleTag)->raycastTarget = false;
        select->fullLevelTags[i] = &full;
        *texts[i] = &Label(card, "Desc", "", {0, 130}, {190, 180}, 21, kSoftInk);
    }
}

void BuildSkillPlayPage(GameObject& canvas) {
    // Made without AddPage, because this announcement must not stop play: it has no full-screen
    // image, and its band and pictures let taps through.
    GameObject& page = canvas.AddChild("SkillPlayPage");
    page.SetStretch();
    auto* play = page.AddComponent<UiSkillPlayPage>();
    play->skillSprites = SkillSprites();
    auto* animator = page.AddComponent<engine::Animator>();
    // A short stamp: pops in, holds, fades; it never catches taps.
    AnimationClip clip;
    // The stamp lands at 1.8 times its size, dips to 0.95 and settles at 1 by 0.28. It stays fully
    // visible from 0.15 to 1.1 and is gone at 1.5, still growing slightly as it fades.
    clip.Track(AnimProperty::Alpha, {{0.0f, 0.0f}, {0.15f, 1.0f}, {1.1f, 1.0f}, {1.5f, 0.0f}})
        .Track(AnimProperty::Scale, {{0.0f, 1.8f}, {0.18f, 0.95f}, {0.28f, 1.0f}, {1.5f, 1.1f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 0.0f}});
    animator->AddState("Ui_SkillPlay", clip);
    AddPageClips(*animator);

    GameObject& band = page.AddChild("Band");
    band.SetCenterRect({0, -50}, {720, 360});
    band.AddComponent<engine::Image>("", Color{0, 0, 0, 0.62f})->raycastTarget = false;
    // Whose skill it is, over the picture, in that side's colour.
    engine::Text& who = Label(page, "Who", "", {0, -190}, {600, 60}, 40, kWhite, true);
    who.outline = true;
    play->m_Who = &who;
    // Added before the skill's picture, so the glow is drawn behind it; later children cover
    // earlier ones.
    Picture(page, "Glow", Ui::kSpriteBattleGlow, {0, -60}, {280, 280});
    play->m_Image = &Picture(page, "Image", Ui::SkillSpriteName(0), {0, -60}, {200, 200});
    engine::Text& name = Label(page, "Name", "", {0, 80}, {600, 80}, 54, kGold, true);
    name.outline = true;
    play->m_Name = &name;
}

void BuildSurrenderPages(GameObject& canvas, engine::Ref<BattleCanvas> screen) {
    // Page 1: the opponent offers to give up; accepting wins the match.
    GameObject& page1 = AddPage(canvas, "SurrenderPage1");
    // This page offers one button and no Escape binding, so nothing built here lets the player
    // turn the offer down.
    PageAnimator(page1);
    GameObject& frame1 = AddFrame(page1, {0, -40}, {600, 460}, "对手认输");
    Label(frame1, "Text", "对手请求认输，接受即可获得胜利", {0, -60}, {540, 50}, 30, kInk);
    AddButton(frame1, "Sure", Ui::kSpriteBattleButtonGreen, "接受", {0, 120}, {260, 96}, 40,
              OnCanvas(screen, &BattleCanvas::SureSurrenderPage1));

    GameObject& page2 = AddPage(canvas, "SurrenderPage2");
    PageAnimator(page2);
    GameObject& frame2 = AddFrame(page2, {0, -40}, {600, 460}, "投降", Ui::kSpriteBattleBannerLose);
    Label(frame2, "Text", "确定要投降吗？", {0, -80}, {540, 60}, 38, kInk, true);
    Label(frame2, "Note", "投降将判负，不获得金币", {0, -20}, {540, 44}, 27, kSoftInk);
    // Giving up is the quieter button; playing on is the one the eye finds.
    AddButton(frame2, "Sure", Ui::kSpriteBattleButtonGray, "投降", {-135, 125}, {190, 80}, 32,
              OnCanvas(screen, &BattleCanvas::SureSurrenderPage2));
    // Escape is tied to the button that plays on, not to the one that gives up. Pressing it twice
    // in a match opens this page and closes it again, without ever losing the game.
    CloseOnEscape(page2,
                  AddButton(frame2, "Close", Ui::kSpriteBattleButtonGreen, "继续对战", {120, 120},
                            {250, 100}, 40, OnCanvas(screen, &BattleCanvas::CloseSurrenderPage2)));
}

void BuildResultPages(GameObject& canvas, engine::Ref<BattleCanvas> screen) {
    // Neither result page gets CloseOnEscape, so they are left only by their buttons. The scripted
    // player finds both by name, and its Leave choices match the buttons Normal, Double, Again and
    // Back.
    GameObject& win = AddPage(canvas, "CountPageWin", 0.7f);
    PageAnimator(win);
    GameObject& frame = AddFrame(win, {0, -40}, {620, 760}, "胜  利");
    Picture(frame, "Emblem", Ui::kSpriteEmblem, {0, -235}, {150, 150});
    Label(frame, "Text", "恭喜你夺得胜利！", {0, -120}, {540, 56}, 36, kInk, true);
    GameObject& gift = frame.AddChild("Gift");
    gift.SetCenterRect({0, -35}, {360, 90});
    gift.AddComponent<engine::Image>(Ui::kSpriteBattleLevel)->raycastTarget = false;
    Picture(gift, "Icon", Ui::kSpriteBattleGold, {-110, 0}, {72, 72});
    // The 0 is only a starting text; the amount of the reward has to be written in before the page
    // is shown.
    engine::Text& num = Label(gift, "GiftNum", "0", {30, 0}, {200, 80}, 50, kGold, true);
    num.outline = true;
    GameObject& twice =
        AddButton(frame, "Double", Ui::kSpriteBattleButtonRed, "双倍领取", {20, 85}, {340, 100}, 40,
                  OnCanvas(screen, &BattleCanvas::OnWinDoubleReceive));
    Label(twice, "Video", "▶", {-130, 0}, {54, 54}, 34, kWhite, true);
    AddButton(frame, "Normal", Ui::kSpriteBattleButtonGray, "直接领取", {0, 187}, {240, 70}, 30,
              OnCanvas(screen, &BattleCanvas::OnWinNormalReceive));
    // Leaving takes the plain reward along when none was taken.
    AddButton(frame, "Again", Ui::kSpriteBattleButtonGreen, "再来一局", {-140, 292}, {230, 76}, 30,
              OnCanvas(screen, &BattleCanvas::Again));
    AddButton(frame, "Back", Ui::kSpriteBattleButtonGray, "返回主页", {140, 292}, {230, 76}, 30,
              OnCanvas(screen, &BattleCanvas::Back));

    // Has only the two ways out and no reward buttons. Again and Back call the same controller
    // methods as on the win page, so those methods have to cope with both results.
    GameObject& lose = AddPage(canvas, "CountPageLose", 0.7f);
    PageAnimator(lose);
    GameObject& frame2 =
        AddFrame(lose, {0, -40}, {620, 560}, "失  败", Ui::kSpriteBattleBannerLose);
    Label(frame2, "Text", "胜败乃兵家常事", {0, -120}, {540, 60}, 40, kInk, true);
    Label(frame2, "Note", "升级技能，下一局再战！", {0, -50}, {540, 44}, 28, kSoftInk);
    AddButton(frame2, "Again", Ui::kSpriteBattleButtonGreen, "再来一局", {0, 80}, {320, 100}, 40,
              OnCanvas(screen, &BattleCanvas::Again));
    AddButton(frame2, "Back", Ui::kSpriteBattleButtonGray, "返回主页", {0, 190}, {260, 80}, 32,
              OnCanvas(screen, &BattleCanvas::Back));
}

}  // namespace

// The order of the calls matters. Sprites are registered before any page names one, the controller
// exists before the handlers that refer to it, and the children's order decides which page is
// drawn on top.
void BuildBattleCanvasPages(GameObject& canvas) {
    Ui::RegisterMainSprites();
    Ui::RegisterBattleSprites();
    engine::Ref<BattleCanvas> screen(canvas.AddComponent<BattleCanvas>());
    BuildGamePage(canvas, screen);
    BuildMatchPage(canvas);
    BuildSkillTryPage(canvas);
    BuildSelectSkillPage(canvas);
    BuildSurrenderPages(canvas, screen);
    BuildResultPages(canvas, screen);
    // Must follow BuildMatchPage, since it adds its button to the MatePage made there.
    BuildArrangePage(canvas);
    // The tip frame leads on to the whole rules.
    UiRulesPage& rules = BuildRulesPage(canvas);
    // Needs the frame made by BuildGamePage. The button reaches x = 225 + 75 = 300, inside the
    // frame's right edge at 320 and level with its title.
    if (GameObject* tip = canvas.Find("GamePage/FrameTip"))
        AddRulesButton(*tip, "More", {225, -220}, {150, 60}, Ui::kSpriteBattleButtonGreen,
                       "完整规则", rules);
    // Last: drawn over every other page.
    BuildSkillPlayPage(canvas);
}
