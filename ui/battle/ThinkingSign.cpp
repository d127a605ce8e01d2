#include "ui/battle/ThinkingSign.h"

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"

void ThinkingSign::Update(float /*dt*/) {
    engine::GameObject* sign = gameObject().FindOrNull("Thinking");
    if (sign == nullptr) return;
    ChessBoard* board = ChessBoard::Instance();
    const bool thinking = board != nullptr && board->Flow().Thinking();
    if (sign->activeSelf() != thinking) sign->SetActive(thinking);
}
