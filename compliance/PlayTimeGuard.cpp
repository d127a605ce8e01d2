/*
 * Combines the stored verdict, the clock rule and two process-wide flags: the waiver lasts until
 * the main screen is next created, and the owed notice is handed out once.
 */
#include "compliance/PlayTimeGuard.h"

#include <utility>

#include "compliance/RealNameAuthUtils.h"
#include "engine/Log.h"
#include "services/PlayerDataManager.h"

namespace {

bool waived = false;
bool tipOwed = false;

}  // namespace

void PlayTimeGuard::OnMainScreen() { waived = false; }

void PlayTimeGuard::Waive() { waived = true; }

bool PlayTimeGuard::MatchMayStart() {
    // Just the value 2 is held to the hour; other verdicts pass without a clock check.
    if (PlayerDataManager::Instance().realNameCheck != 2 || waived) return true;
    if (RealNameAuthUtils::CheckPlayable()) return true;
    engine::Log::Info("a verified minor outside the permitted hour: no match starts");
    return false;
}

void PlayTimeGuard::OweTip() { tipOwed = true; }

bool PlayTimeGuard::TakeOwedTip() { return std::exchange(tipOwed, false); }

void PlayTimeGuard::Reset() {
    waived = false;
    tipOwed = false;
}
