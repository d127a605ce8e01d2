#pragma once
// The main screen's pages beyond the classic ones (rules, records) and the
// row of buttons under the start button that open them.
#include "engine/GameObject.h"

class MainCanvas;
// After the pages of the table (rules and records among them) exist.
void BuildMainExtras(engine::GameObject& canvas, engine::Ref<MainCanvas> main);
// The 快速 switch of the settings frame, at height y, like the sound switches.
void AddPaceSwitch(engine::GameObject& frame, float y);
