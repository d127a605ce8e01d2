/*
 * Fills the records page from a freshly loaded match history and plays its opening and closing
 * clips. OpenMe activates the page, has RefreshUi write the numbers and sets _isOpen, without
 * which Close does nothing. Texts are reached by child path, and a child that is not found is
 * passed over, so the layout can lack a row or a label.
 */
#include "ui/main/UiRecordsPage.h"

#include <cstdio>

#include "engine/Animator.h"
#include "engine/Clock.h"
#include "engine/Format.h"
#include "engine/Ui.h"
#include "services/MatchHistory.h"

namespace {

void SetText(engine::GameObject& root, const std::string& path, const std::string& text) {
    engine::GameObject* o = root.Find(path);
    if (auto* label = o ? o->GetComponent<engine::Text>() : nullptr) label->text = text;
}

}  // namespace

// A date that does not parse shows as a dash. The year is left out: 7 March, 9:05 becomes "03/07
// 09:05".
std::string UiRecordsPage::DateOf(const MatchResult& result) {
    const auto when = engine::DateTime::ParseDateText(result.date);
    if (!when) return "—";
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d %02d:%02d", when->month, when->day, when->hour,
                  when->minute);
    return text;
}

void UiRecordsPage::RefreshUi() {
    const MatchHistory history = MatchHistory::Load();
    engine::GameObject& page = gameObject();
    const auto& levels = MatchHistory::Levels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelTally& t = history.Tally(levels[i]);
        // Rounds to the nearest percent in integers by adding half the divisor: 2 won of 3 gives
        // (200 + 1) / 3 = 67. The dash for an unplayed level also keeps the division away from
        // zero.
        const std::string rate =
            t.played == 0 ? "—" : std::to_string((t.won * 100 + t.played / 2) / t.played) + "%";
        SetText(page, engine::Format("Frame/Level{0}/Played", i), std::to_string(t.played));
        SetText(page, engine::Format("Frame/Level{0}/Won", i), std::to_string(t.won));
        SetText(page, engine::Format("Frame/Level{0}/Rate", i), rate);
    }
    SetText(page, "Frame/Streak/Now", std::to_string(history.streak));
    SetText(page, "Frame/Streak/Best", std::to_string(history.bestStreak));
    for (std::size_t i = 0; i < MatchHistory::kLastCount; ++i) {
        engine::GameObject* row = page.Find(engine::Format("Frame/Last/Row{0}", i));
        if (row == nullptr) continue;
        // Rows past the stored results are hidden, since their texts are not rewritten: with 3
        // results, rows 0 to 2 show and row 3 onwards goes.
        row->SetActive(i < history.last.size());
        if (i >= history.last.size()) continue;
        const MatchResult& r = history.last[i];
        SetText(*row, "Date", DateOf(r));
        SetText(*row, "Level", r.level);
        SetText(*row, "Result", r.won ? "胜" : "负");
        SetText(*row, "Moves", std::to_string(r.moves));
        SetText(*row, "Gold", std::to_string(r.gold));
    }
    if (engine::GameObject* empty = page.Find("Frame/Last/Empty"))
        empty->SetActive(history.last.empty());
}

void UiRecordsPage::OpenMe() {
    gameObject().SetActive(true);
    RefreshUi();
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_OpenPage");
    _isOpen = true;
}

void UiRecordsPage::Close() {
    if (!_isOpen) return;
    // Cleared before the clip starts, so a second Close does not play it again.
    _isOpen = false;
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_ClosePage");
}
