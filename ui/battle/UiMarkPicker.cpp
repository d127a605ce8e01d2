#include "ui/battle/UiMarkPicker.h"

#include "battle/RankMarks.h"
#include "engine/Animator.h"

void UiMarkPicker::OpenFor(std::uint16_t uid) {
    _uid = uid;
    gameObject().SetActive(true);
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_OpenPage");
    _isOpen = true;
}

void UiMarkPicker::Pick(ChessID kind) {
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
