#pragma once
// What lets a newcomer follow a match: whose turn it is (a label between the
// round buttons at the bottom, and a short notice over the mountain band on
// every change of turn), the last move of each side (its from and to points
// framed in the side's colour, the opponent's shown as soon as it sets off),
// an answer to a tap on the board during the opponent's turn, the points the
// picked-up piece can reach drawn over every piece (a target behind a tilted
// piece stays in sight), and, once the opponent's flag has fallen, a
// "夺旗成功" sign until the result page. The points a skill changed stay lit
// in the caster's colour until the next move.
//
// It only reads the board (its turn, its record and the move under way); it
// changes nothing of the match. The marks lie over the 3D board and under
// every page of the battle screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/rules/ChessTypes.h"
#include "battle/rules/MatchRecord.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "engine/World3D.h"

class BattleFx;
class ChessBoard;
struct ChessPoint;

namespace engine {
class Scene;
}

class TurnMarks : public engine::Component {
public:
    static constexpr const char* kRoot = "/TurnMarks";
    static constexpr const char* kYourTurn = "你的回合";
    static constexpr const char* kTheirTurn = "对手回合";
    static constexpr const char* kWaitHint = "对手回合，请稍候";
    static constexpr const char* kFlagTaken = "夺旗成功";
    static constexpr std::size_t kReachDots = 40;
    static constexpr std::size_t kSkillSpots = 24;
    static constexpr float kNoticeSeconds = 1.0f;
    static constexpr float kHintSeconds = 1.2f;

    // The canvas "TurnMarks" with the banner, the notice and the four marks.
    static void Build(engine::Scene& scene);

    void Update(float dt) override;
    std::string TypeName() const override { return "TurnMarks"; }

    engine::Ref<engine::GameObject> banner, notice, flagSign;
    engine::Ref<engine::GameObject> reachRoot, skillRoot;
    engine::Ref<engine::Text> bannerText, noticeText;
    // Self from, self to, enemy from, enemy to.
    std::array<engine::Ref<engine::GameObject>, 4> marks;

private:
    void ShowNotice(const std::string& text, engine::Color color, float seconds);
    void PlaceMarks();
    void PlaceReach();
    void PlaceSkillSpots();
    // Screen centre (reference layout, from the canvas centre) and the width
    // of one column there, of a board point.
    bool Project(const ChessPoint& p, engine::Vector2& centre, float& column) const;
    bool ProjectAfresh(const ChessBoard& board, const ChessPoint& p, engine::Vector2& centre,
                       float& column) const;
    // Switches off root's children from used on; `on` (how many may be on)
    // becomes used.
    static void SwitchOffFrom(engine::GameObject& root, std::size_t used, std::size_t& on);
    // Reads the board's cells into frameCells_ if the grid may have changed;
    // true when they did.
    bool ReadCells(const ChessBoard& board);

    ChessSide shownSide_ = ChessSide::None;
    bool noticePending_ = false;
    float noticeLeft_ = 0;
    std::size_t eventsSeen_ = static_cast<std::size_t>(-1);
    // Board point numbers of each side's last move (-1: none yet).
    std::array<int, 4> points_{-1, -1, -1, -1};
    // What stood on each point in the previous frame (side, kind, hidden), to
    // find what the last skill changed; the changed points and the caster.
    std::array<int, 60> lastCells_{}, beforeSkill_{};
    bool skillActive_ = false;
    bool haveCells_ = false;
    std::size_t skillsSeen_ = 0;
    std::size_t movesSeen_ = 0;
    std::vector<int> skillPoints_;
    // This frame's cells (as lastCells_) and camera view, and the record's
    // events counted so far.
    std::array<int, 60> frameCells_{};
    bool haveFrameCells_ = false;
    bool cellsChanged_ = false;
    bool enemyFlagStands_ = false;
    // The grid's handles as last read, and the objects' ends counted then.
    std::array<const void*, 60> gridSeen_{};
    std::uint64_t deathsSeen_ = 0;
    bool gridRead_ = false;
    std::size_t dotsOn_ = kReachDots, spotsOn_ = kSkillSpots;
    // Where each of the four marks was put last, under which view stamp.
    struct Placed {
        const ChessPoint* point = nullptr;
        std::uint64_t stamp = 0;
        engine::Vector3 at;
    };
    std::array<Placed, 4> placed_{};
    const ChessBoard* fxBoard_ = nullptr;
    engine::Ref<BattleFx> fx_;
    engine::ViewProjection view_;
    // What a projection depends on besides the point; a change starts a new
    // stamp and the kept projections of older stamps are made again.
    struct ViewKey {
        engine::Vector3 position, forward, right, up;
        float focal = 0, cx = 0, cy = 0;
        int width = -1, height = -1;
        float scale = 0;
        bool operator==(const ViewKey& o) const {
            auto same = [](const engine::Vector3& a, const engine::Vector3& b) {
                return a.x == b.x && a.y == b.y && a.z == b.z;
            };
            return same(position, o.position) && same(forward, o.forward) && same(right, o.right) &&
                   same(up, o.up) && focal == o.focal && cx == o.cx && cy == o.cy &&
                   width == o.width && height == o.height && scale == o.scale;
        }
    };
    struct Projected {
        std::uint64_t stamp = 0;
        const ChessPoint* point = nullptr;
        engine::Vector3 at;
        bool ok = false;
        engine::Vector2 centre;
        float column = 0;
    };
    ViewKey viewKey_;
    std::uint64_t projectStamp_ = 0;
    mutable std::array<Projected, 60> projected_{};
    bool haveView_ = false;
    std::size_t countedEvents_ = 0, countedSkills_ = 0, countedMoves_ = 0;
    ChessSide lastCaster_ = ChessSide::None;
    const void* countedRecord_ = nullptr;
    rules::MatchEvent lastCounted_;
    ChessSide skillSide_ = ChessSide::None;
};
