/*
 * Builds the main canvas's four notice pages (identity form, privacy policy, tips and age advice)
 * in code and hands their roots back to the caller. Shared helpers make the labels, buttons,
 * fields, dimmed pages and titled frames, so the pages look and open alike. Buttons are wired in
 * two ways: some get a listener here that calls MainCanvas with a fixed true or false, and others
 * are stored in the page's own Ui component without one. MainCanvas has to be on the canvas before
 * the build starts, because the listeners take their reference to it then.
 */
#include "scenes/CompliancePages.h"

#include "engine/Animator.h"
#include "engine/Sprites.h"
#include "engine/Ui.h"
#include "scenes/MainUi.h"
#include "services/ButtonSoundPlay.h"
#include "services/SoundManager.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/UiAgePage.h"
#include "ui/main/UiCheckPage.h"
#include "ui/main/UiPrivacyPage.h"
#include "ui/main/UiSprites.h"
#include "ui/main/UiTipPage.h"

namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr const char* kSpriteField = "ui_field";
constexpr const char* kSpriteTick = "ui_tick";
constexpr const char* kSpriteTickBox = "ui_tick_box";
// Grey marks refusing, quitting and leaving the form. Buttons that go forward or back to the form
// use Ui::kSpriteButtonStart, which RegisterSprites does not add.
constexpr const char* kSpriteButtonGrey = "ui_button_grey";
// Opaque: a notice over the form must not show the form's text through it.
constexpr const char* kSpriteNotice = "ui_notice_panel";

const Color kInk = Color::RGBA(70, 48, 22);
const Color kSoft = Color::RGBA(110, 88, 60);
const Color kLink = Color::RGBA(40, 110, 200);

// A name that is already registered keeps its existing recipe, so building the pages again does
// not register it twice. It has to run under names that no other recipe uses, or the earlier look
// wins without notice.
void RegisterSprites() {
    auto add = [](const char* name, const engine::SpriteRecipe& r) {
        if (!engine::Sprites::Find(name)) engine::Sprites::Register(name, r);
    };
    add(kSpriteNotice, engine::SpriteRecipe::RoundedBox(192, 192, Color::RGBA(250, 244, 226), 0.12f)
                           .WithBorder(Color::RGBA(160, 120, 60), 4));
    add(kSpriteField, engine::SpriteRecipe::RoundedBox(256, 64, Color::RGBA(255, 255, 255), 0.25f)
                          .WithBorder(Color::RGBA(190, 160, 110), 3));
    add(kSpriteTickBox, engine::SpriteRecipe::RoundedBox(64, 64, Color::RGBA(255, 255, 255), 0.2f)
                            .WithBorder(Color::RGBA(160, 120, 60), 4));
    add(kSpriteTick, engine::SpriteRecipe::GlyphOnly(64, "✓", Color::RGBA(40, 150, 60), 0.9f));
    add(kSpriteButtonGrey,
        engine::SpriteRecipe::RoundedBox(256, 96, Color::RGBA(180, 170, 160), 0.45f)
            .WithGradient(Color::RGBA(200, 192, 182), Color::RGBA(150, 140, 130))
            .WithBorder(Color::RGBA(90, 80, 70), 3));
}

// Positions are offsets of the label's centre from the parent's centre, with y growing downward: a
// frame's title has a negative y and its buttons a positive one.
engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text,
                    Vector2 pos, Vector2 size, int fontSize, Color color) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    return *o.AddComponent<engine::Text>(text, fontSize, color);
}

// A paragraph of notice text, left-aligned and wrapped at its width.
engine::Text& Paragraph(GameObject& parent, const std::string& text, Vector2 pos, Vector2 size) {
    engine::Text& t = Label(parent, "Text", text, pos, size, 30, kInk);
    t.alignment = engine::TextAnchor::UpperLeft;
    return t;
}

// Adds the click sound but no listener, so the caller must either add one or store the button
// where a page component can use it. Empty text leaves out the label object altogether.
engine::Button& AddButton(GameObject& parent, const std::string& name, const char* sprite,
                          const std::string& text, Vector2 pos, Vector2 size = {240, 90}) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    o.AddComponent<engine::Image>(sprite);
    auto* button = o.AddComponent<engine::Button>();
    o.AddComponent<Game::ButtonSoundPlay>(Game::SoundManager::kButtonClip);
    if (!text.empty()) {
        engine::Text& label = Label(o, "Label", text, {0, 0}, size, 36, Color::RGBA(255, 255, 255));
        label.bold = true;
        label.outline = true;
    }
    return *button;
}

// A full-screen page that dims what lies under it and catches its taps;
// opening pops it in, closing fades it out and then lets taps through.
GameObject& AddPage(GameObject& canvas, const std::string& name) {
    GameObject& page = canvas.AddChild(name);
    page.SetStretch();
    page.AddComponent<engine::Image>("", Color{0, 0, 0, 0.6f});
    auto* animator = page.AddComponent<engine::Animator>();
    // The root is never scaled: its dimmed rectangle stays the whole screen,
    // so a tap near an edge cannot reach the page under it while this one
    // pops (the frames scale themselves, by FramePop).
    AnimationClip open;
    // Taps are blocked from time 0, while the page is still transparent, so a quick second tap
    // during the 0.2 s fade cannot reach what lies under it.
    open.Track(AnimProperty::Alpha, {{0.0f, 0.0f}, {0.2f, 1.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 1.0f}});
    animator->AddState(MainCanvas::kOpenPage, open);
    AnimationClip close;
    // The fade and the tap block both end at 0.2 s. Change them together, or the page would catch
    // taps after it is invisible or let them through while it still shows.
    close.Track(AnimProperty::Alpha, {{0.0f, 1.0f}, {0.2f, 0.0f}})
        .Track(AnimProperty::BlocksTaps, mainui::BlockTapsUntil(0.2f));
    animator->AddState(MainCanvas::kClosePage, close);
    return page;
}

// The title's centre sits 60 below the top edge whatever the height: a frame 800 high puts it at y
// = -400 + 60 = -340. Its width leaves 40 free on each side.
GameObject& AddFrame(GameObject& page, const std::string& name, const std::string& title,
                     Vector2 size) {
    GameObject& frame = page.AddChild(name);
    frame.SetCenterRect({0, 0}, size);
    frame.AddComponent<engine::Image>(kSpriteNotice);
    frame.AddComponent<mainui::FramePop>();
    engine::Text& t = Label(frame, "Title", title, {0, -size.y / 2 + 60}, {size.x - 80, 70}, 44,
                            Color::RGBA(150, 70, 20));
    t.bold = true;
    return frame;
}

// The reference is tested at each tap, not when the listener is made, so a tap with no MainCanvas
// does nothing. The flag is fixed at build time, which is why opening and closing a page need
// separate listeners.
std::function<void()> OnCanvas(engine::Ref<MainCanvas> canvas, void (MainCanvas::*f)(bool),
                               bool onOrOff) {
    return [canvas, f, onOrOff] {
        if (canvas) (canvas.Get()->*f)(onOrOff);
    };
}

// The box spans x from -140 to 260 about the frame's centre, so it is laid out for the 640-wide
// form; a narrower frame would need other numbers.
engine::InputField& AddField(GameObject& frame, const std::string& name, const std::string& label,
                             const std::string& placeholder, float y) {
    Label(frame, name + "Label", label, {-200, y}, {140, 80}, 32, kInk).alignment =
        engine::TextAnchor::MiddleLeft;
    GameObject& o = frame.AddChild(name);
    o.SetCenterRect({60, y}, {400, 80});
    o.AddComponent<engine::Image>(kSpriteField);
    auto* field = o.AddComponent<engine::InputField>();
    field->placeholder = placeholder;
    field->fontSize = 30;
    field->color = kInk;
    return *field;
}

// UiCheckPage gets pointers to the inputs, tick, and toggle, submit and close buttons, which are
// children of this page and live no longer than it does. Only the policy link is wired here.
GameObject& BuildCheckPage(GameObject& canvas, engine::Ref<MainCanvas> main) {
    GameObject& page = AddPage(canvas, "CheckPage");
    auto* check = page.AddComponent<Ui::UiCheckPage>();
    GameObject& frame = AddFrame(page, "Frame", "实名认证", {640, 800});
    Paragraph(frame,
              "根据国家防沉迷规定，进入游戏前需要完成实名认证。请填写身份证上的姓名和18位身份证"
              "号码，信息加密后发送至认证服务，只用于实名认证和防沉迷。",
              {0, -210}, {560, 170});
    check->nameInput = &AddField(frame, "Name", "姓名", "请输入真实姓名", -60);
    check->idInput = &AddField(frame, "Id", "身份证", "请输入18位身份证号码", 50);
    // Caps the length only; a shorter entry can still be typed, so this is no check that the
    // number is complete.
    check->idInput->characterLimit = 18;

    GameObject& toggle = frame.AddChild("Toggle");
    toggle.SetCenterRect({-250, 150}, {56, 56});
    toggle.AddComponent<engine::Image>(kSpriteTickBox);
    check->toggleBtn = toggle.AddComponent<engine::Button>();
    GameObject& gou = toggle.AddChild("Gou");
    gou.SetCenterRect({0, 0}, {56, 56});
    // The tick covers its box exactly, 56 by 56. It must not take taps, or it would sit between
    // the player and the toggle button once shown.
    gou.AddComponent<engine::Image>(kSpriteTick)->raycastTarget = false;
    // Consent starts unticked, so the player has to give it.
    gou.SetActive(false);
    check->gouImage = &gou;
    Label(frame, "Consent", "我已阅读并同意", {-110, 150}, {220, 60}, 28, kSoft).alignment =
        engine::TextAnchor::MiddleLeft;
    GameObject& privacy = frame.AddChild("Privacy");
    privacy.SetCenterRect({100, 150}, {200, 60});
    check->privacyBtn = privacy.AddComponent<engine::Button>();
    engine::Text& link = *privacy.AddComponent<engine::Text>("《隐私政策》", 28, kLink);
    // The link has no image behind it, so the text itself must catch the taps for the button.
    link.raycastTarget = true;
    link.alignment = engine::TextAnchor::MiddleLeft;
    check->privacyBtn->AddListener(OnCanvas(main, &MainCanvas::OpenPrivacy, true));

    check->sureBtn =
        &AddButton(frame, "Sure", Ui::kSpriteButtonStart, "提交认证", {0, 290}, {320, 100});
    GameObject& close = frame.AddChild("Close");
    // Top right corner: the 72-wide button reaches x = 316 and y = -396, 4 inside the edges of the
    // 640 by 800 frame.
    close.SetCenterRect({280, -360}, {72, 72});
    close.AddComponent<engine::Image>(kSpriteButtonGrey);
    check->closeBtn = close.AddComponent<engine::Button>();
    close.AddComponent<Game::ButtonSoundPlay>(Game::SoundManager::kButtonClip);
    Label(close, "Label", "×", {0, -3}, {72, 72}, 48, Color::RGBA(255, 255, 255)).bold = true;
    return page;
}

// The text ends at y = 100 and a button centred at 190 starts at 145, so longer notices have
// little room to grow before they meet the buttons.
GameObject& AddTip(GameObject& page, const std::string& name, const std::string& text) {
    GameObject& tip = AddFrame(page, name, "温馨提示", {620, 560});
    Paragraph(tip, text, {0, -30}, {540, 260});
    return tip;
}

// All three tips are frames centred on one page, so they would cover each other if more than one
// were active.
GameObject& BuildTipPage(GameObject& canvas, engine::Ref<MainCanvas> main) {
    GameObject& page = AddPage(canvas, "TipPage");
    auto* tips = page.AddComponent<Ui::UiTipPage>();
    GameObject& tip1 =
        AddTip(page, "Tip1", "提交实名认证前，请先阅读《隐私政策》，并勾选“我已阅读并同意”。");
    tips->tip1OkBtn = &AddButton(tip1, "Ok", Ui::kSpriteButtonStart, "我知道了", {0, 190});
    tips->tip1OkBtn->AddListener(OnCanvas(main, &MainCanvas::OpenTip, false));
    // Tied to the tip's frame rather than the page, since the tips share a page but each answers
    // Escape differently.
    mainui::CloseOnEscape(tip1, tips->tip1OkBtn->gameObject(), &page);

    GameObject& tip2 = AddTip(page, "Tip2",
                              "根据国家防沉迷规定，未完成实名认证不能进入游戏。返回继续认证，"
                              "或者退出游戏。");
    tips->tip2BackBtn = &AddButton(tip2, "Back", Ui::kSpriteButtonStart, "返回认证", {-150, 190});
    tips->tip2BackBtn->AddListener(OnCanvas(main, &MainCanvas::OpenTip, false));
    tips->tip2RefuseBtn = &AddButton(tip2, "Refuse", kSpriteButtonGrey, "退出游戏", {150, 190});
    // Escape goes back to the form; it never ends the game (nor does it on
    // the form itself or on tip 3, whose only way out is to quit).
    mainui::CloseOnEscape(tip2, tips->tip2BackBtn->gameObject(), &page);

    GameObject& tip3 = AddTip(page, "Tip3",
                              "根据国家防沉迷规定，未成年人只能在周五、周六、周日和法定节假日的"
                              "晚上八点到九点玩游戏。现在不在可玩时间内，请注意休息，按时再来。");
    tips->tip3OkBtn = &AddButton(tip3, "Ok", kSpriteButtonGrey, "退出游戏", {0, 190});
    tips->tip1 = &tip1;
    tips->tip2 = &tip2;
    tips->tip3 = &tip3;
    // Every tip starts hidden; one has to be activated as well as the page opened, or only the
    // dimmed background shows.
    tip1.SetActive(false);
    tip2.SetActive(false);
    tip3.SetActive(false);
    return page;
}

// Closing needs nothing from UiAgePage: the button calls MainCanvas directly, and Escape is tied
// to that same button.
GameObject& BuildAgePage(GameObject& canvas, engine::Ref<MainCanvas> main) {
    GameObject& page = AddPage(canvas, "AgePage");
    page.AddComponent<Ui::UiAgePage>();
    GameObject& frame = AddFrame(page, "Frame", "适龄提示", {640, 760});
    Paragraph(frame,
              "本游戏适合8岁以上的玩家。\n"
              "本游戏是单机军棋对战，没有聊天，也没有付费内容。\n"
              "游戏需要实名认证。未成年人只能在周五、周六、周日和法定节假日的晚上八点到九点"
              "玩游戏。\n"
              "请家长关注孩子的游戏时间，合理安排学习和休息。",
              {0, -20}, {560, 480});
    engine::Button& close = AddButton(frame, "Close", Ui::kSpriteButtonStart, "我知道了", {0, 300});
    close.AddListener(OnCanvas(main, &MainCanvas::OpenAge, false));
    mainui::CloseOnEscape(page, close.gameObject());
    return page;
}

GameObject& BuildPrivacyPage(GameObject& canvas) {
    GameObject& page = AddPage(canvas, "PrivacyPage");
    auto* privacy = page.AddComponent<Ui::UiPrivacyPage>();
    GameObject& frame = AddFrame(page, "Frame", "隐私政策", {640, 860});
    Paragraph(frame,
              "我们只在实名认证时收集你填写的姓名和身份证号码。它们加密后发送至认证服务，只用于"
              "实名认证和防沉迷，认证结果与这两项信息保存在本机，不会用于其他用途。\n"
              "同意后，游戏会开启基础的使用统计，帮助我们改进游戏。\n"
              "不同意也可以关闭本页，但提交实名认证前需要勾选同意。",
              {0, -40}, {560, 560});
    privacy->agreeBtn = &AddButton(frame, "Agree", Ui::kSpriteButtonStart, "同意", {-150, 340});
    privacy->refuseBtn = &AddButton(frame, "Refuse", kSpriteButtonGrey, "不同意", {150, 340});
    // Escape is tied to refusing, never to agreeing, so leaving the page by key cannot count as
    // consent.
    mainui::CloseOnEscape(page, privacy->refuseBtn->gameObject());
    return page;
}

}  // namespace

// A MainCanvas added after this call is not picked up: the reference would stay empty and the
// listeners would do nothing. The returned roots are children of the canvas, so the caller does
// not own them.
CompliancePageRoots BuildCompliancePages(GameObject& canvas) {
    RegisterSprites();
    engine::Ref<MainCanvas> main(canvas.GetComponent<MainCanvas>());

    // Without a main page the age button and the privacy listener are skipped, but all four pages
    // are still built.
    if (GameObject* mainPage = canvas.FindOrNull("MainPage")) {
        // Beside the privacy button, in its style.
        GameObject& age = mainPage->AddChild("Age");
        age.SetCenterRect({260, 600}, {170, 50});
        age.AddComponent<engine::Image>("", Color{0, 0, 0, 0.25f});
        age.AddComponent<engine::Button>()->AddListener(OnCanvas(main, &MainCanvas::OpenAge, true));
        age.AddComponent<Game::ButtonSoundPlay>(Game::SoundManager::kButtonClip);
        Label(age, "Label", "适龄提示 8+", {0, 0}, {170, 50}, 24, Color::RGBA(230, 230, 220));
        // The main page's privacy button, shown by the start-up checks.
        GameObject* privacy = mainPage->FindOrNull("Privacy");
        // Covers both a missing privacy object and one without a Button.
        if (auto* button = privacy ? privacy->GetComponent<engine::Button>() : nullptr)
            button->AddListener(OnCanvas(main, &MainCanvas::OpenPrivacy, true));
    }

    // Later pages draw over earlier ones: the privacy notice opens from the
    // form, the tips over both.
    CompliancePageRoots roots;
    roots.check = &BuildCheckPage(canvas, main);
    roots.privacy = &BuildPrivacyPage(canvas);
    roots.tip = &BuildTipPage(canvas, main);
    roots.age = &BuildAgePage(canvas, main);
    return roots;
}
