/*
 * Builds the page on which the player lays out one half of the board, and hangs the button that
 * opens it on the pairing page. A single call makes the whole tree: hint, grid of tappable cells,
 * message line, rows of saved layouts and closing button. It keeps no state of its own; each
 * handler holds a checked reference to the UiArrangePage and passes it the cell or slot that was
 * tapped. The pairing page has to be under the canvas first, because its button is silently left
 * out when MatePage is not found.
 */
#include "scenes/ArrangePage.h"

#include <string>

#include "battle/rules/Arrangement.h"
#include "engine/Format.h"
#include "engine/Ui.h"
#include "scenes/ExtraPage.h"
#include "scenes/MainUi.h"
#include "services/SavedArrangements.h"
#include "ui/battle/BattleSprites.h"
#include "ui/battle/UiArrangePage.h"
#include "ui/main/UiSprites.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using mainui::Label;

constexpr float kCellW = 112;
constexpr float kCellH = 84;

// Offsets from the grid's centre, with y growing downwards: cell (0, 0) lies at (-224, -210) and
// cell (4, 5) at (224, 210). The 2 and 2.5 centre a layout of 5 columns and 6 rows, so they must
// change together with the board's size.
Vector2 CellAt(int x, int row) {
    return {(static_cast<float>(x) - 2) * kCellW, (static_cast<float>(row) - 2.5f) * kCellH};
}

}  // namespace

UiArrangePage& BuildArrangePage(GameObject& canvas) {
    UiArrangePage& arrange = extrapage::AddPage<UiArrangePage>(canvas, UiArrangePage::kPath, {0, 0},
                                                               {680, 1160}, "调整布阵");
    GameObject& frame = *arrange.gameObject().Find("Frame");
    engine::Ref<UiArrangePage> target(&arrange);

    Label(frame, "Hint", "前线在上，大本营在下。军旗在大本营，地雷在最后两排，炸弹不在第一排",
          {0, -480}, {620, 70}, 22, mainui::kSoftInk);

    GameObject& grid = frame.AddChild("Grid");
    grid.SetCenterRect({0, -110}, {5 * kCellW + 16, 6 * kCellH + 16});
    GameObject& ground = grid.AddChild("Ground");
    ground.SetCenterRect({0, 0}, {5 * kCellW + 16, 6 * kCellH + 16});
    ground.AddComponent<engine::Image>("board_ground")->raycastTarget = false;
    for (int row = 0; row < rules::kHalfRows; ++row) {
        for (int x = 0; x < rules::kWidth; ++x) {
            const Vector2 at = CellAt(x, row);
            GameObject& cell =
                mainui::AddButton(grid, engine::Format("Cell{0}_{1}", x, row), "", "", at,
                                  {kCellW - 6, kCellH - 6}, 0, [target, x, row] {
                                      if (target) target->TapCell(x, row);
                                  });
            cell.GetComponent<engine::Image>()->color = Color{0, 0, 0, 0};
            // Headquarters are tested before camps, and anything else is a plain station. The size
            // below repeats the same order of tests, so a new kind of cell has to be added to
            // both.
            const char* station = rules::IsLayoutHeadquarters(x, row) ? "board_hq"
                                  : rules::IsLayoutSafeCamp(x, row)   ? "board_camp"
                                                                      : "board_station";
            const Vector2 stationSize = rules::IsLayoutHeadquarters(x, row) ? Vector2{96, 64}
                                        : rules::IsLayoutSafeCamp(x, row)   ? Vector2{64, 64}
                                                                            : Vector2{56, 34};
            mainui::Picture(cell, "Station", station, {0, 0}, stationSize);
            mainui::Picture(cell, "Piece", "chess_GongBing_Self", {0, 0}, {56, 76});
            mainui::Picture(cell, "Selected", "board_touch", {0, 0}, {90, 90})
                .gameObject()
                .SetActive(false);
        }
    }

    Label(frame, "Message", "", {0, 200}, {620, 44}, 28, Color::RGBA(200, 60, 30), true);

    // Rows stand 66 apart and are 60 high, which leaves a gap of 6. The third row ends at 265 +
    // 132 + 30 = 427, just above the top edge of Done at 440, so more slots need a new layout.
    for (std::size_t i = 0; i < SavedArrangements::kSlots; ++i) {
        GameObject& slot = frame.AddChild(engine::Format("Slot{0}", i));
        slot.SetCenterRect({0, 265 + 66 * static_cast<float>(i)}, {600, 60});
        slot.AddComponent<engine::Image>(Ui::kSpriteRow)->raycastTarget = false;
        Label(slot, "Name", SavedArrangements::SlotName(i), {-170, 0}, {240, 50}, 28, mainui::kInk,
              true);
        mainui::AddButton(slot, "Save", Ui::kSpriteBattleButtonGray, "保存布阵", {90, 0}, {150, 52},
                          24, [target, i] {
                              if (target) target->SaveSlot(i);
                          });
        mainui::AddButton(slot, "Use", Ui::kSpriteBattleButtonGreen, "使用", {230, 0}, {110, 52},
                          26, [target, i] {
                              if (target) target->UseSlot(i);
                          });
    }
    mainui::AddButton(frame, "Done", Ui::kSpriteButtonStart, "完成", {0, 480}, {260, 80}, 36,
                      [target] {
                          if (target) target->Close();
                      });

    // The pairing page offers it beside its start button.
    if (GameObject* mate = canvas.Find("MatePage"))
        mainui::AddButton(*mate, "Arrange", Ui::kSpriteBattleButtonGray, "调整布阵", {0, 470},
                          {260, 80}, 32, [target] {
                              if (target) target->OpenMe();
                          });
    return arrange;
}
