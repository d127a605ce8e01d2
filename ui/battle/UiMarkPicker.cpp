/*
 * Sets or clears the player's mark on one piece, named by the uid that OpenFor stores. Pick and
 * ClearMark act on that uid through RankMarks and then close the picker, while the automatic
 * marking switch works apart from it and leaves it open.
 */
#include "ui/battle/UiMarkPicker.h"

#include "battle/RankMarks.h"
#include "engine/Animator.h"
#include "engine/Ui.h"

void UiMarkPicker::OpenFor(std::uint16_t uid) {
    _uid = uid;
    gameObject().SetActive(true);
    RefreshAuto();
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_OpenPage");
    _isOpen = true;
}

void UiMarkPicker::Pick(ChessID kind) {
    // A tap arriving during the closing animation must not mark the piece a second time.
    if (!_isOpen) return;
    if (RankMarks* marks = RankMarks::Instance()) marks->Set(_uid, kind);
    Close();
}

void UiMarkPicker::ClearMark() {
    if (!_isOpen) return;
    if (RankMarks* marks = RankMarks::Instance()) marks->Clear(_uid);
    Close();
}

void UiMarkPicker::Close() {
    if (!_isOpen) return;
    _isOpen = false;
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_ClosePage");
}

void UiMarkPicker::ToggleAuto() {
    RankMarks::SetAutoMark(!RankMarks::AutoMark());
    RefreshAuto();
}

void UiMarkPicker::RefreshAuto() {
    engine::GameObject* label = gameObject().FindOrNull("Frame/Auto/Label");
    if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr)
        text->text = RankMarks::AutoMark() ? "交战后自动标记：开" : "交战后自动标记：关";
}
