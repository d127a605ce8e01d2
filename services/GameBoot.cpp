#include "services/GameBoot.h"

namespace {
std::string g_profilePath;
}

void GameBoot::SetProfilePath(const std::string& path) { g_profilePath = path; }
const std::string& GameBoot::ProfilePath() { return g_profilePath; }

bool GameBoot::PrepareData(std::string&) {
    // Filled in as the tables and the profile store arrive.
    return true;
}
