#pragma once
// The rank-mark picker under the battle canvas, opened by a long press.
#include "engine/GameObject.h"

class RankMarks;

void BuildMarkPicker(engine::GameObject& canvas, RankMarks& marks);
