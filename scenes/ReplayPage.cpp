/*
 * Builds the replay's control strip and the buttons on the result pages that start a replay. The
 * strip's buttons call UiReplayPage methods through a table of member pointers, while the result
 * buttons go through BattleCanvas::WatchReplay. All of them hold a Ref and test it when pressed.
 */
#include "scenes/ReplayPage.h"

#include <array>
#include <functional>

#include "engine/Ui.h"
#include "scenes/MainUi.h"
#include "ui/battle/BattleCanvas.h"
#include "ui/battle/BattleSprites.h"
#include "ui/battle/UiReplayPage.h"

namespace {

using engine::Color;
using engine::GameObject;

}  // namespace

void BuildReplayPage(GameObject& canvas, bool reveal, bool kept) {
    GameObject& page = canvas.AddChild(UiReplayPage::kPath);
    page.SetStretch();
    auto* replay = page.AddComponent<UiReplayPage>();
    replay->kept = kept;
    // kept overrides reveal: even a caller passing true for both gets a replay that starts with
    // the opponent's pieces hidden.
    replay->reveal = reveal && !kept;
    engine::Ref<UiReplayPage> target(replay);

    // Added first so that it lies behind the step text and the buttons. It covers y from 490 to
    // 640, which takes in both of them.
    GameObject& band = page.AddChild("Band");
    band.SetCenterRect({0, 565}, {720, 150});
    band.AddComponent<engine::Image>("", Color{0, 0, 0, 0.55f});
    engine::Text& step =
        mainui::Label(page, "Step", "", {0, 518}, {680, 44}, 28, mainui::kGold, true);
    step.outline = true;

    struct Control {
        const char* name;
        const char* text;
        void (UiReplayPage::*action)();
        const char* sprite;
    };
    const std::array<Control, 6> controls = {{
        {"Back", "后退", &UiReplayPage::Back, Ui::kSpriteBattleButtonGray},
        {"Play", "播放", &UiReplayPage::TogglePlay, Ui::kSpriteBattleButtonGreen},
        {"Forward", "前进", &UiReplayPage::Forward, Ui::kSpriteBattleButtonGray},
        {"Speed", "1x", &UiReplayPage::CycleSpeed, Ui::kSpriteBattleButtonGray},
        {"Reveal", "明牌", &UiReplayPage::ToggleReveal, Ui::kSpriteBattleButtonGray},
        {"Exit", "退出", &UiReplayPage::Exit, Ui::kSpriteBattleButtonRed},
    }};
    GameObject& bar = page.AddChild("Bar");
    bar.SetCenterRect({0, 588}, {720, 80});
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        // Copied out of the table because the handler runs after this function has returned, when
        // controls and the reference c are gone.
        auto action = c.action;
        // Six buttons 118 apart run from -295 to 295, and a width of 108 leaves 10 between
        // neighbours.
        mainui::AddButton(bar, c.name, c.sprite, c.text,
                          {-295.0f + 118.0f * static_cast<float>(i), 0}, {108, 66}, 28,
                          [target, action] {
                              if (target) (target.Get()->*action)();
                          });
    }
    // A match still under way keeps the opponent's pieces hidden.
    if (kept)
        if (GameObject* button = bar.Find("Reveal")) button->SetActive(false);
}

void AddReplayButtons(GameObject& canvas) {
    // Looked up once, here, so the canvas needs its BattleCanvas before this call.
    engine::Ref<BattleCanvas> screen(canvas.GetComponent<BattleCanvas>());
    // Makes a click handler with the reveal choice fixed in it.
    auto watch = [screen](bool reveal) {
        return [screen, reveal] {
            if (screen) screen->WatchReplay(reveal);
        };
    };
    // A result page that is not on the canvas yet is skipped silently, so build both pages first.
    if (GameObject* win = canvas.Find("CountPageWin/Frame"))
        mainui::AddButton(*win, "Replay", Ui::kSpriteBattleButtonGray, "回放", {220, -300},
                          {130, 56}, 26, watch(false));
    if (GameObject* lose = canvas.Find("CountPageLose/Frame")) {
        mainui::AddButton(*lose, "Replay", Ui::kSpriteBattleButtonGray, "回放", {-130, 0},
                          {200, 54}, 26, watch(false));
        mainui::AddButton(*lose, "ShowEnemy", Ui::kSpriteBattleButtonGray, "查看对手布阵", {120, 0},
                          {250, 54}, 26, watch(true));
    }
}
