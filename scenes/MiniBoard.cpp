/*
 * Draws a board position as a tree of plain images. Build walks the point graph and adds links,
 * stations, pieces and rings in that order, so later images lie over earlier ones. At turns a
 * point into a position inside the picture, and Shown drops whatever lies outside the chosen rows.
 * ReachOf is called beforehand by whoever wants rings, and its result travels in Picture::lit.
 */
#include "scenes/MiniBoard.h"

#include <cmath>

#include "battle/rules/Rules.h"
#include "engine/Format.h"
#include "engine/Ui.h"

namespace miniboard {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// The front between the halves is drawn as a gap of this many cells.
constexpr float kFrontGap = 0.6f;

engine::Image& Add(GameObject& parent, const std::string& name, const std::string& sprite,
                   Vector2 pos, Vector2 size, Color color = {1, 1, 1, 1}) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    auto* image = o.AddComponent<engine::Image>(sprite, color);
    image->raycastTarget = false;
    return *image;
}

// Centres the chosen rows on y = 0, with rows 0.8 of a cell apart and column 2 at x = 0. With rows
// 6 to 11 and a cell of 40, point (2, 10) gives 4 - 2.5 = 1.5 rows, so y = 48. When both halves
// show, each moves away from the front by half the gap.
Vector2 At(int point, const Picture& p, float cell) {
    const ChessPos pos = rules::PosOf(point);
    const float rows = static_cast<float>(p.lastRow - p.firstRow);
    const bool split = p.firstRow < rules::kHalfRows && p.lastRow >= rules::kHalfRows;
    float y = static_cast<float>(pos.y - p.firstRow) - rows / 2;
    if (split) y += pos.y >= rules::kHalfRows ? kFrontGap / 2 : -kFrontGap / 2;
    return {static_cast<float>(pos.x - 2) * cell, y * cell * 0.8f};
}

bool Shown(int point, const Picture& p) {
    const int y = rules::PosOf(point).y;
    return y >= p.firstRow && y <= p.lastRow;
}

std::string PieceSprite(const rules::Piece& piece) {
    const std::string side = piece.side == ChessSide::Self ? "Self" : "Enemy";
    // A hidden piece takes its side's back before its rank is looked at, so the picture gives
    // nothing away.
    if (piece.isHide) return "chess_back_" + side;
    return std::string("chess_") + ToString(piece.id) + "_" + side;
}

}  // namespace

std::vector<Lit> ReachOf(const rules::BoardState& state, int point) {
    std::vector<Lit> lit;
    const rules::Piece& mover = state.At(point);
    for (int to : rules::Reach(state, point)) {
        const rules::Piece& there = state.At(to);
        // An empty point tests false and stays a plain ring; only a piece of the other side makes
        // it an attack.
        lit.push_back({to, there && there.side != mover.side});
    }
    return lit;
}

GameObject& Build(GameObject& parent, const std::string& name, Vector2 pos, float cell,
                  const Picture& p) {
    const auto& graph = rules::BoardGraph::Get();
    const bool split = p.firstRow < rules::kHalfRows && p.lastRow >= rules::kHalfRows;
    // Must count the front gap under the same condition as At. For all twelve rows this is 11 +
    // 0.6, and the extra row added below leaves half a row of ground beyond the outermost points.
    const float rows = static_cast<float>(p.lastRow - p.firstRow) + (split ? kFrontGap : 0);
    const Vector2 size{cell * 5, (rows + 1) * cell * 0.8f};

    GameObject& board = parent.AddChild(name);
    board.SetCenterRect(pos, size);
    board.AddComponent<engine::Image>("board_ground")->raycastTarget = false;

    // Roads under the railway, the railway under the stations.
    const Color road = Color::RGBA(120, 86, 50);
    const Color rail = Color::RGBA(34, 30, 28);
    for (int pass = 0; pass < 2; ++pass) {
        for (int from = 0; from < rules::kPoints; ++from) {
            const rules::PointInfo& info = graph[from];
            for (int k = 0; k < info.linkCount; ++k) {
                const int to = info.links[static_cast<unsigned>(k)].to;
                // A link is drawn from its lower-numbered end only, so one listed at both ends
                // gives one line. Both ends must be in the shown rows, or the line would run off
                // the picture.
                if (to <= from || !Shown(from, p) || !Shown(to, p)) continue;
                const ChessPos a = rules::PosOf(from), b = rules::PosOf(to);
                const bool straight = a.x == b.x || a.y == b.y;
                // A diagonal counts as a road even between two railway points.
                const bool isRail = straight && graph[from].isTrainPoint && graph[to].isTrainPoint;
                if (isRail != (pass == 1)) continue;
                const Vector2 u = At(from, p, cell), v = At(to, p, cell);
                const float dx = v.x - u.x, dy = v.y - u.y;
                GameObject& line = board.AddChild(engine::Format("Link{0}_{1}", from, to));
                line.SetCenterRect({(u.x + v.x) / 2, (u.y + v.y) / 2},
                                   {std::sqrt(dx * dx + dy * dy), isRail ? 5.0f : 2.0f});
                // The line is made as a level bar of the link's length, centred between its ends,
                // and then turned to the link's angle in degrees: dx = 0, dy = 32 gives a bar 32
                // long turned by 90.
                line.anim.rotation.z = std::atan2(dy, dx) * 180.0f / 3.14159265f;
                line.AddComponent<engine::Image>("", isRail ? rail : road)->raycastTarget = false;
            }
        }
    }

    for (int point = 0; point < rules::kPoints; ++point) {
        if (!Shown(point, p)) continue;
        const rules::PointInfo& info = graph[point];
        const Vector2 at = At(point, p, cell);
        const std::string id = std::to_string(point);
        // Mind the flag names: isCampPoint marks the points drawn as headquarters, and
        // isShellPoint those drawn as safe camps.
        if (info.isCampPoint)
            Add(board, "Hq" + id, "board_hq", at, {cell * 0.9f, cell * 0.6f});
        else if (info.isShellPoint)
            Add(board, "Camp" + id, "board_camp", at, {cell * 0.62f, cell * 0.62f});
        else
            Add(board, "Station" + id, info.isTrainPoint ? "board_station_rail" : "board_station",
                at, {cell * 0.5f, cell * 0.3f});
    }
    for (int point = 0; point < rules::kPoints; ++point) {
        const rules::Piece& piece = p.state.At(point);
        if (!piece || !Shown(point, p)) continue;
        Add(board, "Piece" + std::to_string(point), PieceSprite(piece), At(point, p, cell),
            {cell * 0.56f, cell * 0.72f});
    }
    for (const Lit& l : p.lit) {
        if (!Shown(l.point, p)) continue;
        Add(board, "Lit" + std::to_string(l.point), l.attack ? "board_touch_attack" : "board_touch",
            At(l.point, p, cell), {cell * 0.7f, cell * 0.7f});
    }
    return board;
}

}  // namespace miniboard
