#pragma once
// The pace of a match: with 快速 on (the settings frame's switch, kept in the
// profile under "fastPace", 0 or 1, off when absent) every wait and
// animation of a match takes half its time. The battle scene carries a
// MatchPaceScale, which runs game time at the pace while the scene lives and
// back at 1 when it goes; the main screen and the calendar never change pace.
#include <string>

#include "engine/GameObject.h"

namespace MatchPace {

inline constexpr const char* kKey = "fastPace";
inline constexpr float kFastScale = 2.0f;

// The stored switch; a stored value other than 0 or 1 reads as off, with a log line.
bool Fast();
// Stores the switch at once.
void SetFast(bool fast);

}  // namespace MatchPace

class MatchPaceScale : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "MatchPaceScale"; }
};
