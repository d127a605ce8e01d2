// Effect templates under "Effects/": the one-shot effects the board plays at
// a point for a number of seconds ("PlayerBorn", "Boom1", "Boom2", "Attack")
// and the mark carried by a charmed piece ("MiHuo"). Each is a few quads with
// an Animator that plays its clip on creation ("Clash", the flash of a fight,
// and "SkillMark", a point a skill changed, come with the battle's effects); the board destroys the
// effect when its time is up, so a clip only has to look right for that long. The reach markers
// "Touch"/"Touch2" are made with the battle scene.
#include <string>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/World3D.h"
#include "ui/battle/EffectSprites.h"

void RegisterEffectTemplates();

namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::GameObject;
using engine::Keyframe;
using engine::MeshRenderer;

constexpr const char* kState = "Play";

MeshRenderer& AddQuad(GameObject& obj, MeshRenderer::Shape shape, const std::string& sprite,
                      engine::Vector2 size, int bias = 0) {
    auto* renderer = obj.AddComponent<MeshRenderer>();
    renderer->shape = shape;
    renderer->size = size;
    renderer->sortingBias = bias;
    renderer->material().name = sprite;
    renderer->material().sprite = sprite;
    return *renderer;
}

GameObject& Part(GameObject& root, const std::string& name, engine::Vector3 at) {
    GameObject& part = root.AddChild(name);
    part.transform.localPosition = at;
    return part;
}

void Animate(GameObject& obj, AnimationClip clip) {
    auto* animator = obj.AddComponent<engine::Animator>();
    animator->AddState(kState, std::move(clip));
    animator->defaultState = kState;
}

// Grows from `from` to `to` while fading out over `length` seconds.
AnimationClip Burst(float length, float from, float to, float holdAlpha = 0.35f) {
    AnimationClip clip;
    clip.length = length;
    clip.Track(AnimProperty::Scale, {{0, from}, {length * 0.6f, to * 0.9f}, {length, to}});
    clip.Track(AnimProperty::Alpha, {{0, 1}, {length * holdAlpha, 1}, {length, 0}});
    return clip;
}

void BuildBorn(GameObject& root) {
    GameObject& ring = Part(root, "Ring", {0, 0.05f, 0});
    AddQuad(ring, MeshRenderer::Shape::FlatQuad, "effect_born_ring", {2.2f, 2.2f});
    Animate(ring, Burst(1.4f, 0.3f, 1.5f, 0.6f));

    GameObject& glow = Part(root, "Glow", {0, 1.0f, 0});
    AddQuad(glow, MeshRenderer::Shape::Billboard, "effect_born_glow", {1.8f, 1.8f}, 2);
    AnimationClip rise = Burst(1.8f, 0.5f, 1.2f, 0.6f);
    rise.Track(AnimProperty::OffsetY, {{0, 0}, {1.8f, 1.0f}});
    Animate(glow, std::move(rise));
}

void BuildBoom(GameObject& root, float size, float length) {
    GameObject& ring = Part(root, "Shock", {0, 0.05f, 0});
    AddQuad(ring, MeshRenderer::Shape::FlatQuad, "effect_boom_ring", {size, size});
    Animate(ring, Burst(length, 0.2f, 1.8f, 0.3f));

    GameObject& fire = Part(root, "Fire", {0, 0.8f, 0});
    AddQuad(fire, MeshRenderer::Shape::Billboard, "effect_boom_fire", {size, size}, 2);
    Animate(fire, Burst(length, 0.3f, 1.5f));

    GameObject& core = Part(root, "Core", {0, 0.8f, 0});
    AddQuad(core, MeshRenderer::Shape::Billboard, "effect_boom_core", {size * 0.5f, size * 0.5f},
            3);
    Animate(core, Burst(length * 0.7f, 0.5f, 1.2f, 0.2f));
}

void BuildAttack(GameObject& root) {
    GameObject& flash = Part(root, "Flash", {0, 1.0f, 0});
    AddQuad(flash, MeshRenderer::Shape::Billboard, "effect_attack_flash", {1.8f, 1.8f}, 2);
    AnimationClip pulse;
    pulse.length = 0.5f;
    pulse.loop = true;
    pulse.Track(AnimProperty::Scale, {{0, 0.6f}, {0.5f, 1.5f}});
    pulse.Track(AnimProperty::Alpha, {{0, 1}, {0.5f, 0}});
    Animate(flash, std::move(pulse));

    GameObject& glyph = Part(root, "Glyph", {0, 1.0f, 0});
    AddQuad(glyph, MeshRenderer::Shape::Billboard, "effect_attack_glyph", {1.3f, 1.3f}, 3);
    AnimationClip shake;
    shake.length = 0.3f;
    shake.loop = true;
    shake.Track(AnimProperty::Scale, {{0, 1.0f}, {0.15f, 1.2f}, {0.3f, 1.0f}});
    Animate(glyph, std::move(shake));
}

// The instant two pieces meet: a white-hot flash that blows up and is gone.
void BuildClash(GameObject& root) {
    GameObject& flash = Part(root, "Flash", {0, 1.0f, -0.2f});
    AddQuad(flash, MeshRenderer::Shape::Billboard, "effect_clash_flash", {2.6f, 2.6f}, 6);
    AnimationClip burst;
    burst.length = 0.35f;
    burst.Track(AnimProperty::Scale, {{0, 0.35f}, {0.12f, 1.25f}, {0.35f, 1.5f}});
    burst.Track(AnimProperty::Alpha, {{0, 1}, {0.1f, 0.95f}, {0.35f, 0}});
    Animate(flash, std::move(burst));
}

// A point a skill changed: a gold ring on the board that pulses three times
// and a soft glow rising over the piece.
void BuildSkillMark(GameObject& root) {
    GameObject& ring = Part(root, "Ring", {0, 0.04f, 0});
    AddQuad(ring, MeshRenderer::Shape::FlatQuad, "effect_mark_ring", {2.3f, 2.3f}, 1);
    AnimationClip pulse;
    pulse.length = 1.6f;
    pulse.Track(AnimProperty::Scale, {{0, 0.6f},
                                      {0.25f, 1.05f},
                                      {0.5f, 0.85f},
                                      {0.75f, 1.05f},
                                      {1.0f, 0.85f},
                                      {1.25f, 1.05f},
                                      {1.6f, 1.1f}});
    pulse.Track(AnimProperty::Alpha, {{0, 0}, {0.1f, 1}, {1.2f, 1}, {1.6f, 0}});
    Animate(ring, std::move(pulse));

    GameObject& glow = Part(root, "Glow", {0, 1.2f, 0.4f});
    AddQuad(glow, MeshRenderer::Shape::Billboard, "effect_mark_glow", {2.0f, 2.4f}, 5);
    AnimationClip rise;
    rise.length = 1.6f;
    rise.Track(AnimProperty::Alpha, {{0, 0}, {0.15f, 0.8f}, {1.0f, 0.6f}, {1.6f, 0}});
    rise.Track(AnimProperty::OffsetY, {{0, -0.3f}, {1.6f, 0.5f}});
    Animate(glow, std::move(rise));
}

void BuildMiHuo(GameObject& root) {
    // Above the piece's tile, so the mark reads over the rank.
    GameObject& glow = Part(root, "Glow", {0, 2.2f, 0});
    AddQuad(glow, MeshRenderer::Shape::Billboard, "effect_mihuo_glow", {1.1f, 1.1f}, 4);
    AnimationClip pulse;
    pulse.length = 0.8f;
    pulse.loop = true;
    pulse.Track(AnimProperty::Scale, {{0, 0.9f}, {0.4f, 1.15f}, {0.8f, 0.9f}});
    Animate(glow, std::move(pulse));

    GameObject& glyph = Part(glow, "Glyph", {0, 0, 0});
    AddQuad(glyph, MeshRenderer::Shape::Billboard, "effect_mihuo_glyph", {1.0f, 1.0f}, 5);
}

}  // namespace

void RegisterEffectTemplates() {
    RegisterEffectSprites();
    engine::SceneManager::RegisterTemplate("Effects/PlayerBorn", BuildBorn);
    engine::SceneManager::RegisterTemplate("Effects/Boom1",
                                           [](GameObject& root) { BuildBoom(root, 2.0f, 0.6f); });
    engine::SceneManager::RegisterTemplate("Effects/Boom2",
                                           [](GameObject& root) { BuildBoom(root, 3.0f, 0.8f); });
    engine::SceneManager::RegisterTemplate("Effects/Attack", BuildAttack);
    engine::SceneManager::RegisterTemplate("Effects/MiHuo", BuildMiHuo);
    engine::SceneManager::RegisterTemplate("Effects/Clash", BuildClash);
    engine::SceneManager::RegisterTemplate("Effects/SkillMark", BuildSkillMark);
}
