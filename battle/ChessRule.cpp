#include "battle/ChessRule.h"

#include "engine/Format.h"
#include "engine/Log.h"

namespace {

bool IsRanked(ChessID id) { return id >= ChessID::GongBing && id <= ChessID::SiLing; }

ChessFightResult Resolve(ChessID left, ChessID right) {
    using S = ChessState;
    if (left == right) return {S::Die, S::Die};
    const bool leftRanked = IsRanked(left);
    const bool rightRanked = IsRanked(right);
    if (leftRanked && rightRanked)
        return left < right ? ChessFightResult{S::Die, S::Live} : ChessFightResult{S::Live, S::Die};
    if (!leftRanked && !rightRanked) return {S::Die, S::Die};

    const ChessID ranked = leftRanked ? left : right;
    const ChessID other = leftRanked ? right : left;
    ChessState rankedState = S::None;
    ChessState otherState = S::None;
    if (other == ChessID::DiLei && ranked == ChessID::GongBing) {
        // Engineers clear landmines, whichever of the two moves.
        rankedState = S::Live;
        otherState = S::Die;
    } else if (other == ChessID::ZhaDan || other == ChessID::DiLei) {
        rankedState = S::Die;
        otherState = S::Die;
    } else if (other == ChessID::JunQi) {
        rankedState = S::Live;
        otherState = S::Die;
    }
    return leftRanked ? ChessFightResult{rankedState, otherState}
                      : ChessFightResult{otherState, rankedState};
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
