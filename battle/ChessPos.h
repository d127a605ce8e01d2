#pragma once
// Moved next to the rules that use it.
#include "battle/rules/ChessPos.h"
