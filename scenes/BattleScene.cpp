// The battle scene: the board as a player knows it (stations, roads, the
// railway, safe camps, headquarters and the front), the 60 point markers the
// board reads its geometry from, a collider for the tap ray, the camera, and
// the elements the board looks up at start ("Ani_Boom2", "BattleCanvas").
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "battle/BattleFx.h"
#include "battle/ChessBoard.h"
#include "battle/PointGraph.h"
#include "battle/RankMarks.h"
#include "engine/Animator.h"
#include "engine/Format.h"
#include "engine/Scene.h"
#include "engine/Sprites.h"
#include "engine/Ui.h"
#include "engine/World3D.h"
#include "scenes/MarkPicker.h"
#include "scenes/MatchCredits.h"
#include "scenes/MatchProfileSource.h"
#include "scenes/MatchRandom.h"
#include "scenes/ReplayPage.h"
#include "scenes/Scenes.h"
#include "services/MatchPace.h"
#include "services/ReplayRequest.h"
#include "ui/battle/BoardSprites.h"
#include "ui/battle/MatchResume.h"
#include "ui/battle/TurnMarks.h"
#include "ui/main/ShowFps.h"

void RegisterPieceTemplates();                            // scenes/PieceTemplates.cpp
void RegisterEffectTemplates();                           // scenes/EffectTemplates.cpp
void BuildBattleCanvasPages(engine::GameObject& canvas);  // scenes/BattleCanvasPages.cpp

namespace {

using engine::Color;
using engine::GameObject;
using engine::LineRenderer;
using engine::MeshRenderer;
using engine::Vector2;
using engine::Vector3;

// Markers are well over 2 units apart in x and z, so a tap picks exactly its
// point with the 1-unit picking tolerance. The front adds a wider gap.
constexpr float kColumnSpacing = 2.5f;
constexpr float kRowSpacing = 2.3f;
constexpr float kFrontGap = 4.2f;
constexpr float kBoardDepth = 10 * kRowSpacing + kFrontGap;
constexpr float kMarginX = 1.3f;
constexpr float kMarginZ = 1.5f;
constexpr float kBoardWidth = 4 * kColumnSpacing + 2 * kMarginX;
constexpr float kGroundDepth = kBoardDepth + 2 * kMarginZ;

// Portrait view from behind the player's back row, looking down at 62
// degrees: the whole board upright between the screen's header and footer.
constexpr float kCameraPitch = 62.0f;
constexpr float kCameraDistance = 53.0f;
constexpr float kCameraTargetZ = -0.9f;
constexpr float kCameraFov = 35.0f;

// Row 11 (the player's back row) is nearest to the camera, row 0 farthest.
Vector3 PointPosition(int x, int y) {
    const float z = y >= 6 ? static_cast<float>(11 - y) * kRowSpacing
                           : 5 * kRowSpacing + kFrontGap + static_cast<float>(5 - y) * kRowSpacing;
    return {static_cast<float>(x - 2) * kColumnSpacing, 0.0f, z - kBoardDepth / 2};
}

struct StationLook {
    std::string sprite;
    Vector2 size;
    bool round = false;
};

StationLook LookOf(const ChessPoint& point) {
    // Headquarters and safe camps are wider than a tile, so their marks show
    // beside the piece standing on them; the headquarters' name is on its
    // front half, which the leaning tile leaves free.
    if (point.isCampPoint) return {"board_hq", {2.3f, 1.5f}};
    if (point.isShellPoint) return {"board_camp", {2.0f, 2.0f}, true};
    if (point.isTrainPoint) return {"board_station_rail", {1.5f, 0.85f}};
    return {"board_station", {1.5f, 0.85f}};
}

// Distance from a station's centre to its edge along the unit direction d
// (x-z), so that lines stop at the station instead of crossing it.
float EdgeDistance(const StationLook& look, Vector3 d) {
    constexpr float kGap = 0.04f;
    if (look.round) return look.size.x / 2 + kGap;
    const float hx = look.size.x / 2;
    const float hz = look.size.y / 2;
    const float tx = std::abs(d.x) > 1e-6f ? hx / std::abs(d.x) : 1e9f;
    const float tz = std::abs(d.z) > 1e-6f ? hz / std::abs(d.z) : 1e9f;
    return std::min(tx, tz) + kGap;
}

MeshRenderer& AddFlatQuad(GameObject& obj, const std::string& sprite, Vector2 size) {
    auto* renderer = obj.AddComponent<MeshRenderer>();
    renderer->shape = MeshRenderer::Shape::FlatQuad;
    renderer->size = size;
    renderer->material().name = sprite;
    renderer->material().sprite = sprite;
    return *renderer;
}

// The board itself: drawn once into a picture of the window and kept there.
MeshRenderer& AddGroundQuad(GameObject& obj, const std::string& sprite, Vector2 size) {
    MeshRenderer& renderer = AddFlatQuad(obj, sprite, size);
    renderer.isStatic = true;
    return renderer;
}

void BuildCamera(engine::Scene& scene) {
    GameObject& obj = scene.CreateObject("Main Camera");
    const float pitch = kCameraPitch * engine::kDeg2Rad;
    obj.transform.localPosition = {0.0f, kCameraDistance * std::sin(pitch),
                                   kCameraTargetZ - kCameraDistance * std::cos(pitch)};
    obj.transform.localEulerAngles = {kCameraPitch, 0.0f, 0.0f};
    auto* camera = obj.AddComponent<engine::Camera>();
    camera->fieldOfView = kCameraFov;
    camera->background = Color::RGBA(38, 52, 40);
}

void BuildGround(engine::Scene& scene) {
    GameObject& frame = scene.CreateObject("BoardFrame");
    AddGroundQuad(frame, "board_frame", {kBoardWidth + 0.8f, kGroundDepth + 0.8f});

    GameObject& board = scene.CreateObject("Board");
    AddGroundQuad(board, "board_ground", {kBoardWidth, kGroundDepth});
    // The tap ray lands on the collider's top face, level with the markers.
    auto* collider = board.AddComponent<engine::BoxCollider>();
    collider->size = {kBoardWidth, 1.0f, kGroundDepth};
    collider->center = {0.0f, -0.5f, 0.0f};
}

void BuildFront(engine::Scene& scene) {
    const float near = PointPosition(0, 6).z;
    const float far = PointPosition(0, 5).z;
    // Inside the stations' edges: the band is drawn before the lines that
    // cross it, and the lines stop short of it.
    constexpr float kInset = 0.45f;
    GameObject& front = scene.CreateObject("Front");
    front.transform.localPosition = {0.0f, 0.0f, (near + far) / 2};
    AddGroundQuad(front, "board_front", {kBoardWidth - 0.3f, far - near - 2 * kInset});
    // No crossing at columns 1 and 3. Set toward the far side, clear of the
    // tiles standing on row 6.
    for (int x : {1, 3}) {
        GameObject& mountain = front.AddChild(engine::Format("ShanJie_{0}", x));
        mountain.transform.localPosition = {PointPosition(x, 5).x, 0.0f, 0.5f};
        AddGroundQuad(mountain, "board_mountain", {1.9f, 1.3f});
    }
}

void BuildPoints(engine::Scene& scene, const PointGraph& graph) {
    GameObject& points = scene.CreateObject("Point");
    for (const auto& row : graph.chessPointList) {
        for (const auto& point : row) {
            GameObject& marker =
                points.AddChild(engine::Format("Point_{0}_{1}", point->pos.x, point->pos.y));
            marker.transform.localPosition = PointPosition(point->pos.x, point->pos.y);
            const StationLook look = LookOf(*point);
            AddGroundQuad(marker, look.sprite, look.size);
        }
    }
}

void BuildRoads(engine::Scene& scene, const PointGraph& graph) {
    GameObject& roads = scene.CreateObject("Roads");
    GameObject& rails = scene.CreateObject("Railway");
    for (const auto& row : graph.chessPointList) {
        for (const auto& point : row) {
            for (const auto& [dir, neighbour] : point->linkChessPoint) {
                // Each link once, from its earlier point in row-major order.
                if (neighbour->pos.y * graph.width + neighbour->pos.x <
                    point->pos.y * graph.width + point->pos.x) {
                    continue;
                }
                const Vector3 a = PointPosition(point->pos.x, point->pos.y);
                const Vector3 b = PointPosition(neighbour->pos.x, neighbour->pos.y);
                const Vector3 d = (b - a).Normalized();
                const Vector3 from = a + d * EdgeDistance(LookOf(*point), d);
                const Vector3 to = b - d * EdgeDistance(LookOf(*neighbour), d);
                const std::string name =
                    engine::Format("Link_{0}_{1}_{2}_{3}", point->pos.x, point->pos.y,
                                   neighbour->pos.x, neighbour->pos.y);
                if (point->isTrainPoint && neighbour->isTrainPoint) {
                    // Railway: a dark bed with light ties on it.
                    GameObject& link = rails.AddChild(name);
                    auto* bed = link.AddComponent<LineRenderer>();
                    bed->points = {from, to};
                    bed->width = 0.36f;
                    bed->color = Color::RGBA(34, 30, 28);
                    bed->isStatic = true;
                    GameObject& tiesObj = link.AddChild("Ties");
                    auto* ties = tiesObj.AddComponent<LineRenderer>();
                    ties->points = {from, to};
                    ties->width = 0.2f;
                    ties->dashed = true;
                    ties->color = Color::RGBA(245, 236, 214);
                    ties->isStatic = true;
                } else {
                    GameObject& link = roads.AddChild(name);
                    auto* road = link.AddComponent<LineRenderer>();
                    road->points = {from, to};
                    road->width = 0.09f;
                    road->color = Color::RGBA(92, 62, 34);
                    road->isStatic = true;
                }
            }
        }
    }
}

// The tsar bomb's plane: a bomber seen from above that crosses the board from
// the opponent's side to the player's in its state "Attack", high enough to
// pass over the pieces, and fades out at the end.
constexpr float kPlaneHeight = 7.0f;
constexpr float kPlaneReach = kGroundDepth / 2 + 8.0f;
constexpr float kPlaneFlightSeconds = 2.0f;

void RegisterPlaneSprites() {
    engine::SpriteRecipe hull;
    hull.width = 64;
    hull.height = 64;
    hull.shape = engine::SpriteShape::RoundedRect;
    hull.cornerRadius = 0.5f;
    hull.fill = Color::RGBA(96, 104, 112);
    hull.fillBottom = Color::RGBA(58, 64, 72);
    hull.gradient = true;
    engine::Sprites::Register("plane_hull", hull);
}

void BuildPlane(engine::Scene& scene) {
    GameObject& boom = scene.CreateObject("Ani_Boom2");
    boom.transform.localPosition = {0.0f, kPlaneHeight, 0.0f};
    GameObject& plane = boom.AddChild("Plane");
    // Nose toward the player's side (-z): wings forward, tail behind.
    for (const auto& [name, at, size] :
         {std::tuple{"Body", Vector3{0, 0, 0}, Vector2{0.9f, 3.6f}},
          std::tuple{"Wings", Vector3{0, 0.02f, -0.2f}, Vector2{4.6f, 0.9f}},
          std::tuple{"Tail", Vector3{0, 0.02f, 1.4f}, Vector2{1.9f, 0.6f}}}) {
        GameObject& part = plane.AddChild(name);
        part.transform.localPosition = at;
        AddFlatQuad(part, "plane_hull", size).sortingBias = 6;
    }
    auto* animator = boom.AddComponent<engine::Animator>();
    engine::AnimationClip fly;
    fly.Track(engine::AnimProperty::OffsetZ,
              {{0.0f, kPlaneReach}, {kPlaneFlightSeconds, -kPlaneReach}});
    fly.Track(engine::AnimProperty::Alpha,
              {{0.0f, 1.0f}, {kPlaneFlightSeconds * 0.85f, 1.0f}, {kPlaneFlightSeconds, 0.0f}});
    animator->AddState("Attack", fly);
}

void BuildBattleScene(engine::Scene& scene) {
    PointGraph graph;
    graph.Build();

    // First, so the match's stream is on before anything of it draws.
    // A scene opened to watch the last match again is no match: it takes no
    // match stream, so the matches after it draw as they would have.
    bool reveal = false;
    bool kept = false;
    const bool replay = ReplayRequest::Take(reveal, kept);
    if (!replay) scene.CreateObject("MatchRandom").AddComponent<MatchRandom>();
    scene.CreateObject("MatchProfile").AddComponent<MatchProfileSource>();
    // A replay keeps its own pace (1x/2x/4x), whatever 快速 says.
    if (!replay) scene.CreateObject("MatchPace").AddComponent<MatchPaceScale>();
    scene.CreateObject("MatchCredits").AddComponent<MatchCredits>();

    BuildCamera(scene);
    BuildGround(scene);
    BuildFront(scene);
    BuildRoads(scene, graph);
    BuildPoints(scene, graph);

    // The bomb skill's plane; the board keeps its animator and hides it.
    BuildPlane(scene);

    GameObject& canvas = scene.CreateObject("BattleCanvas");
    canvas.SetStretch();
    canvas.AddComponent<engine::Canvas>();
    BuildBattleCanvasPages(canvas);
    AddReplayButtons(canvas);
    if (replay) BuildReplayPage(canvas, reveal, kept);
    if (!replay && ResumeRequest::Take()) canvas.AddComponent<MatchResume>();
    ShowFps::AddTo(canvas);

    GameObject& board = scene.CreateObject("ChessBoard");
    board.AddComponent<ChessBoard>();
    board.AddComponent<BattleFx>();
    if (!replay) BuildMarkPicker(canvas, *board.AddComponent<RankMarks>());

    TurnMarks::Build(scene);
}

// Reach markers, made under "Point" by the board: a ring on an empty point,
// a red one on a point held by a piece that can be attacked. Lifted toward
// the camera a little so they draw over the station and under the piece.
void RegisterReachMarkers() {
    for (const auto& [name, sprite] :
         {std::pair{"Touch", "board_touch"}, std::pair{"Touch2", "board_touch_attack"}}) {
        engine::SceneManager::RegisterTemplate(std::string("Effects/") + name, [sprite =
                                                                                    std::string(
                                                                                        sprite)](
                                                                                   GameObject&
                                                                                       root) {
            GameObject& ring = root.AddChild("Ring");
            ring.transform.localPosition = {0.0f, 0.22f, -0.12f};
            AddFlatQuad(ring, sprite, {1.8f, 1.2f});
            auto* animator = root.AddComponent<engine::Animator>();
            engine::AnimationClip pulse;
            pulse.length = 1.0f;
            pulse.loop = true;
            pulse.Track(engine::AnimProperty::Scale, {{0.0f, 0.92f}, {0.5f, 1.06f}, {1.0f, 0.92f}});
            animator->AddState("Pulse", pulse);
            animator->defaultState = "Pulse";
        });
    }
}

}  // namespace

void RegisterBattleScene() {
    RegisterBoardSprites();
    RegisterPlaneSprites();
    RegisterPieceTemplates();
    RegisterReachMarkers();
    RegisterEffectTemplates();
    engine::SceneManager::Register("Scenes/BattleScene", BuildBattleScene, 2);
}
