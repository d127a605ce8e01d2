#include "services/MatchPace.h"

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "services/PlayerDataManager.h"

namespace MatchPace {

bool Fast() {
    const auto slot = engine::Preferences::SlotOf(kKey);
    if (!slot) return false;
    const int value = *slot == engine::PrefSlot::Int ? engine::Preferences::GetInt(kKey, 0) : -1;
    if (value == 0 || value == 1) return value == 1;
    engine::Log::Warn(std::string("profile: stored \"") + kKey + "\" is not 0 or 1; using off");
    return false;
}

void SetFast(bool fast) { PlayerDataManager::Instance().SetValue(kKey, fast ? 1 : 0); }

}  // namespace MatchPace

namespace {
// The scale of the newest battle scene: 再来一局 may build the next one
// before the last one goes, and that one's end must not reset the pace.
const MatchPaceScale* g_current = nullptr;
}  // namespace

void MatchPaceScale::Awake() {
    g_current = this;
    engine::Time::timeScale = MatchPace::Fast() ? MatchPace::kFastScale : 1.0f;
}

void MatchPaceScale::OnDestroy() {
    if (g_current != this) return;
    g_current = nullptr;
    engine::Time::timeScale = 1.0f;
}
