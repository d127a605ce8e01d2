/*
 * Builds the sprite recipes of the battle board and hands each one to engine::Sprites under a
 * string key. Two local helpers cover the repeated shapes, a bordered rounded box and a ring on a
 * 128 base. Recipes that also need a gradient, an inner line or a glyph start from a helper and
 * are changed field by field before they are registered. The keys are plain literals, so code that
 * shows a sprite has to spell them the same way.
 */
#include "ui/battle/BoardSprites.h"

#include "engine/Sprites.h"

namespace {

using engine::Color;
using engine::SpriteRecipe;
using engine::SpriteShape;

SpriteRecipe Rounded(int w, int h, Color fill, Color border, float borderWidth, float corner) {
    return SpriteRecipe::RoundedBox(w, h, fill, corner).WithBorder(border, borderWidth);
}

SpriteRecipe Ring(Color color, float width) { return SpriteRecipe::RingOf(128, color, width); }

}  // namespace

void RegisterBoardSprites() {
    const Color ink = Color::RGBA(70, 44, 22);

    SpriteRecipe frame =
        Rounded(128, 256, Color::RGBA(92, 58, 30), Color::RGBA(50, 30, 14), 6, 0.06f);
    engine::Sprites::Register("board_frame", frame);

    SpriteRecipe ground = Rounded(128, 256, Color::RGBA(236, 208, 150), ink, 2, 0.03f);
    // Rounded takes a single fill, so the flag and the second colour are set afterwards. Both must
    // be in place before Register, which is given the finished recipe.
    ground.gradient = true;
    ground.fillBottom = Color::RGBA(214, 180, 118);
    engine::Sprites::Register("board_ground", ground);

    engine::Sprites::Register("board_station",
                              Rounded(96, 56, Color::RGBA(250, 236, 204), ink, 4, 0.18f));
    // Size, fill and corner equal those of board_station, so either can stand on a point without a
    // change of outline. Only the border differs: near black and 6 wide instead of ink and 4.
    engine::Sprites::Register("board_station_rail", Rounded(96, 56, Color::RGBA(250, 236, 204),
                                                            Color::RGBA(30, 30, 30), 6, 0.18f));
    engine::Sprites::Register("board_camp", Ring(ink, 14));

    SpriteRecipe hq =
        Rounded(184, 120, Color::RGBA(206, 72, 52), Color::RGBA(120, 30, 20), 6, 0.3f);
    hq.innerLine = Color::RGBA(255, 214, 150, 200);
    hq.innerLineInset = 12;
    hq.innerLineWidth = 3;
    hq.glyph = "大本营";
    hq.glyphColor = Color::RGBA(255, 244, 220);
    hq.glyphSize = 0.3f;
    hq.glyphOffsetY = 0.24f;
    engine::Sprites::Register("board_hq", hq);

    SpriteRecipe front =
        Rounded(256, 48, Color::RGBA(120, 170, 200), Color::RGBA(60, 100, 130), 2, 0.1f);
    front.gradient = true;
    front.fillBottom = Color::RGBA(90, 140, 180);
    engine::Sprites::Register("board_front", front);

    SpriteRecipe mountain =
        Rounded(128, 80, Color::RGBA(132, 104, 64), Color::RGBA(70, 52, 28), 4, 0.3f);
    mountain.glyph = "山界";
    mountain.glyphColor = Color::RGBA(255, 246, 226);
    mountain.glyphSize = 0.5f;
    engine::Sprites::Register("board_mountain", mountain);

    // Fill and border have alpha 0 and the border width is 0, so only the glyph set below is
    // visible.
    SpriteRecipe frontLabel =
        Rounded(128, 64, Color::RGBA(0, 0, 0, 0), Color::RGBA(0, 0, 0, 0), 0, 0.1f);
    frontLabel.glyph = "前线";
    frontLabel.glyphColor = Color::RGBA(240, 250, 255);
    frontLabel.glyphSize = 0.55f;
    engine::Sprites::Register("board_front_label", frontLabel);

    // The two markers differ only in colour. At 18 they are wider than the camp ring's 14 on the
    // same 128 base.
    engine::Sprites::Register("board_touch", Ring(Color::RGBA(80, 220, 90), 18));
    engine::Sprites::Register("board_touch_attack", Ring(Color::RGBA(240, 70, 50), 18));

    SpriteRecipe shadow;
    shadow.width = shadow.height = 64;  // stretched into an ellipse by its quad
    shadow.shape = SpriteShape::Circle;
    // Alpha 90 of 255 covers about 35 percent, so the ground still shows through the shadow.
    shadow.fill = shadow.fillBottom = Color::RGBA(40, 24, 10, 90);
    engine::Sprites::Register("piece_shadow", shadow);
}
