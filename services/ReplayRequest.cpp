/*
 * Two one-shot requests held in file-level state: Ask raises a flag, Take lowers it and reports
 * it, so several Asks before one Take count as one.
 */
#include "services/ReplayRequest.h"

namespace ReplayRequest {

namespace {
bool g_pending = false;
bool g_reveal = false;
bool g_kept = false;
}  // namespace

void Ask(bool reveal, bool kept) {
    g_pending = true;
    g_reveal = reveal;
    g_kept = kept;
}

bool Take(bool& reveal, bool& kept) {
    // The outputs stay untouched here.
    if (!g_pending) return false;
    g_pending = false;
    reveal = g_reveal;
    kept = g_kept;
    return true;
}

}  // namespace ReplayRequest

namespace ResumeRequest {

namespace {
bool g_pending = false;
}  // namespace

void Ask() { g_pending = true; }

bool Take() {
    const bool pending = g_pending;
    g_pending = false;
    return pending;
}

}  // namespace ResumeRequest
