/*
 * Keeps a pointer to the one profile source in use and falls back to a built-in level 1 profile
 * when none is set.
 */
#include "battle/MatchProfile.h"

#include "battle/rules/SkillType.h"

namespace {

class NoProfile final : public MatchProfile {
public:
    const std::vector<int>& SkillLevels(ChessSide) const override { return levels_; }
    int OpponentLevel() const override { return 0; }
    void KeepAutoRankMark(bool) override {}

private:
    std::vector<int> levels_ = std::vector<int>(static_cast<std::size_t>(SkillTypeCount), 1);
};

MatchProfile* g_source = nullptr;

}  // namespace

MatchProfile& MatchProfile::Current() {
    static NoProfile none;
    return g_source != nullptr ? *g_source : none;
}

// The source is not owned, so it must be dropped before it is destroyed.
void MatchProfile::Use(MatchProfile* source) { g_source = source; }

void MatchProfile::Drop(MatchProfile* source) {
    if (source != nullptr && source == g_source) g_source = nullptr;
}
