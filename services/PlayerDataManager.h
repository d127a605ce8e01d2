#pragma once
// The persistent player profile: every field is stored under its own name in
// the preference store (integers and texts in their slots, lists as JSON text
// such as [1,1,1,1,1,1,1,1]). Init() loads it once per run and rolls the daily
// state over to today (engine::Clock::Now()). Users change a field, then store
// it with SetValue, which raises "UpdatePlayerData" with the key.
//
// Guarantees after Init(): every list has its listed length (a stored list of
// another length is padded from the default or cut, with a log line); signDay
// is a slot 0-6, the daily task positions are 0-4, skill levels are within
// 1-maxLevel and achievement stages index their targets (stored values outside
// are taken to the nearest valid one, with a log line), so indexing by them is
// safe. Gold and task progress saturate instead of overflowing. A stored value that cannot be read
// falls back to its default with a log line naming the key; stored values themselves are never
// logged (the identity number and name in particular). Main thread only.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "battle/rules/ChessTypes.h"

class PlayerDataManager {
public:
    static PlayerDataManager& Instance();

    // Every profile key the game stores, in the order Init reads them.
    static std::span<const char* const> StoredKeys();

    // Loads every key and rolls over the sign-in, daily tasks and free spin.
    // Runs once per run; later calls return at once.
    void Init();

    // Stores value under key, then raises "UpdatePlayerData" with key. The
    // field itself is not touched. False when the store did not commit it
    // (the event is raised all the same: the field did change). A listener
    // that fails is logged and does not reach the caller.
    bool SetValue(const std::string& key, int value);
    bool SetValue(const std::string& key, float value);
    bool SetValue(const std::string& key, const std::string& value);
    bool SetValue(const std::string& key, const char* value);
    bool SetValue(const std::string& key, const std::vector<int>& value);
    // No value at all: the text "null".
    bool SetValue(const std::string& key, std::nullptr_t);

    // Adds amount to gold (saturating at the int range) and stores "gold".
    bool AddGold(int amount);
    // a + b, held within the int range.
    static int SaturatingAdd(int a, int b);

    // Reads key from the store into its field again, with the checks of Init,
    // and raises "UpdatePlayerData" with key, as if the game had stored it.
    // False for a key that is not part of the profile.
    bool ReloadKey(const std::string& key);

    // Credits progress: type 0 a daily task number 1-5 (only when drawn
    // today), any other type an achievement number 6-13. Never capped.
    void FinishTask(int type, int taskId, int addValue);

    // What the battle earns, by name. A fight killed its defender (whichever
    // side attacked): daily task 2 and achievement 7; an engineer's kill of a
    // bomb also achievement 12, a commander-in-chief's kill achievement 10, a
    // bomb's kill daily task 5 and achievement 11.
    void CreditKill(ChessID attacker, ChessID defender);
    // The player used a skill: daily task 3, achievement 8.
    void CreditSkillUsed();
    // The player won a match: daily task 1, achievement 6, daily task 4,
    // achievement 9, in that order.
    void CreditMatchWon();
    // Keeps text (rules::Match::ToText) as the last finished match, stored.
    void KeepLastMatch(const std::string& text);

    // A reward of the pop-up that is won and not paid yet, as OpenPopUi takes
    // it: {type, reward}; empty when none. Stored under "rewardOwed" when it
    // is won and cleared with its payment, so a game ended in between loses
    // nothing: the next start offers it again.
    void OweReward(int type, int reward);
    void ClearOwedReward();
    // Runs writes as one transaction (see engine::Preferences::Batch): the
    // slot a reward uses up and the reward owed are stored together, as are
    // a payment and the end of what was owed.
    static bool StoreTogether(const std::function<void()>& writes);

    // Back to the state of a fresh instance (Init not run). Tests only.
    static void ResetForTests();

    int gold = 0;
    int score = 0;
    std::string selfName;
    std::vector<int> curSkillLevel;
    std::vector<int> enemySkillLevel;
    std::vector<int> signState;
    int signDay = 0;
    std::string signDate;
    std::string registerDate;
    std::string onlineDate;
    std::vector<int> dayTaskIndexList;
    std::vector<int> dayTaskFinishList;
    std::vector<int> dayTaskReceiveList;
    std::vector<int> achieveTaskFinishList;
    std::vector<int> achieveTaskStageList;
    std::vector<int> achieveTaskReceiveList;
    int freeLotteryLeftTime = 1;
    int realNameCheck = 0;
    std::string realName;
    std::string realId;
    std::vector<int> rewardOwed;
    // The last finished match as a rules::Match text (versioned; it replays
    // to where the match ended), empty before the first. A stored text that
    // does not replay is dropped with a log line.
    std::string lastMatch;
    // The computer's level (stored as "opponentLevel"): 0 普通, 1 困难, 2 大师.
    int opponentLevel = 0;

private:
    PlayerDataManager() = default;

    void UpdateValue();
    bool LoadKey(const std::string& key);
    // Raises "UpdatePlayerData"; a failing listener is logged, never passed on.
    static void NotifyStored(const std::string& key);
    void UpdateRegisterDate(const std::string& nowStamp);
    void UpdateSignData(const std::string& today);
    void UpdateDayTaskData(const std::string& today);
    void UpdateFreeLotteryTime(const std::string& today);
    void UpdateOnlineDate(const std::string& nowStamp);

    // The stored value, or defaultValue when the key is absent or unreadable.
    int GetValue(const std::string& key, int defaultValue) const;
    std::string GetValue(const std::string& key, const std::string& defaultValue) const;
    std::vector<int> GetValue(const std::string& key, const std::vector<int>& defaultValue) const;

    bool m_IsInit = false;
};
