#include "apps/junqi/SceneDump.h"

std::string DumpSceneTree() { return {}; }
std::string DumpBoard() { return {}; }
