#pragma once
// The game's random source as the rules take it: the one seedable source of
// the game (its match stream while a match is under way). A match writes its
// draws down itself (rules::Match).
#include "battle/rules/RandomSource.h"
#include "engine/Random.h"

class GameRandom final : public rules::RandomSource {
public:
    int Int(int lo, int hi) override { return engine::Random::Int(lo, hi); }
    float Value() override { return engine::Random::Value(); }
};
