// Piece models: "Players/<kind>" for a shown piece and "Players/UnKnow" for a
// hidden one. A model is a tile standing on the board, leaning back toward
// the camera so its rank reads; the board picks the side's picture when it
// places the piece.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "battle/ChessRole.h"
#include "battle/rules/ChessTypes.h"
#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/World3D.h"

void RegisterPieceTemplates();

namespace {

using engine::AnimProperty;
using engine::GameObject;
using engine::MeshRenderer;

constexpr float kTileWidth = 1.2f;
constexpr float kTileHeight = 1.6f;
constexpr float kTileLean = 40.0f;  // degrees back from upright
constexpr float kRaise = 0.5f;
constexpr float kRaiseTime = 0.15f;

engine::AnimationClip Clip(float length, AnimProperty property,
                           std::vector<engine::Keyframe> keys) {
    engine::AnimationClip clip;
    clip.length = length;
    clip.Track(property, std::move(keys));
    return clip;
}

void BuildPiece(GameObject& root, const std::string& faceSprite, const std::string& badgeSprite) {
    auto* animator = root.AddComponent<engine::Animator>();
    animator->AddState("Up",
                       Clip(kRaiseTime, AnimProperty::OffsetY, {{0, 0}, {kRaiseTime, kRaise}}));
    animator->AddState("Down",
                       Clip(kRaiseTime, AnimProperty::OffsetY, {{0, kRaise}, {kRaiseTime, 0}}));
    engine::AnimationClip death = Clip(0.8f, AnimProperty::Alpha, {{0, 1}, {0.8f, 0}});
    death.Track(AnimProperty::Scale, {{0, 1}, {0.8f, 0.4f}});
    animator->AddState("Death", death);

    GameObject& shadow = root.AddChild("Shadow");
    auto* shadowRenderer = shadow.AddComponent<MeshRenderer>();
    shadowRenderer->size = {1.5f, 0.45f};
    shadowRenderer->material().sprite = "piece_shadow";

    // "Role" turns the face back to the player whatever the piece's heading
    // (set at placement); "Role/Role" is the tile itself.
    GameObject& holder = root.AddChild("Role");
    GameObject& tile = holder.AddChild("Role");
    const float lean = kTileLean * engine::kDeg2Rad;
    // Bottom edge on the board at the point, top leaning away from the camera.
    tile.transform.localPosition = {0.0f, kTileHeight / 2 * std::cos(lean),
                                    kTileHeight / 2 * std::sin(lean)};
    tile.transform.localEulerAngles = {kTileLean, 0.0f, 0.0f};
    auto* renderer = tile.AddComponent<MeshRenderer>();
    renderer->shape = MeshRenderer::Shape::UprightQuad;
    renderer->size = {kTileWidth, kTileHeight};
    renderer->materials.clear();
    engine::Material face;
    face.name = "Piece_Face";
    face.sprite = faceSprite;
    engine::Material outline;
    outline.name = "Piece_OutLine";
    outline.color = engine::Color::RGBA(255, 220, 80);
    outline.SetFloat("_OutLine", 0.0f);
    renderer->materials = {face, outline};
    // Taps pick the tile the player sees: a thin box on the face, leaning
    // and lifting with it, in front of the board's own collider.
    auto* collider = tile.AddComponent<engine::BoxCollider>();
    collider->size = {kTileWidth, kTileHeight, 0.06f};

    if (badgeSprite.empty()) return;
    // Shown when the battle screen asks for the rank badges.
    GameObject& badge = root.AddChild("JunXian");
    // Just past the tile's top edge along its lean; set for a piece facing
    // the camera, the board turns it with the face.
    badge.transform.localPosition = {0.0f, 1.65f, 1.4f};
    auto* badgeRenderer = badge.AddComponent<MeshRenderer>();
    badgeRenderer->shape = MeshRenderer::Shape::Billboard;
    badgeRenderer->size = {1.8f, 0.9f};
    badgeRenderer->material().sprite = badgeSprite;
    badge.AddComponent<JunXian>();
    badge.SetActive(false);
}

}  // namespace

void RegisterPieceTemplates() {
    for (int k = static_cast<int>(ChessID::GongBing); k <= static_cast<int>(ChessID::SkySiLing);
         ++k) {
        const std::string kind = ToString(static_cast<ChessID>(k));
        engine::SceneManager::RegisterTemplate("Players/" + kind, [kind](GameObject& root) {
            BuildPiece(root, "chess_" + kind + "_Self", "junxian_" + kind);
        });
    }
    engine::SceneManager::RegisterTemplate(
        "Players/UnKnow", [](GameObject& root) { BuildPiece(root, "chess_back_Enemy", ""); });
}
