/*
 * Lays out the rank-mark page on the battle canvas and wires it both ways: its buttons call into
 * the picker, and a long press reported by the marks opens it for the pressed piece's uid. Each
 * callback holds a Ref to the picker and tests it before the call, so a press that finds no picker
 * does nothing.
 */
#include "scenes/MarkPicker.h"

#include <array>
#include <string>

#include "battle/RankMarks.h"
#include "engine/Format.h"
#include "scenes/ExtraPage.h"
#include "scenes/MainUi.h"
#include "ui/battle/BattleSprites.h"
#include "ui/battle/UiMarkPicker.h"

void BuildMarkPicker(engine::GameObject& canvas, RankMarks& marks) {
    UiMarkPicker& picker = extrapage::AddPage<UiMarkPicker>(canvas, UiMarkPicker::kPath, {0, 0},
                                                            {600, 700}, "标记兵种");
    engine::GameObject& frame = *picker.gameObject().Find("Frame");
    engine::Ref<UiMarkPicker> target(&picker);
    constexpr std::array<ChessID, 12> kinds = {
        ChessID::SiLing,    ChessID::JunZhang,  ChessID::ShiZhang,  ChessID::LvZhang,
        ChessID::TuanZhang, ChessID::YingZhang, ChessID::LianZhang, ChessID::PaiZhang,
        ChessID::GongBing,  ChessID::ZhaDan,    ChessID::DiLei,     ChessID::JunQi};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Four columns, filled row by row: i % 4 picks the column and i / 4 the row. For i = 6
        // that is column 2, row 1, so the button is centred at (65, -78).
        const float x = -195.0f + 130.0f * static_cast<float>(i % 4);
        const float y = -200.0f + 122.0f * static_cast<float>(i / 4);
        const ChessID kind = kinds[i];
        mainui::AddButton(frame, ToString(kind), std::string("chess_") + ToString(kind) + "_Enemy",
                          "", {x, y}, {84, 112}, 0, [target, kind] {
                              if (target) target->Pick(kind);
                          });
    }
    mainui::AddButton(frame, "Auto", Ui::kSpriteBattleButtonGray, "交战后自动标记：开", {0, 180},
                      {400, 60}, 26, [target] {
                          if (target) target->ToggleAuto();
                      });
    mainui::AddButton(frame, "Clear", Ui::kSpriteBattleButtonGray, "清除", {0, 260}, {200, 64}, 30,
                      [target] {
                          if (target) target->ClearMark();
                      });
    // A long press on a hidden opponent piece opens it for that piece.
    marks.onLongPress = [target](std::uint16_t uid) {
        if (target) target->OpenFor(uid);
    };
}
