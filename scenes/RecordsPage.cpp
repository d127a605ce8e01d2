#include "scenes/RecordsPage.h"

#include <array>
#include <string>

#include "engine/Animator.h"
#include "engine/Format.h"
#include "engine/Ui.h"
#include "scenes/MainUi.h"
#include "services/MatchHistory.h"
#include "ui/main/UiRecordsPage.h"
#include "ui/main/UiSprites.h"

namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using mainui::Label;

// Columns of the result list: name, header, x, width.
struct Column {
    const char* name;
    const char* head;
    float x;
    float w;
};
constexpr std::array<Column, 5> kColumns = {{{"Date", "日期", -200, 200},
                                             {"Level", "难度", -50, 100},
                                             {"Result", "结果", 50, 100},
                                             {"Moves", "步数", 140, 90},
                                             {"Gold", "金币", 235, 100}}};

void AddClips(engine::Animator& animator) {
    AnimationClip open;
    open.Track(AnimProperty::Alpha, {{0.0f, 0.0f}, {0.22f, 1.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 1.0f}});
    animator.AddState("Ui_OpenPage", open);
    AnimationClip close;
    close.Track(AnimProperty::Alpha, {{0.0f, 1.0f}, {0.18f, 0.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 0.0f}})
        .Track(AnimProperty::Active, {{0.0f, 1.0f}, {0.18f, 0.0f}});
    animator.AddState("Ui_ClosePage", close);
}

// A figure with its caption under it.
void Figure(GameObject& parent, const std::string& name, const std::string& caption, float x,
            const Color& color) {
    Label(parent, name, "0", {x, -10}, {130, 50}, 40, color, true);
    Label(parent, name + "Caption", caption, {x, 30}, {130, 30}, 20, mainui::kSoftInk);
}

}  // namespace

UiRecordsPage& BuildRecordsPage(GameObject& canvas) {
    GameObject& page = canvas.AddChild(UiRecordsPage::kPath);
    page.SetStretch();
    page.AddComponent<engine::Image>("", Color{0, 0, 0, 0.62f});
    AddClips(*page.AddComponent<engine::Animator>());
    auto* records = page.AddComponent<UiRecordsPage>();

    const Vector2 size{660, 1060};
    GameObject& frame = page.AddChild("Frame");
    frame.SetCenterRect({0, 20}, size);
    frame.AddComponent<engine::Image>(Ui::kSpritePagePanel);
    GameObject& head = frame.AddChild("Title");
    head.SetCenterRect({0, -size.y / 2}, {360, 88});
    head.AddComponent<engine::Image>(Ui::kSpriteRibbon)->raycastTarget = false;
    Label(head, "Text", "战绩", {0, -2}, {360, 88}, 42, mainui::kWhite, true).outline = true;
    engine::Ref<UiRecordsPage> target(records);
    mainui::AddButton(frame, "Close", Ui::kSpriteClose, "", {size.x / 2 - 26, -size.y / 2 + 26},
                      {72, 72}, 0, [target] {
                          if (target) target->Close();
                      });

    // Per level: played, won and the share won.
    const auto& levels = MatchHistory::Levels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        GameObject& row = frame.AddChild(engine::Format("Level{0}", i));
        row.SetCenterRect({0, -380 + 100 * static_cast<float>(i)}, {600, 90});
        row.AddComponent<engine::Image>(Ui::kSpriteRow)->raycastTarget = false;
        Label(row, "Name", levels[i], {-215, 0}, {140, 50}, 32, mainui::kInk, true);
        Figure(row, "Played", "对局", -60, mainui::kInk);
        Figure(row, "Won", "胜利", 80, Color::RGBA(200, 60, 30));
        Figure(row, "Rate", "胜率", 215, mainui::kInk);
    }

    GameObject& streak = frame.AddChild("Streak");
    streak.SetCenterRect({0, -70}, {600, 90});
    streak.AddComponent<engine::Image>(Ui::kSpriteSlot)->raycastTarget = false;
    Figure(streak, "Now", "当前连胜", -130, Color::RGBA(200, 60, 30));
    Figure(streak, "Best", "最长连胜", 130, Color::RGBA(200, 60, 30));

    GameObject& last = frame.AddChild("Last");
    last.SetCenterRect({0, 250}, {600, 520});
    Label(last, "Title", "最近十局", {0, -240}, {600, 40}, 28, mainui::kInk, true);
    GameObject& columns = last.AddChild("Head");
    columns.SetCenterRect({0, -200}, {600, 36});
    for (const Column& c : kColumns)
        Label(columns, c.name, c.head, {c.x, 0}, {c.w, 36}, 22, mainui::kSoftInk, true);
    for (std::size_t i = 0; i < MatchHistory::kLastCount; ++i) {
        GameObject& row = last.AddChild(engine::Format("Row{0}", i));
        row.SetCenterRect({0, -158 + 42 * static_cast<float>(i)}, {600, 40});
        if (i % 2 == 0)
            row.AddComponent<engine::Image>("", Color::RGBA(150, 110, 60, 40))->raycastTarget =
                false;
        for (const Column& c : kColumns)
            Label(row, c.name, "", {c.x, 0}, {c.w, 40}, 22, mainui::kInk);
        row.SetActive(false);
    }
    Label(last, "Empty", "还没有对局记录，开始一局吧", {0, -80}, {600, 40}, 26, mainui::kSoftInk);

    page.SetActive(false);
    return *records;
}
