#pragma once
// The eight battle skills: what each does to the board at a level, and the
// board queries they draw their candidates from.
#include <cstddef>
#include <memory>
#include <vector>

#include "battle/ChessPoint.h"
#include "battle/ChessRole.h"
#include "battle/rules/ChessTypes.h"
#include "battle/rules/Skills.h"
#include "engine/Random.h"
#include "services/SkillType.h"

// The skills as the board carries them out: each is the rule core's skill
// (battle/rules/Skills.h) applied to the board's state with the match's
// draws, and the board then shows its changes (births, deaths, blasts). It
// lives as long as the board. Every skill ends by raising "UseSkillFinish"
// with 2 s, except the charm attack, whose walks and fights are the board's
// ("StartMeiRenGongXin") and which the board finishes. Counts are "up to":
// fewer candidates means fewer pieces. The queries are the rule core's
// (on the board's state), given as the board's points and pieces.
class ChessBoard;

class ChessSkill {
public:
    using PointRows = std::vector<std::vector<std::unique_ptr<ChessPoint>>>;

    explicit ChessSkill(ChessBoard& board);

    PointRows& chessPointList;
    ChessRoleGrid& chessRoleList;

    // Logs "使用了技能{0}", resolves the level (the table's maxLevel when
    // isFull, else the side's profile level) and carries the skill out for
    // side. rolePoint and roleId serve looting only. A number outside 0-7
    // does nothing but a log line.
    void UseSkill(ChessSide side, SkillType skillType, bool isFull, ChessPoint* rolePoint,
                  ChessID roleId);
    // The level side uses skillType at; 1 (with a log line) when the profile
    // or the table has no entry for it.
    static int GetSkillLevel(ChessSide side, SkillType skillType, bool isFull);

    // Up to level pieces of the other side (never its flag) become division
    // commanders of side on the spot.
    void GaoCengJianDie(int level, ChessSide side);
    // Up to level landmines of side on random empty points of the whole board.
    void DiLeiXiaoDui(int level, ChessSide side);
    // Up to level bombs of side on random empty points of the whole board.
    void YiDaLiPao(int level, ChessSide side);
    // Up to level pieces of side of the killed kind roleId on the empty points
    // nearest rolePoint (the kill point), by the depth-first search.
    void ChenHuoDaJie(int level, ChessSide side, ChessPoint* rolePoint, ChessID roleId);
    // Charms up to level pieces of the other side (no flag, no landmine, none
    // whose point in side's forward direction holds one of their own) and
    // raises "StartMeiRenGongXin" with them.
    void MeiRenGongXin(int level, ChessSide side);
    // level blasts: k (0 to level/2) on side's own half, the rest on the other.
    void ShaHuangZhaDan(int level, ChessSide side);
    // Up to level commanders-in-chief of side on random empty points.
    void KongJunSiLing(int level, ChessSide side);
    // Up to level pieces of the other side (flag included) are replaced by
    // shown copies; then "lightBomb" plays once.
    void ZhaoMingDan(int level, ChessSide side);

    // bombNum blasts on random points of side's half, occupied or not: a piece
    // there is killed, whatever its kind, and leaves the grid.
    void BombBySide(ChessSide side, int bombNum);

    // The pieces of side in grid order (rows 0-11, columns 0-4), leaving out
    // the kinds in exceptIdList.
    std::vector<ChessRole*> GetChessRoleListBySide(
        ChessSide side, const std::vector<ChessID>& exceptIdList = {}) const;
    // The 30 points of a half: rows 6-11 for Self, rows 0-5 for any other side.
    std::vector<ChessPoint*> GetChessPointListBySide(ChessSide side) const;
    // Every point of the board with an empty grid entry, in grid order.
    std::vector<ChessPoint*> GetEmptyChessPoint() const;
    // Depth-first search from checkPoint through empty points, in link order,
    // collecting empty neighbours into suitPointList until it holds limitNum.
    // True once the limit was reached (the whole search then ends).
    bool GetRoundEmptyChessPoint(ChessPoint* checkPoint, std::vector<ChessPoint*>& suitPointList,
                                 std::vector<ChessPoint*>& checkedPointList, int limitNum) const;

    // Draws min(num, size) items uniformly without replacement, in draw order,
    // taking them out of srcList.
    template <class T>
    static std::vector<T> RandomGetList(std::vector<T>& srcList, int num) {
        std::vector<T> drawn;
        while (static_cast<int>(drawn.size()) < num && !srcList.empty()) {
            const int i = engine::Random::Int(0, static_cast<int>(srcList.size()) - 1);
            drawn.push_back(srcList[static_cast<std::size_t>(i)]);
            srcList.erase(srcList.begin() + i);
        }
        return drawn;
    }

    // The piece on point according to the grid, or null.
    ChessRole* RoleAt(const ChessPoint* point) const;

private:
    // Shows what a skill did and ends it.
    void Show(const rules::SkillChanges& changes, bool finish = true);
    void Finish();

    ChessBoard& board_;
};
