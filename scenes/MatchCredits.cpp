#include "scenes/MatchCredits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>

#include "battle/ChessBoard.h"
#include "battle/rules/MatchRecord.h"
#include "battle/rules/SkillType.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "services/CustomEventType.h"
#include "services/MatchEvents.h"
#include "services/MatchInProgress.h"
#include "services/PlayerDataManager.h"

namespace {

// A kill or a skill is credited as it is shown, but the match is kept only
// at the end of its turn: a process killed in between resumes at the
// turn's start and shows them again. So the credits remember, in the same
// transaction, which match and up to which of its events they counted.
struct Credited {
    std::uint64_t match = 0;
    long long kill = -1;
    long long skill = -1;
};

enum class CreditKind { Kill, Skill };

std::uint64_t MatchIdentity(const rules::MatchRecord& record) {
    rules::MatchRecord opening;
    opening.opening = record.opening;
    std::uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : opening.ToText()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string ToText(const Credited& c) {
    std::ostringstream out;
    out << std::hex << c.match << std::dec << ' ' << c.kill << ' ' << c.skill;
    return out.str();
}

Credited LoadCredited() {
    if (!engine::Preferences::HasKey(MatchCredits::kCreditedKey)) return {};
    std::istringstream in(engine::Preferences::GetString(MatchCredits::kCreditedKey, ""));
    Credited c;
    std::string rest;
    if (!(in >> std::hex >> c.match >> std::dec >> c.kill >> c.skill) || (in >> rest)) {
        engine::Log::Warn(std::string("profile: stored \"") + MatchCredits::kCreditedKey +
                          "\" cannot be read; every event is credited");
        return {};
    }
    return c;
}

void CreditOnce(CreditKind kind, const std::function<void()>& credit) {
    const ChessBoard* board = ChessBoard::Instance();
    const std::size_t events = board ? board->match.record.events.size() : 0;
    // The shown step is recorded first; with no record there is nothing
    // to replay the step from, so nothing to tell apart.
    if (events == 0) {
        credit();
        return;
    }
    const rules::MatchRecord& record = board->match.record;
    const std::uint64_t id = MatchIdentity(record);
    const auto at = static_cast<long long>(events);
    Credited c = LoadCredited();
    // Only a kept match can be played again; anything else starts afresh.
    if (c.match != id || !engine::Preferences::HasKey(MatchInProgress::kKey)) c = {id, -1, -1};
    long long& last = kind == CreditKind::Kill ? c.kill : c.skill;
    if (at <= last) {
        engine::Log::Info(engine::Format("第{0}步已计入任务，继续对局后不再计入", at));
        return;
    }
    last = at;
    engine::Preferences::Batch([&] {
        credit();
        engine::Preferences::SetString(MatchCredits::kCreditedKey, ToText(c));
    });
}

}  // namespace

void MatchCredits::Awake() {
    subscriptions_.push_back(EventManager::Subscribe(
        CustomEventType::MatchKill, CallBack<MatchKillEvent>(this, [](const MatchKillEvent& e) {
            CreditOnce(CreditKind::Kill,
                       [&] { PlayerDataManager::Instance().CreditKill(e.attacker, e.defender); });
        })));
    subscriptions_.push_back(EventManager::Subscribe(
        CustomEventType::MatchSkillUsed, CallBack<ChessSide>(this, [](const ChessSide& side) {
            if (side != ChessSide::Self) return;
            CreditOnce(CreditKind::Skill, [] { PlayerDataManager::Instance().CreditSkillUsed(); });
        })));
    subscriptions_.push_back(EventManager::Subscribe(
        CustomEventType::MatchEnded, CallBack<MatchEndEvent>(this, [](const MatchEndEvent& e) {
            PlayerDataManager::Instance().KeepLastMatch(e.match);
        })));
    subscriptions_.push_back(EventManager::Subscribe(
        CustomEventType::MatchWon, CallBack<MatchEndEvent>(this, [](const MatchEndEvent&) {
            ImproveEnemySkillLevel();
            PlayerDataManager::Instance().CreditMatchWon();
        })));
}

void MatchCredits::ImproveEnemySkillLevel() {
    PlayerDataManager& profile = PlayerDataManager::Instance();
    std::vector<int>& enemy = profile.enemySkillLevel;
    const std::vector<int>& player = profile.curSkillLevel;
    for (std::size_t i = 0; i < static_cast<std::size_t>(SkillTypeCount); ++i) {
        if (i < enemy.size() && i < player.size() && enemy[i] < player[i]) ++enemy[i];
    }
    profile.SetValue("enemySkillLevel", enemy);
}
