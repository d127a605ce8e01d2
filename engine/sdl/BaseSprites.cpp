/*
 * Fills the engine's sprite registry with plain shape recipes under fixed names, each added only
 * while its name is still free, so calling it again changes nothing.
 */
#include "engine/Sprites.h"
#include "engine/sdl/Backend.h"

namespace engine::sdl {

void RegisterBaseSprites() {
    auto add = [](const char* name, SpriteRecipe r) {
        if (!Sprites::Find(name)) Sprites::Register(name, r);
    };
    SpriteRecipe white;
    white.shape = SpriteShape::Rect;
    white.width = white.height = 8;
    add("white", white);

    SpriteRecipe round;  // rounded button or panel, tinted by the image colour
    round.width = round.height = 128;
    round.cornerRadius = 0.18f;
    add("round", round);
    add("roundRect", round);

    // Starts as a copy of round, so it keeps that size and shape; a later change to round carries
    // over here too.
    SpriteRecipe panel = round;
    panel.cornerRadius = 0.08f;
    panel.border = Color::RGBA(0, 0, 0, 70);
    panel.borderWidth = 3;
    add("panel", panel);

    SpriteRecipe circle;
    circle.shape = SpriteShape::Circle;
    circle.width = circle.height = 128;
    add("circle", circle);

    SpriteRecipe ring;
    ring.shape = SpriteShape::Ring;
    ring.width = ring.height = 128;
    ring.borderWidth = 14;
    add("ring", ring);
}

}  // namespace engine::sdl
