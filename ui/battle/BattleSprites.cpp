/*
 * Describes the battle screen's drawn sprites as recipes (size, shape, colours, optional glyph)
 * and registers each under a name. Two small builders cover the repeated looks, buttons and discs,
 * while the other recipes are filled in field by field. Registering goes through one helper that
 * skips names already present, so RegisterBattleSprites can run again, for instance on each new
 * battle scene.
 */
#include "ui/battle/BattleSprites.h"

#include <array>

#include "battle/BattleFx.h"
#include "engine/Format.h"
#include "engine/Sprites.h"
#include "services/SkillType.h"

namespace Ui {

namespace {

using engine::Color;
using engine::SpriteRecipe;
using engine::SpriteShape;

// The first recipe under a name wins; a different one added later under the same name is ignored.
void Add(const std::string& name, const SpriteRecipe& recipe) {
    // Re-registering would make the backend drop and redraw its textures.
    if (!engine::Sprites::Find(name)) engine::Sprites::Register(name, recipe);
}

// Fixes size, corners and border width so that the buttons differ in colour alone.
SpriteRecipe Button(Color top, Color bottom, Color border) {
    SpriteRecipe r;
    r.width = 256;
    r.height = 96;
    r.cornerRadius = 0.45f;
    r.gradient = true;
    r.fill = top;
    r.fillBottom = bottom;
    r.border = border;
    r.borderWidth = 3;
    return r;
}

// Equal width and height keep the circle round. Shared by the skill icons, the gold coin and both
// avatars, so a change here shows in all of them.
SpriteRecipe Disc(Color top, Color bottom, Color border, const char* glyph, Color glyphColor) {
    SpriteRecipe r;
    r.width = r.height = 192;
    r.shape = SpriteShape::Circle;
    r.gradient = true;
    r.fill = top;
    r.fillBottom = bottom;
    r.border = border;
    r.borderWidth = 8;
    r.glyph = glyph;
    r.glyphColor = glyphColor;
    r.glyphSize = 0.5f;
    return r;
}

}  // namespace

// Registration below builds its names here too, so lookups through this function match: skill 3 is
// "battle_skill_3".
std::string SkillSpriteName(int skillId) { return engine::Format("battle_skill_{0}", skillId); }

void RegisterBattleSprites() {
    const Color gold = Color::RGBA(255, 222, 120);
    for (int i = 0; i < SkillTypeCount; ++i) {
        // Dereferenced straight away, so every id from 0 to SkillTypeCount - 1 must have a look; a
        // new skill needs one before this runs.
        const BattleFx::SkillLook& look = *BattleFx::SkillLookOf(static_cast<SkillType>(i));
        Add(SkillSpriteName(i),
            Disc(look.top, look.bottom, gold, look.glyph, Color::RGBA(255, 250, 236)));
    }

    // Alpha 235 of 255 lets a little of what lies behind show through.
    SpriteRecipe header;
    header.width = 256;
    header.height = 64;
    header.shape = SpriteShape::Rect;
    header.gradient = true;
    header.fill = Color::RGBA(60, 40, 24, 235);
    header.fillBottom = Color::RGBA(30, 20, 12, 235);
    Add(kSpriteBattleHeader, header);

    SpriteRecipe banner;
    banner.width = 320;
    banner.height = 96;
    banner.cornerRadius = 0.3f;
    banner.gradient = true;
    banner.fill = Color::RGBA(232, 72, 48);
    banner.fillBottom = Color::RGBA(150, 24, 20);
    banner.border = gold;
    banner.borderWidth = 4;
    Add(kSpriteBattleBanner, banner);
    // Copied once the win banner is complete, so both share size, corners and border width; only
    // the three colours are replaced.
    SpriteRecipe lose = banner;
    lose.fill = Color::RGBA(110, 118, 130);
    lose.fillBottom = Color::RGBA(56, 60, 70);
    lose.border = Color::RGBA(200, 204, 210);
    Add(kSpriteBattleBannerLose, lose);

    SpriteRecipe card;
    card.width = 192;
    card.height = 256;
    card.cornerRadius = 0.1f;
    card.gradient = true;
    card.fill = Color::RGBA(255, 248, 230);
    card.fillBottom = Color::RGBA(236, 218, 180);
    card.border = Color::RGBA(180, 130, 60);
    card.borderWidth = 4;
    Add(kSpriteBattleCard, card);

    Add(kSpriteBattleButtonGreen,
        Button(Color::RGBA(120, 200, 80), Color::RGBA(50, 140, 40), Color::RGBA(30, 80, 20)));
    Add(kSpriteBattleButtonRed,
        Button(Color::RGBA(255, 150, 60), Color::RGBA(214, 70, 30), Color::RGBA(120, 40, 10)));
    Add(kSpriteBattleButtonGray,
        Button(Color::RGBA(170, 170, 176), Color::RGBA(110, 110, 118), Color::RGBA(60, 60, 66)));

    // Not built with Disc, as it is smaller, has a thinner border and carries no glyph.
    SpriteRecipe round;
    round.width = round.height = 128;
    round.shape = SpriteShape::Circle;
    round.gradient = true;
    round.fill = Color::RGBA(250, 214, 110);
    round.fillBottom = Color::RGBA(200, 140, 40);
    round.border = Color::RGBA(110, 60, 16);
    round.borderWidth = 5;
    Add(kSpriteBattleButtonRound, round);

    // A flat fill, with no gradient requested; the caption is part of the sprite itself, as its
    // glyph.
    SpriteRecipe tag;
    tag.width = 128;
    tag.height = 48;
    tag.cornerRadius = 0.5f;
    tag.fill = Color::RGBA(230, 50, 40);
    tag.border = Color::RGBA(255, 230, 150);
    tag.borderWidth = 3;
    tag.glyph = "满级";
    tag.glyphColor = Color::RGBA(255, 246, 210);
    tag.glyphSize = 0.62f;
    Add(kSpriteBattleTag, tag);

    // Same size and corners as the tag above, but slightly see-through and without a glyph.
    SpriteRecipe level;
    level.width = 128;
    level.height = 48;
    level.cornerRadius = 0.5f;
    level.fill = Color::RGBA(60, 40, 24, 220);
    level.border = gold;
    level.borderWidth = 2;
    Add(kSpriteBattleLevel, level);

    Add(kSpriteBattleGold, Disc(Color::RGBA(255, 226, 100), Color::RGBA(220, 150, 30),
                                Color::RGBA(160, 100, 20), "金", Color::RGBA(150, 90, 10)));
    // The two sides differ by colour and glyph, red for self and blue for the enemy, inside the
    // same gold border as the skill icons.
    Add(kSpriteBattleAvatarSelf, Disc(Color::RGBA(226, 70, 56), Color::RGBA(150, 30, 24), gold,
                                      "红", Color::RGBA(255, 240, 200)));
    Add(kSpriteBattleAvatarEnemy, Disc(Color::RGBA(70, 120, 210), Color::RGBA(30, 60, 140), gold,
                                       "蓝", Color::RGBA(230, 240, 255)));

    SpriteRecipe glow;
    glow.width = glow.height = 256;
    glow.shape = SpriteShape::Ring;
    glow.fill = Color::RGBA(255, 230, 140, 200);
    glow.borderWidth = 14;
    Add(kSpriteBattleGlow, glow);
}

}  // namespace Ui
