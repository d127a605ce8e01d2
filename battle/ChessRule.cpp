#include "battle/ChessRule.h"

#include "battle/rules/Rules.h"
#include "engine/Format.h"
#include "engine/Log.h"

namespace {

// The rule itself lives in the rule core; this is its view for the scene.
ChessFightResult Resolve(ChessID left, ChessID right) {
    const rules::FightResult r = rules::Fight(left, right);
    return {r.left, r.right};
}

}  // namespace

ChessRule::ChessRule() : chessMaxNumRule{1, 1, 2, 2, 2, 2, 3, 3, 3, 2, 3, 1} {}

ChessFightResult ChessRule::GetChessFightResult(ChessID left, ChessID right) {
    engine::Log::Info(engine::Format("{0}对战{1}", ToString(left), ToString(right)));
    const ChessFightResult result = Resolve(left, right);
    engine::Log::Info(engine::Format("对战结果{0}{1}，{2}{3}", ToString(left),
                                     ToString(result.left), ToString(right),
                                     ToString(result.right)));
    return result;
}
