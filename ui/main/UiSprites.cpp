#include "ui/main/UiSprites.h"

#include "engine/Sprites.h"

namespace Ui {

namespace {

using engine::Color;
using engine::SpriteRecipe;
using engine::SpriteShape;

void Add(const char* name, const SpriteRecipe& recipe) {
    // Re-registering would make the backend drop and redraw its textures.
    if (!engine::Sprites::Find(name)) engine::Sprites::Register(name, recipe);
}

SpriteRecipe Gradient(Color top, Color bottom) {
    SpriteRecipe r;
    r.width = 90;
    r.height = 160;
    r.shape = SpriteShape::Rect;
    r.gradient = true;
    r.fill = top;
    r.fillBottom = bottom;
    return r;
}

}  // namespace

void RegisterMainSprites() {
    Add(kSpriteLoadBackground, Gradient(Color::RGBA(46, 78, 50), Color::RGBA(16, 28, 20)));
    Add(kSpriteMainBackground, Gradient(Color::RGBA(58, 92, 60), Color::RGBA(22, 38, 26)));

    SpriteRecipe emblem;
    emblem.width = emblem.height = 256;
    emblem.shape = SpriteShape::Circle;
    emblem.gradient = true;
    emblem.fill = Color::RGBA(214, 48, 40);
    emblem.fillBottom = Color::RGBA(140, 22, 20);
    emblem.border = Color::RGBA(250, 210, 90);
    emblem.borderWidth = 10;
    emblem.glyph = "军";
    emblem.glyphColor = Color::RGBA(255, 226, 120);
    emblem.glyphSize = 0.55f;
    Add(kSpriteEmblem, emblem);

    SpriteRecipe barBack;
    barBack.width = 256;
    barBack.height = 32;
    barBack.cornerRadius = 0.5f;
    barBack.fill = Color::RGBA(0, 0, 0, 120);
    barBack.border = Color::RGBA(250, 210, 90, 200);
    barBack.borderWidth = 2;
    Add(kSpriteBarBack, barBack);

    SpriteRecipe barFill;
    barFill.width = 256;
    barFill.height = 24;
    barFill.cornerRadius = 0.5f;
    barFill.gradient = true;
    barFill.fill = Color::RGBA(255, 228, 120);
    barFill.fillBottom = Color::RGBA(232, 150, 40);
    Add(kSpriteBarFill, barFill);

    SpriteRecipe panel;
    panel.width = 192;
    panel.height = 192;
    panel.cornerRadius = 0.12f;
    panel.fill = Color::RGBA(250, 244, 226, 240);
    panel.border = Color::RGBA(160, 120, 60);
    panel.borderWidth = 4;
    Add(kSpritePanel, panel);

    SpriteRecipe start;
    start.width = 256;
    start.height = 96;
    start.cornerRadius = 0.45f;
    start.gradient = true;
    start.fill = Color::RGBA(255, 170, 60);
    start.fillBottom = Color::RGBA(220, 90, 30);
    start.border = Color::RGBA(120, 50, 10);
    start.borderWidth = 3;
    Add(kSpriteButtonStart, start);
}

}  // namespace Ui
