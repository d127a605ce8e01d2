/*
 * Keeps the main screen's page table and hands it out whole through MainPages() or one row at a
 * time through MainPageOf(). The id itself is the array index, so both the table and every lookup
 * depend on the rows standing in the order of MainPageId.
 */
#include "ui/main/MainPages.h"

#include <array>

#include "ui/main/UiSigninPage.h"
#include "ui/main/UiTaskPage.h"
#include "ui/main/UiTurnPage.h"

namespace {

using engine::Color;

// The dock slot is independent of the row: Rank is row 6 but has slot 4. A forgotten row still
// compiles and leaves a zero-filled last element with a null page name.
const std::array<MainPageRow, kMainPageCount> kPages = {{
    {MainPageId::SelectMode, "SelectMode", -1, nullptr, nullptr, nullptr, {}, {}, nullptr, nullptr},
    {MainPageId::Signin, "SigninPage", 0, "Signin", "签到", "签", Color::RGBA(255, 140, 80),
     Color::RGBA(220, 70, 30), "Sign", &UiSigninPage::HaveRed},
    {MainPageId::Task, "TaskPage", 1, "Task", "任务", "任", Color::RGBA(90, 180, 250),
     Color::RGBA(30, 110, 210), "Task", &UiTaskPage::HaveRed},
    {MainPageId::Turn, "TurnPage", 2, "Turn", "转盘", "转", Color::RGBA(250, 110, 160),
     Color::RGBA(200, 50, 110), "Lottery", &UiTurnPage::HaveRed},
    {MainPageId::SkillBook, "SkillBookPage", 3, "SkillBook", "技能", "技",
     Color::RGBA(150, 120, 240), Color::RGBA(90, 60, 190), nullptr, nullptr},
    {MainPageId::Shop, "ShopPage", 5, "Shop", "商城", "商", Color::RGBA(90, 210, 140),
     Color::RGBA(30, 150, 80), nullptr, nullptr},
    {MainPageId::Rank, "RankPage", 4, "Rank", "排行", "榜", Color::RGBA(255, 200, 70),
     Color::RGBA(220, 140, 20), nullptr, nullptr},
    {MainPageId::GoldGet, "GoldGet", -1, nullptr, nullptr, nullptr, {}, {}, nullptr, nullptr},
    {MainPageId::Rules, "RulesPage", -1, nullptr, nullptr, nullptr, {}, {}, nullptr, nullptr, true},
    {MainPageId::Records,
     "RecordsPage",
     -1,
     nullptr,
     nullptr,
     nullptr,
     {},
     {},
     nullptr,
     nullptr,
     true},
}};

}  // namespace

std::span<const MainPageRow> MainPages() { return kPages; }

// at() throws std::out_of_range for MainPageId::Count, one past the last row.
const MainPageRow& MainPageOf(MainPageId id) { return kPages.at(static_cast<size_t>(id)); }
