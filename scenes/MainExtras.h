#pragma once
// The main screen's pages beyond the classic ones (rules, records) and the
// row of buttons under the start button that open them.
#include "engine/GameObject.h"

void BuildMainExtras(engine::GameObject& canvas);
