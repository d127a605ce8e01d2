#include "ui/battle/EffectSprites.h"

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

    // The clash of a fight: a white-hot flash.
    engine::Sprites::Register("effect_clash_flash", Disc(Color::RGBA(255, 255, 245, 250),
                                                         Color::RGBA(255, 210, 120, 120)));
    // A point a skill changed: a gold ring and a soft glow.
    engine::Sprites::Register("effect_mark_ring", Ring(Color::RGBA(255, 214, 80, 235), 14));
    engine::Sprites::Register("effect_mark_glow",
                              Disc(Color::RGBA(255, 240, 170, 110), Color::RGBA(255, 200, 60, 30)));

    // The words over the board: rank chips in the sides' colours and the
    // band under a skill's line.
    engine::Sprites::Register("fx_chip_Self",
                              SpriteRecipe::RoundedBox(96, 52, Color::RGBA(200, 44, 34), 0.3f)
                                  .WithGradient(Color::RGBA(226, 72, 58), Color::RGBA(160, 28, 24))
                                  .WithBorder(Color::RGBA(255, 236, 190), 3));
    engine::Sprites::Register("fx_chip_Enemy",
                              SpriteRecipe::RoundedBox(96, 52, Color::RGBA(40, 90, 190), 0.3f)
                                  .WithGradient(Color::RGBA(70, 130, 220), Color::RGBA(26, 66, 150))
                                  .WithBorder(Color::RGBA(220, 236, 255), 3));
    engine::Sprites::Register("fx_caption_band",
                              SpriteRecipe::RoundedBox(128, 32, Color::RGBA(20, 16, 12, 190), 0.45f)
                                  .WithBorder(Color::RGBA(255, 214, 120, 200), 2));

    // Charm: a rose mark over the charmed piece.
    engine::Sprites::Register(
        "effect_mihuo_glow", Disc(Color::RGBA(255, 150, 200, 200), Color::RGBA(200, 60, 150, 200)));
    engine::Sprites::Register("effect_mihuo_glyph", Glyph("惑", Color::RGBA(255, 250, 255), 0.62f));
}
