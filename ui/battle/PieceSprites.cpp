#include "ui/battle/PieceSprites.h"

#include "battle/RankText.h"
#include "engine/Sprites.h"

namespace {

using engine::Color;
using engine::SpriteRecipe;

// A kind left out of this list gets neither tiles nor a badge. The order is free, because each
// name comes from the kind and not from its position.
constexpr ChessID kKinds[] = {ChessID::SiLing,    ChessID::JunZhang,  ChessID::ShiZhang,
                              ChessID::LvZhang,   ChessID::TuanZhang, ChessID::YingZhang,
                              ChessID::LianZhang, ChessID::PaiZhang,  ChessID::GongBing,
                              ChessID::DiLei,     ChessID::ZhaDan,    ChessID::JunQi};

SpriteRecipe Tile(ChessSide side) {
    SpriteRecipe r;
    r.width = 96;
    r.height = 128;
    r.shape = engine::SpriteShape::RoundedRect;
    r.cornerRadius = 0.16f;
    r.gradient = true;
    if (side == ChessSide::Self) {
        r.fill = Color::RGBA(226, 72, 58);
        r.fillBottom = Color::RGBA(160, 28, 24);
    } else {
        r.fill = Color::RGBA(70, 130, 220);
        r.fillBottom = Color::RGBA(26, 66, 150);
    }
    r.border = Color::RGBA(255, 236, 190);
    r.borderWidth = 5;
    r.glyphColor = Color::RGBA(255, 250, 236);
    // Two characters stacked nearly the tile's height: reads at a glance.
    r.glyphSize = 0.94f;
    r.glyphVertical = true;
    return r;
}

// The back of a hidden piece: the side's tile with an inner gold frame and a
// star, so it reads as a designed card and not as a blank.
SpriteRecipe Back(ChessSide side) {
    // Starting from Tile keeps size, corner, gradient and border the same, so a piece has one
    // outline whether hidden or shown.
    SpriteRecipe r = Tile(side);
    // Only the enemy back gets its own, slightly darker fill; the Self back keeps the red of its
    // tile.
    if (side == ChessSide::Enemy) {
        r.fill = Color::RGBA(58, 112, 206);
        r.fillBottom = Color::RGBA(22, 52, 128);
    }
    r.innerLine = Color::RGBA(255, 214, 120, 220);
    r.innerLineInset = 13;
    r.innerLineWidth = 3;
    r.glyph = "★";
    // Tile is set up for two stacked characters at 0.94, so a single star has to undo both the
    // vertical layout and the size.
    r.glyphVertical = false;
    r.glyphSize = 0.4f;
    r.glyphColor = Color::RGBA(255, 214, 120, 235);
    return r;
}

}  // namespace

void RegisterPieceSprites() {
    for (ChessID kind : kKinds) {
        const std::string name = ToString(kind);
        for (ChessSide side : {ChessSide::Self, ChessSide::Enemy}) {
            SpriteRecipe r = Tile(side);
            r.glyph = PieceRankText(kind);
            engine::Sprites::Register("chess_" + name + "_" + ToString(side), r);
        }
        // A pill wide enough for two characters at a readable size (about
        // 20 px high in a 540 x 960 window).
        SpriteRecipe badge;
        badge.width = 128;
        badge.height = 64;
        badge.shape = engine::SpriteShape::RoundedRect;
        badge.cornerRadius = 0.5f;
        badge.gradient = true;
        badge.fill = Color::RGBA(255, 214, 92);
        badge.fillBottom = Color::RGBA(214, 150, 30);
        badge.border = Color::RGBA(120, 70, 10);
        badge.borderWidth = 3;
        badge.glyph = PieceRankText(kind);
        badge.glyphColor = Color::RGBA(80, 28, 6);  // 5.2:1 on the darker end of the fill
        badge.glyphSize = 0.62f;
        engine::Sprites::Register("junxian_" + name, badge);
    }
    for (ChessSide side : {ChessSide::Self, ChessSide::Enemy})
        engine::Sprites::Register(std::string("chess_back_") + ToString(side), Back(side));
}
