#include "battle/EffectSprites.h"

#include <string>

#include "engine/Sprites.h"

namespace {

using engine::Color;
using engine::SpriteRecipe;
using engine::SpriteShape;

SpriteRecipe Disc(Color top, Color bottom) {
    return SpriteRecipe::Disc(128, top).WithGradient(top, bottom);
}

SpriteRecipe Ring(Color color, float width) { return SpriteRecipe::RingOf(128, color, width); }

SpriteRecipe Glyph(const std::string& text, Color color, float size) {
    return SpriteRecipe::GlyphOnly(128, text, color, size);
}

}  // namespace

void RegisterEffectSprites() {
    // Appearance: a light pillar's foot and a rising glow.
    engine::Sprites::Register("effect_born_ring", Ring(Color::RGBA(80, 210, 255), 22));
    engine::Sprites::Register(
        "effect_born_glow", Disc(Color::RGBA(255, 255, 255, 245), Color::RGBA(90, 200, 255, 225)));

    // Explosions: a hot core in a fireball, and a scorched shock ring on the ground.
    engine::Sprites::Register("effect_boom_core",
                              Disc(Color::RGBA(255, 255, 210), Color::RGBA(255, 200, 60)));
    engine::Sprites::Register("effect_boom_fire",
                              Disc(Color::RGBA(255, 170, 40, 235), Color::RGBA(200, 50, 20, 235)));
    engine::Sprites::Register("effect_boom_ring", Ring(Color::RGBA(90, 50, 30, 200), 20));

    // Fight: a bright flash behind the glyph of battle.
    engine::Sprites::Register("effect_attack_flash", Ring(Color::RGBA(255, 240, 160, 240), 22));
    engine::Sprites::Register("effect_attack_glyph", Glyph("战", Color::RGBA(230, 40, 30), 0.7f));

    // Charm: a rose mark over the charmed piece.
    engine::Sprites::Register(
        "effect_mihuo_glow", Disc(Color::RGBA(255, 150, 200, 200), Color::RGBA(200, 60, 150, 200)));
    engine::Sprites::Register("effect_mihuo_glyph", Glyph("惑", Color::RGBA(255, 250, 255), 0.62f));
}
