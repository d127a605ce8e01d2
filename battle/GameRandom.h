#pragma once
// The game's random source as the rules take it: every draw the rules make
// in a match goes through the one seedable source of the game, in the order
// the rules make it.
#include "battle/rules/RandomSource.h"
#include "engine/Random.h"

class GameRandom final : public rules::RandomSource {
public:
    int Int(int lo, int hi) override { return engine::Random::Int(lo, hi); }
    float Value() override { return engine::Random::Value(); }
};
