#pragma once
// Gives the match of the scene it lives in its own random stream (see
// engine::Random::BeginMatch). Made first in the battle scene, so it is
// awoken before anything of the match draws.
#include <cstdint>
#include <string>

#include "engine/GameObject.h"

class MatchRandom : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "MatchRandom"; }

private:
    std::uint64_t token_ = 0;
};
