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
#include <string>
#include <vector>

#include "battle/rules/ChessTypes.h"
#include "battle/rules/MatchRecord.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "engine/World3D.h"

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
    engine::ViewProjection view_;
    bool haveView_ = false;
    std::size_t countedEvents_ = 0, countedSkills_ = 0, countedMoves_ = 0;
    ChessSide lastCaster_ = ChessSide::None;
    const void* countedRecord_ = nullptr;
    rules::MatchEvent lastCounted_;
    ChessSide skillSide_ = ChessSide::None;
};
