/*
 * Registers, under the names the interface uses, the recipes from which its sprites are drawn:
 * shapes, colours, borders and glyphs in place of image files. RegisterMainSprites hands each
 * recipe to Add, which keeps the first one registered under a name, so running it again changes
 * nothing. Icons, medals and rank backgrounds come in numbered series, and the name functions
 * build the same names for registering and for looking up.
 */
#include "ui/main/UiSprites.h"

#include "engine/Sprites.h"
#include "ui/main/MainPages.h"

namespace Ui {

namespace {

using engine::Color;
using engine::SpriteRecipe;
using engine::SpriteShape;

void Add(const char* name, const SpriteRecipe& recipe) {
    // Re-registering would make the backend drop and redraw its textures.
    if (!engine::Sprites::Find(name)) engine::Sprites::Register(name, recipe);
}

// 90 by 160 is an upright 9:16 shape. A smooth run of colour has no detail to lose, so the small
// size stands being stretched over a screen.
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

// The index is a page's slot in the main page table: slot 3 gives "ui_icon_3".
std::string FeatureIconName(int index) { return "ui_icon_" + std::to_string(index); }
// The index is the 0-based place, so "ui_medal_0" is the medal that shows a 1.
std::string MedalName(int index) { return "ui_medal_" + std::to_string(index); }
// 0 to 2 are the first three places, 3 any other place and 4 the player's own row, the same order
// as UiRankCell's bgSprites.
std::string RankBackgroundName(int index) { return "ui_rank_bg_" + std::to_string(index); }

void RegisterMainSprites() {
    // Shared by several sprites below, so a change here recolours them together: gold edges the
    // gear, the hub, the ribbon and more, and cream also draws the glyphs of the feature icons.
    const Color gold = Color::RGBA(255, 214, 90);
    const Color brown = Color::RGBA(120, 70, 20);
    const Color cream = Color::RGBA(255, 248, 230);

    // The fourth colour value is opacity out of 255: 110 is about 43 percent black, so the scene
    // stays visible behind the bar. Colours given without it are opaque.
    Add(kSpriteTopBar, SpriteRecipe::RoundedBox(256, 64, Color::RGBA(0, 0, 0, 110), 0.5f)
                           .WithBorder(Color::RGBA(250, 210, 90, 160), 2));
    Add(kSpritePagePanel, SpriteRecipe::RoundedBox(192, 192, Color::RGBA(250, 244, 228), 0.12f)
                              .WithGradient(Color::RGBA(252, 248, 236), Color::RGBA(244, 232, 206))
                              .WithBorder(Color::RGBA(176, 124, 56), 6));
    Add(kSpriteSwitch, SpriteRecipe::Disc(96, Color::RGBA(70, 150, 200))
                           .WithGradient(Color::RGBA(110, 190, 240), Color::RGBA(40, 110, 180))
                           .WithBorder(cream, 5));
    // The character is part of the sprite, so a coin needs no text object on top of it. The add,
    // gear, close and check buttons work the same way.
    Add(kSpriteCoin, SpriteRecipe::Disc(96, gold)
                         .WithGradient(Color::RGBA(255, 232, 120), Color::RGBA(230, 160, 30))
                         .WithBorder(Color::RGBA(170, 100, 10), 5)
                         .WithGlyph("金", Color::RGBA(150, 80, 0), 0.5f));
    Add(kSpriteAdd, SpriteRecipe::Disc(64, Color::RGBA(90, 200, 90))
                        .WithGradient(Color::RGBA(120, 220, 110), Color::RGBA(40, 150, 50))
                        .WithBorder(Color::RGBA(255, 255, 255), 3)
                        .WithGlyph("+", Color::RGBA(255, 255, 255), 0.8f));
    Add(kSpriteGear, SpriteRecipe::Disc(96, Color::RGBA(80, 110, 90))
                         .WithGradient(Color::RGBA(110, 140, 115), Color::RGBA(50, 75, 60))
                         .WithBorder(gold, 4)
                         .WithGlyph("设", cream, 0.5f));
    // The white edge keeps the dot apart from whatever icon it sits on, even a red one.
    Add(kSpriteRedDot,
        SpriteRecipe::Disc(32, Color::RGBA(235, 40, 40)).WithBorder(Color::RGBA(255, 255, 255), 3));
    Add(kSpriteClose, SpriteRecipe::Disc(64, Color::RGBA(210, 70, 50))
                          .WithGradient(Color::RGBA(235, 100, 70), Color::RGBA(180, 40, 30))
                          .WithBorder(Color::RGBA(255, 255, 255), 4)
                          .WithGlyph("×", Color::RGBA(255, 255, 255), 0.75f));
    // A thin bar, 64 by 10, with no border or glyph, to be laid over another sprite.
    Add(kSpriteOffMark, SpriteRecipe::RoundedBox(64, 10, Color::RGBA(230, 40, 40), 0.5f));
    Add(kSpriteCheck, SpriteRecipe::Disc(64, Color::RGBA(60, 170, 80, 235))
                          .WithBorder(Color::RGBA(255, 255, 255), 4)
                          .WithGlyph("√", Color::RGBA(255, 255, 255), 0.65f));
    Add(kSpriteSlot, SpriteRecipe::RoundedBox(128, 160, Color::RGBA(255, 236, 200), 0.14f)
                         .WithGradient(Color::RGBA(255, 244, 214), Color::RGBA(250, 216, 160))
                         .WithBorder(Color::RGBA(200, 140, 60), 4));
    // Behind the red price: pure red reads at 4.9:1 on this, 1.1 to 1.9:1 on the green button.
    Add(kSpritePriceChip, SpriteRecipe::RoundedBox(128, 38, Color::RGBA(14, 10, 8), 0.5f));
    Add(kSpriteRow, SpriteRecipe::RoundedBox(256, 64, Color::RGBA(255, 240, 210), 0.2f)
                        .WithBorder(Color::RGBA(210, 170, 110), 2));
    // The two tab sprites share size and corner, so swapping one for the other, as
    // UiSelectMode::ShowLevel does, changes the colours and leaves the outline in place. Change
    // both together.
    Add(kSpriteTabOn, SpriteRecipe::RoundedBox(192, 64, Color::RGBA(230, 120, 40), 0.4f)
                          .WithGradient(Color::RGBA(255, 170, 70), Color::RGBA(220, 100, 30))
                          .WithBorder(brown, 3));
    Add(kSpriteTabOff, SpriteRecipe::RoundedBox(192, 64, Color::RGBA(220, 200, 170), 0.4f)
                           .WithBorder(Color::RGBA(170, 140, 100), 3));
    // The wheel comes in separate pieces: this disc has no sectors of its own, and the hub, the
    // pointer and the spoke are sprites that have to be placed on it. At these sizes the hub
    // covers 160 of 512, a little under a third of the width.
    Add(kSpriteWheel, SpriteRecipe::Disc(512, Color::RGBA(255, 236, 190))
                          .WithGradient(Color::RGBA(255, 244, 214), Color::RGBA(250, 206, 140))
                          .WithBorder(Color::RGBA(200, 60, 40), 22));
    Add(kSpriteWheelHub, SpriteRecipe::Disc(160, Color::RGBA(230, 70, 40))
                             .WithGradient(Color::RGBA(255, 120, 70), Color::RGBA(200, 40, 30))
                             .WithBorder(gold, 8));
    // A bare glyph with no disc or box behind it, so the triangle's own outline is what shows.
    Add(kSpriteWheelPointer, SpriteRecipe::GlyphOnly(96, "▼", Color::RGBA(220, 40, 30), 0.9f));
    Add(kSpriteSpoke, SpriteRecipe::RoundedBox(8, 128, Color::RGBA(210, 120, 60), 0.5f));
    Add(kSpriteVideo, SpriteRecipe::RoundedBox(96, 64, Color::RGBA(60, 140, 230), 0.3f)
                          .WithBorder(Color::RGBA(255, 255, 255), 3)
                          .WithGlyph("▶", Color::RGBA(255, 255, 255), 0.6f));
    // At 200 of 255, about 78 percent opaque: dark enough for light text, with a trace of the page
    // behind it.
    Add(kSpriteToast, SpriteRecipe::RoundedBox(256, 72, Color::RGBA(20, 20, 20, 200), 0.45f));
    Add(kSpriteRibbon, SpriteRecipe::RoundedBox(256, 72, Color::RGBA(200, 50, 40), 0.3f)
                           .WithGradient(Color::RGBA(235, 80, 60), Color::RGBA(170, 30, 25))
                           .WithBorder(gold, 3));

    // Rows with a negative slot get no icon. The name comes from the slot and not from the row's
    // position, so the table can be reordered without mixing up icons. Should two rows share a
    // slot, the first one's icon stays, because Add skips a name it already has.
    for (const MainPageRow& row : MainPages())
        if (row.slot >= 0)
            Add(FeatureIconName(row.slot).c_str(), SpriteRecipe::Disc(128, row.top)
                                                       .WithGradient(row.top, row.bottom)
                                                       .WithBorder(cream, 6)
                                                       .WithGlyph(row.glyph, cream, 0.5f));

    // Gold, silver and bronze in the order of places; the loop prints i + 1, so index 0 shows a 1.
    // The array must have an entry for each of the three turns.
    const Color medal[] = {Color::RGBA(255, 200, 40), Color::RGBA(200, 205, 215),
                           Color::RGBA(215, 140, 80)};
    for (int i = 0; i < 3; ++i)
        Add(MedalName(i).c_str(), SpriteRecipe::Disc(80, medal[i])
                                      .WithBorder(Color::RGBA(255, 255, 255), 5)
                                      .WithGlyph(std::to_string(i + 1), brown, 0.55f));
    // The order is fixed by RankBackgroundName: pale gold, silver and bronze, then the plain row,
    // then green for the player.
    const Color rowBg[] = {Color::RGBA(255, 232, 160), Color::RGBA(232, 236, 244),
                           Color::RGBA(245, 214, 186), Color::RGBA(255, 246, 228),
                           Color::RGBA(200, 236, 200)};
    // Index 4, the player's row, also gets a green border twice as thick, 4 against 2, so it
    // stands out by more than its fill.
    for (int i = 0; i < 5; ++i)
        Add(RankBackgroundName(i).c_str(),
            SpriteRecipe::RoundedBox(256, 64, rowBg[i], 0.2f)
                .WithBorder(i == 4 ? Color::RGBA(60, 160, 70) : Color::RGBA(210, 170, 110),
                            i == 4 ? 4.0f : 2.0f));

    // Both backgrounds run from a mid green down to a near black one; the loading screen's is the
    // darker of the two at either end.
    Add(kSpriteLoadBackground, Gradient(Color::RGBA(46, 78, 50), Color::RGBA(16, 28, 20)));
    Add(kSpriteMainBackground, Gradient(Color::RGBA(58, 92, 60), Color::RGBA(22, 38, 26)));

    // The recipes from here on are filled field by field. What is not set keeps SpriteRecipe's
    // default, so a changed default would show in them: the bars and panels below, for one, set no
    // shape.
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

    // The trough of a progress bar: 120 of 255 is about 47 percent black, inside a gold line.
    SpriteRecipe barBack;
    barBack.width = 256;
    barBack.height = 32;
    barBack.cornerRadius = 0.5f;
    barBack.fill = Color::RGBA(0, 0, 0, 120);
    barBack.border = Color::RGBA(250, 210, 90, 200);
    barBack.borderWidth = 2;
    Add(kSpriteBarBack, barBack);

    // As wide as the trough but 24 high against 32, so when centred it leaves 4 above and below
    // for the trough's edge. It sets no border of its own.
    SpriteRecipe barFill;
    barFill.width = 256;
    barFill.height = 24;
    barFill.cornerRadius = 0.5f;
    barFill.gradient = true;
    barFill.fill = Color::RGBA(255, 228, 120);
    barFill.fillBottom = Color::RGBA(232, 150, 40);
    Add(kSpriteBarFill, barFill);

    // The same size and corner as kSpritePagePanel, but with a flat fill and a border of 4 instead
    // of 6.
    SpriteRecipe panel;
    panel.width = 192;
    panel.height = 192;
    panel.cornerRadius = 0.12f;
    panel.fill = Color::RGBA(250, 244, 226);  // opaque: nothing shows through a page
    panel.border = Color::RGBA(160, 120, 60);
    panel.borderWidth = 4;
    Add(kSpritePanel, panel);

    // The orange runs from light at the top to dark at the bottom, which makes the button look
    // raised.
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
