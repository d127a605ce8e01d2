#pragma once
// The game's random source as the rules take it: every draw the rules make
// in a match goes through the one seedable source of the game, in the order
// the rules make it, and into the match record when there is one.
#include <vector>

#include "battle/rules/MatchRecord.h"
#include "battle/rules/RandomSource.h"
#include "engine/Random.h"

class GameRandom final : public rules::RandomSource {
public:
    // Draws are appended to log from now on (null: not recorded).
    void RecordInto(std::vector<rules::RecordedDraw>* log) { log_ = log; }

    int Int(int lo, int hi) override {
        const int result = engine::Random::Int(lo, hi);
        if (log_ != nullptr) log_->push_back({false, lo, hi, result, 0.0f});
        return result;
    }
    float Value() override {
        const float value = engine::Random::Value();
        if (log_ != nullptr) log_->push_back({true, 0, 0, 0, value});
        return value;
    }

private:
    std::vector<rules::RecordedDraw>* log_ = nullptr;
};
