#pragma once
// A battle concept: it lives with the rules.
#include "battle/rules/SkillType.h"
