/*
 * Builds the fixed layout of the records page: a row of figures per level, the streaks, and a
 * table of the last matches. No match results are written here: figures start at "0", and table
 * rows start blank and inactive. No pointers to the labels are kept, so code that fills them has
 * to find them by child name, which makes the names part of the contract.
 */
#include "scenes/RecordsPage.h"

#include <array>
#include <string>

#include "engine/Animator.h"
#include "engine/Format.h"
#include "engine/Ui.h"
#include "scenes/ExtraPage.h"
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
// The header and every row are laid out from this one table, so a changed x or width moves a whole
// column together.
constexpr std::array<Column, 5> kColumns = {{{"Date", "日期", -200, 200},
                                             {"Level", "难度", -50, 100},
                                             {"Result", "结果", 50, 100},
                                             {"Moves", "步数", 140, 90},
                                             {"Gold", "金币", 235, 100}}};

// A figure with its caption under it.
void Figure(GameObject& parent, const std::string& name, const std::string& caption, float x,
            const Color& color) {
    Label(parent, name, "0", {x, -10}, {130, 50}, 40, color, true);
    Label(parent, name + "Caption", caption, {x, 30}, {130, 30}, 20, mainui::kSoftInk);
}

}  // namespace

UiRecordsPage& BuildRecordsPage(GameObject& canvas) {
    UiRecordsPage& records = extrapage::AddPage<UiRecordsPage>(canvas, UiRecordsPage::kPath,
                                                               {0, 20}, {660, 1060}, "战绩");
    GameObject& frame = *records.gameObject().Find("Frame");

    // Per level: played, won and the share won.
    const auto& levels = MatchHistory::Levels();
    // The rows stand 100 apart from -380, which leaves room for three, the last centred at -180. A
    // fourth would land at -80, on top of the streak row at -70.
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
    // Ten rows match the title's fixed wording: the tenth is centred at 220 and ends at 240,
    // inside the panel's lower edge at 260. An eleventh would reach past it.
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
    // Starts visible, unlike the rows, and lies across the third one at -74, so the two should not
    // be shown together.
    Label(last, "Empty", "还没有对局记录，开始一局吧", {0, -80}, {600, 40}, 26, mainui::kSoftInk);

    return records;
}
