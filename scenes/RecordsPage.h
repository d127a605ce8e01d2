#pragma once
// The records page under the main canvas, hidden until opened.
#include "engine/GameObject.h"

class UiRecordsPage;

UiRecordsPage& BuildRecordsPage(engine::GameObject& canvas);
