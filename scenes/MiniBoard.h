#pragma once
// A small picture of the board drawn from the board's own point graph and
// sprite recipes: roads, the railway, the stations, safe camps and
// headquarters, with pieces and lit points on top. For pages that explain
// or show positions (the rules page); it catches no taps.
#include <string>
#include <vector>

#include "battle/rules/BoardState.h"
#include "engine/GameObject.h"

namespace miniboard {

struct Lit {
    int point = 0;
    bool attack = false;  // a red ring: an opponent piece it may attack
};

struct Picture {
    rules::BoardState state;  // the pieces shown (hidden pieces show their back)
    std::vector<Lit> lit;
    int firstRow = 0;  // the rows drawn, inclusive
    int lastRow = rules::kHeight - 1;
};

// The lit points of the piece on point: what it may reach, red where an
// opponent piece stands.
std::vector<Lit> ReachOf(const rules::BoardState& state, int point);

// Builds the picture as a child `name` of parent, centred at pos, with
// `cell` reference pixels between neighbouring points.
engine::GameObject& Build(engine::GameObject& parent, const std::string& name, engine::Vector2 pos,
                          float cell, const Picture& picture);

}  // namespace miniboard
