#include "services/ReplayRequest.h"

namespace ReplayRequest {

namespace {
bool g_pending = false;
bool g_reveal = false;
}  // namespace

void Ask(bool reveal) {
    g_pending = true;
    g_reveal = reveal;
}

bool Take(bool& reveal) {
    if (!g_pending) return false;
    g_pending = false;
    reveal = g_reveal;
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
