#pragma once
// Goes on with the match kept in the profile, in a battle scene opened by
// 继续对局: once the board has laid out its fresh opening, the kept match
// takes its place (position, record, levels, trial, name) and its random
// stream is set back where it stood, so the match goes on drawing what it
// would have drawn; the pairing page and the trial offer are skipped, and
// when the opponent was to move it moves. A kept match that cannot be
// restored is dropped (logged) and the scene goes back to the main screen.
#include <string>

#include "engine/GameObject.h"

class MatchResume : public engine::Component {
public:
    void Update(float dt) override;
    bool resumed() const { return _resumed; }
    std::string TypeName() const override { return "MatchResume"; }

private:
    void Resume();
    int _frames = 0;
    bool _resumed = false;
};
