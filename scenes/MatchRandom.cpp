/*
 * Holds the token from Awake until OnDestroy ends that match.
 */
#include "scenes/MatchRandom.h"

#include "engine/Random.h"

void MatchRandom::Awake() { token_ = engine::Random::BeginMatch(); }

void MatchRandom::OnDestroy() {
    engine::Random::EndMatch(token_);
    token_ = 0;
}
