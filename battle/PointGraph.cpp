/*
 * Turns the rules' board graph into linked scene points and answers lookups by position, direction
 * or world coordinates. Flags and link directions are read through InfoOf, while neighbours are
 * resolved in this graph's own point list, so the points have to exist before the links can be
 * made. chessPointList owns the points, and the lookups hand out plain pointers to them.
 */
#include "battle/PointGraph.h"

#include "battle/rules/BoardGraph.h"

namespace {

// The bounds test comes before IndexOf, so an off-board position gives null rather than an index.
// Callers turn that null into an empty direction list or a false flag.
const rules::PointInfo* InfoOf(const ChessPos& pos) {
    if (!rules::OnBoard(pos)) return nullptr;
    return &rules::BoardGraph::Get()[rules::IndexOf(pos)];
}

}  // namespace

// The scene's points are a view of the rules' graph: the lists, the flags and
// the links in link order are all read from it, so the two cannot drift.
void PointGraph::Build(const ScenePosFn& scenePos) {
    InitShellPosList();
    InitCampPosList();
    InitTrainPosList();
    CreateChessPoint(scenePos);
    BuildChessPointLinkRelation();
}

void PointGraph::InitShellPosList() {
    const auto& list = rules::BoardGraph::Get().shellPosList;
    shellPosList.assign(list.begin(), list.end());
}

void PointGraph::InitCampPosList() {
    const auto& list = rules::BoardGraph::Get().campPosList;
    campPosList.assign(list.begin(), list.end());
}

void PointGraph::InitTrainPosList() {
    const auto& list = rules::BoardGraph::Get().trainPosList;
    trainPosList.assign(list.begin(), list.end());
}

void PointGraph::CreateChessPoint(const ScenePosFn& scenePos) {
    // Frees the points of an earlier build, so pointers taken before this call must not be used
    // after it.
    chessPointList.clear();
    for (std::int32_t y = 0; y < height; ++y) {
        auto& row = chessPointList.emplace_back();
        for (std::int32_t x = 0; x < width; ++x) {
            auto point = std::make_unique<ChessPoint>(x, y);
            point->isCampPoint = GetIsCampPoint(point->pos);
            point->isTrainPoint = GetIsTrainPoint(point->pos);
            point->isShellPoint = GetIsShellPoint(point->pos);
            if (scenePos) point->vec3 = scenePos(point->pos);
            // The row holds owners, so when a vector grows only the unique_ptrs move and the
            // points keep their addresses.
            row.push_back(std::move(point));
        }
    }
}

void PointGraph::BuildChessPointLinkRelation() {
    for (auto& row : chessPointList) {
        for (auto& point : row) {
            for (ChessDir dir : GetLinkChessDirList(*point)) {
                // A neighbour not created yet would come back null here and its link would be
                // skipped without a word.
                if (ChessPoint* neighbour = GetChessPointByDir(*point, dir)) {
                    point->linkChessPoint.Set(dir, neighbour);
                }
            }
        }
    }
}

std::vector<ChessDir> PointGraph::GetLinkChessDirList(const ChessPoint& point) const {
    std::vector<ChessDir> dirs;
    if (const rules::PointInfo* info = InfoOf(point.pos)) {
        // Only the first linkCount entries of links are read.
        for (unsigned i = 0; i < info->linkCount; ++i) dirs.push_back(info->links[i].dir);
    }
    return dirs;
}

ChessPoint* PointGraph::GetChessPointByPos(const ChessPos& pos) const {
    // Negative coordinates are turned away before the casts below could make them huge unsigned
    // values.
    if (!IsOnBoard(pos)) return nullptr;
    const auto y = static_cast<std::size_t>(pos.y);
    const auto x = static_cast<std::size_t>(pos.x);
    // The lists may not be built yet.
    if (y >= chessPointList.size() || x >= chessPointList[y].size()) return nullptr;
    return chessPointList[y][x].get();
}

ChessPoint* PointGraph::GetChessPointByDir(const ChessPoint& point, ChessDir dir) const {
    const auto next = point.pos.GetChessPosByDir(dir);
    return next ? GetChessPointByPos(*next) : nullptr;
}

bool PointGraph::GetIsTrainPoint(const ChessPos& pos) const {
    const rules::PointInfo* info = InfoOf(pos);
    return info != nullptr && info->isTrainPoint;
}

bool PointGraph::GetIsShellPoint(const ChessPos& pos) const {
    const rules::PointInfo* info = InfoOf(pos);
    return info != nullptr && info->isShellPoint;
}

bool PointGraph::GetIsCampPoint(const ChessPos& pos) const {
    const rules::PointInfo* info = InfoOf(pos);
    return info != nullptr && info->isCampPoint;
}

ChessPoint* PointGraph::GetHitChessPoint(const engine::Vector3& worldPoint) const {
    for (const auto& row : chessPointList) {
        for (const auto& point : row) {
            const engine::Vector3& v = point->vec3;
            // The hit area is a square of side 2, not a circle: for a marker at x 3, z 4, a
            // worldPoint of x 3.9, z 4.9 still hits.
            if (worldPoint.x - 1 <= v.x && v.x <= worldPoint.x + 1 && worldPoint.z - 1 <= v.z &&
                v.z <= worldPoint.z + 1) {
                return point.get();
            }
        }
    }
    return nullptr;
}

bool PointGraph::IsOnBoard(const ChessPos& pos) const {
    // With the default size (4, 11) is the last point, and (5, 0) is already off the board.
    return pos.x >= 0 && pos.x < width && pos.y >= 0 && pos.y < height;
}
