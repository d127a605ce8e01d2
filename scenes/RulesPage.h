#pragma once
// The rules page under a canvas (main screen or battle), hidden until opened.
#include <string>

#include "engine/GameObject.h"

class UiRulesPage;

UiRulesPage& BuildRulesPage(engine::GameObject& canvas);
// A button labelled 规则 that opens page.
engine::GameObject& AddRulesButton(engine::GameObject& parent, const std::string& name,
                                   engine::Vector2 pos, engine::Vector2 size,
                                   const std::string& sprite, const std::string& text,
                                   UiRulesPage& page);
