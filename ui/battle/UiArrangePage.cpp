/*
 * Lets the player rearrange their own pieces before play by tapping two places, and keeps whole
 * layouts in profile slots. OpenMe copies the board's layout into _layout, and TapCell and UseSlot
 * build a candidate, test it against the placement rules and hand it to Apply. Apply asks the
 * board first and updates _layout only if the board accepts, so the page and the board stay in
 * step. Refresh then redraws the grid and slots from _layout, _selected and the saved profile.
 */
#include "ui/battle/UiArrangePage.h"

#include "battle/ChessBoard.h"
#include "engine/Animator.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "services/SavedArrangements.h"
#include "ui/battle/BattleSprites.h"
#include "ui/battle/UiMatchPage.h"

namespace {

// The name has the column first, so x 3 in row 1 gives Cell3_1, while the layout itself is indexed
// row first.
std::string CellPath(int x, int row) { return engine::Format("Frame/Grid/Cell{0}_{1}", x, row); }

}  // namespace

std::string UiArrangePage::FaultText(rules::PlacementFault fault) {
    switch (fault) {
        case rules::PlacementFault::FlagOutsideHeadquarters:
            return "军旗只能放在大本营";
        case rules::PlacementFault::MineOutsideBackRows:
            return "地雷只能放在最后两排";
        case rules::PlacementFault::BombOnFrontRow:
            return "炸弹不能放在第一排";
        case rules::PlacementFault::PieceInSafeCamp:
            return "开局时行营里不能放棋子";
        case rules::PlacementFault::None:
            // No fault gives an empty text; the callers here ask only after finding a fault.
            break;
    }
    return "";
}

void UiArrangePage::OpenMe() {
    // Read again at each opening, so the page starts from what lies on the board now. Without a
    // board the previous _layout stays.
    if (const ChessBoard* board = ChessBoard::Instance())
        _layout = rules::SelfLayoutOf(board->boardState);
    _selected.reset();
    gameObject().SetActive(true);
    Refresh();
    Say("点两枚棋子交换位置");
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_OpenPage");
    _isOpen = true;
}

void UiArrangePage::Close() {
    // A second call while already closed does not play the closing animation again.
    if (!_isOpen) return;
    _isOpen = false;
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_ClosePage");
}

void UiArrangePage::TapCell(int x, int row) {
    // The layout is indexed below without further checks, so a place outside the grid has to stop
    // here.
    if (x < 0 || x >= rules::kWidth || row < 0 || row >= rules::kHalfRows) return;
    const ChessPos at{x, row};
    if (!_selected) {
        // 0 is an empty place. It cannot be picked first, but it may be the second tap, which
        // moves the piece there and leaves its old place empty.
        if (_layout[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] == 0) {
            Say("先点一枚要移动的棋子");
            return;
        }
        _selected = at;
        Refresh();
        Say("再点一个位置与它交换");
        return;
    }
    // The pick is copied and cleared before any check, so a cancelled, refused or finished swap
    // each leaves the next tap to pick a new first piece.
    const ChessPos from = *_selected;
    _selected.reset();
    if (from == at) {
        Refresh();
        Say("点两枚棋子交换位置");
        return;
    }
    // Tested on the layout before the swap; a refusal changes neither _layout nor the board.
    if (const rules::PlacementFault fault = rules::SwapFault(_layout, from, at);
        fault != rules::PlacementFault::None) {
        Refresh();
        Say("不能交换：" + FaultText(fault));
        return;
    }
    // The swap is made on a copy, because _layout must keep its old content if the board refuses
    // in Apply.
    rules::SideLayout next = _layout;
    std::swap(next[static_cast<std::size_t>(from.y)][static_cast<std::size_t>(from.x)],
              next[static_cast<std::size_t>(at.y)][static_cast<std::size_t>(at.x)]);
    if (Apply(next)) Say("已交换");
    Refresh();
}

// Gives false, with a message and _layout unchanged, when there is no board or it no longer takes
// an arrangement.
bool UiArrangePage::Apply(const rules::SideLayout& layout) {
    ChessBoard* board = ChessBoard::Instance();
    if (board == nullptr || !board->ArrangeSelf(layout)) {
        Say("对局已开始，不能再调整布阵");
        return false;
    }
    _layout = layout;
    return true;
}

void UiArrangePage::SaveSlot(std::size_t slot) {
    if (slot >= SavedArrangements::kSlots) return;
    // All slots are loaded first so that saving one writes the others back as they were; what this
    // slot held is replaced.
    SavedArrangements saved = SavedArrangements::Load();
    saved.slots[slot] = SavedArrangement{SavedArrangements::SlotName(slot), _layout};
    Say(saved.Save() ? "已保存为" + SavedArrangements::SlotName(slot) : "保存失败");
    Refresh();
}

void UiArrangePage::UseSlot(std::size_t slot) {
    if (slot >= SavedArrangements::kSlots) return;
    const SavedArrangements saved = SavedArrangements::Load();
    const auto& kept = saved.slots[slot];
    if (!kept) {
        Say(SavedArrangements::SlotName(slot) + "还是空的");
        return;
    }
    // A kept layout may come from a match with other pieces. Using it must not change which pieces
    // the player has, only where they stand.
    if (!rules::SameArmy(kept->layout, _layout)) {
        Say("这套布阵与本局的棋子不同，不能使用");
        return;
    }
    // The whole layout is tested here, where a tap needs only its two places tested.
    if (const rules::PlacementFault fault = rules::LayoutFault(kept->layout);
        fault != rules::PlacementFault::None) {
        Say("这套布阵不合规则：" + FaultText(fault));
        return;
    }
    // On a refusal the page stays open with Apply's message, and the match is not started.
    if (!Apply(kept->layout)) return;
    Refresh();
    Close();
    // 使用 starts the match, as the pairing page's own button does.
    if (engine::GameObject* mate = engine::GameObject::FindGlobalOrNull("/BattleCanvas/MatePage"))
        if (auto* page = mate->GetComponent<UiMatchPage>(); page && mate->activeSelf())
            page->onSureBtnClick();
}

void UiArrangePage::Say(const std::string& text) {
    engine::GameObject* o = gameObject().Find("Frame/Message");
    if (auto* label = o ? o->GetComponent<engine::Text>() : nullptr) label->text = text;
}

void UiArrangePage::Refresh() {
    for (int row = 0; row < rules::kHalfRows; ++row) {
        for (int x = 0; x < rules::kWidth; ++x) {
            engine::GameObject* cell = gameObject().Find(CellPath(x, row));
            if (cell == nullptr) continue;
            const auto kind = static_cast<ChessID>(
                _layout[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)]);
            if (engine::GameObject* piece = cell->Find("Piece")) {
                piece->SetActive(kind != ChessID::None);
                if (auto* image = piece->GetComponent<engine::Image>())
                    image->sprite = std::string("chess_") + ToString(kind) + "_Self";
            }
            // The test of _selected comes first, so nothing is read from it when no piece is
            // picked.
            if (engine::GameObject* ring = cell->Find("Selected"))
                ring->SetActive(_selected && *_selected == ChessPos{x, row});
        }
    }
    // Loaded afresh each time, so a slot saved a moment ago shows its new name and its use button.
    const SavedArrangements saved = SavedArrangements::Load();
    for (std::size_t i = 0; i < SavedArrangements::kSlots; ++i) {
        engine::GameObject* row = gameObject().Find(engine::Format("Frame/Slot{0}", i));
        if (row == nullptr) continue;
        if (engine::GameObject* name = row->Find("Name"))
            if (auto* label = name->GetComponent<engine::Text>())
                label->text = saved.slots[i] ? saved.slots[i]->name
                                             : SavedArrangements::SlotName(i) + "（空）";
        if (engine::GameObject* use = row->Find("Use")) use->SetActive(saved.slots[i].has_value());
    }
}
