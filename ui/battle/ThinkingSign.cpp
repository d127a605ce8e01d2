/*
 * Polls the board's turn flow each frame and mirrors its thinking state onto a child object,
 * hidden when there is no board.
 */
#include "ui/battle/ThinkingSign.h"

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"

void ThinkingSign::Update(float /*dt*/) {
    engine::GameObject* sign = sign_.Get();
    // A sign destroyed, renamed or moved away is looked up again.
    if (sign == nullptr || sign->parent() != &gameObject() || sign->name() != "Thinking" ||
        sign->IsPendingDestroy()) {
        sign = gameObject().FindOrNull("Thinking");
        sign_ = sign;
    }
    if (sign == nullptr) return;
    ChessBoard* board = ChessBoard::Instance();
    const bool thinking = board != nullptr && board->Flow().Thinking();
    if (sign->activeSelf() != thinking) sign->SetActive(thinking);
}
