// The stored profile as the game reads it back: any values under its keys
// (texts, integers and floats, in any slot) load into a profile whose lists
// have their lengths and whose positions index safely; the roll-over to
// today works on whatever dates were stored. Input: records of
// [key byte][slot byte][length byte][value bytes].
#include <cstdint>
#include <string>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "fuzz/FuzzCheck.h"
#include "services/DataManager.h"
#include "services/PlayerDataManager.h"

namespace {

const std::span<const char* const> kKeys = PlayerDataManager::StoredKeys();
const size_t kKeyCount = kKeys.size();

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    engine::Resources::SetDataDirs({JUNQI_DATA_DIR});
    DataManager::Instance().Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Preferences::Close();  // a fresh in-memory store
    engine::Random::Seed(7);
    engine::Clock::Set({2026, 3, 5, 10, 0, 0});
    size_t at = 0;
    bool first = true;
    while (at + 3 <= size) {
        const std::string key = kKeys[data[at] % kKeyCount];
        const int slot = data[at + 1] % 3;
        size_t length = data[at + 2];
        at += 3;
        if (length > size - at) length = size - at;
        const std::string value(reinterpret_cast<const char*>(data) + at, length);
        at += length;
        int number = 0;
        for (size_t i = 0; i < value.size() && i < 4; ++i)
            number = static_cast<int>(static_cast<unsigned>(number) << 8 |
                                      static_cast<uint8_t>(value[i]));
        if (slot == 0) engine::Preferences::SetInt(key, number);
        if (slot == 1) engine::Preferences::SetFloat(key, static_cast<float>(number) / 7.f);
        if (slot == 2) engine::Preferences::SetString(key, value);
        // The first record also stands for the reward the pop-up owes
        // (outside the key byte's range, so older inputs keep their meaning).
        if (first) {
            first = false;
            if (slot == 0) engine::Preferences::SetInt("rewardOwed", number);
            if (slot == 2) engine::Preferences::SetString("rewardOwed", value);
        }
    }
    PlayerDataManager::ResetForTests();
    PlayerDataManager& p = PlayerDataManager::Instance();
    p.Init();

    const DataManager& dm = DataManager::Instance();
    FUZZ_CHECK(p.curSkillLevel.size() == 8 && p.enemySkillLevel.size() == 8);
    for (size_t i = 0; i < 8; ++i) {
        FUZZ_CHECK(p.curSkillLevel[i] >= 1 && p.curSkillLevel[i] <= dm.skillDataList[i].maxLevel);
        FUZZ_CHECK(p.enemySkillLevel[i] >= 1 &&
                   p.enemySkillLevel[i] <= dm.skillDataList[i].maxLevel);
    }
    // An owed reward is one the pop-up can pay: gold, or a skill of the table.
    FUZZ_CHECK(p.rewardOwed.empty() || p.rewardOwed.size() == 2);
    if (p.rewardOwed.size() == 2) {
        FUZZ_CHECK(p.rewardOwed[0] == 0 || p.rewardOwed[0] == 1);
        FUZZ_CHECK(p.rewardOwed[0] != 0 || p.rewardOwed[1] > 0);
        FUZZ_CHECK(p.rewardOwed[0] != 1 ||
                   (p.rewardOwed[1] >= 0 &&
                    static_cast<size_t>(p.rewardOwed[1]) < dm.skillDataList.size()));
    }
    FUZZ_CHECK(p.signState.size() == 7);
    FUZZ_CHECK(p.signDay >= 0 && p.signDay <= 6);
    FUZZ_CHECK(p.dayTaskIndexList.size() == 3 && p.dayTaskFinishList.size() == 3 &&
               p.dayTaskReceiveList.size() == 3);
    for (int position : p.dayTaskIndexList) FUZZ_CHECK(position >= 0 && position <= 4);
    FUZZ_CHECK(p.achieveTaskFinishList.size() == 8 && p.achieveTaskStageList.size() == 8 &&
               p.achieveTaskReceiveList.size() == 8);
    for (size_t i = 0; i < dm.achieveTaskDataList.size(); ++i) {
        FUZZ_CHECK(p.achieveTaskStageList[i] >= 0);
        FUZZ_CHECK(static_cast<size_t>(p.achieveTaskStageList[i]) <
                   dm.achieveTaskDataList[i].value.size());
    }
    // Today's launch is what the roll-over leaves behind.
    FUZZ_CHECK(p.onlineDate == engine::Clock::Now().ToStampText());
    // Crediting every task must stay within the int range, however large the stored progress.
    for (int id = 1; id <= 12; ++id) p.FinishTask(id <= 5 ? 0 : 1, id, 2147483647);
    p.AddGold(2147483647);
    p.AddGold(-2147483647 - 1);
    return 0;
}
