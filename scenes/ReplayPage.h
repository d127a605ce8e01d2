#pragma once
// The replay's controls under the battle canvas, for a battle scene opened
// to watch the last match again; and the 回放 buttons of the result pages.
#include "engine/GameObject.h"

// kept: the match kept under way, watched so far (no 明牌 for it).
void BuildReplayPage(engine::GameObject& canvas, bool reveal, bool kept = false);
void AddReplayButtons(engine::GameObject& canvas);
