#pragma once
// The arrangement page under the battle canvas, and its 调整布阵 button on
// the pairing page.
#include "engine/GameObject.h"

class UiArrangePage;

UiArrangePage& BuildArrangePage(engine::GameObject& canvas);
