// The kept arrangements: three slots stored as one text and read back; a
// text that cannot be read gives three empty slots with a log line, and a
// slot that holds no layout is empty while the others are kept.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "services/PlayerDataManager.h"
#include "services/SavedArrangements.h"

namespace {

class SavedArrangementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Preferences::Close();
        PlayerDataManager::ResetForTests();
    }
    void TearDown() override { engine::Preferences::Close(); }
};

rules::SideLayout Layout(int first) {
    rules::SideLayout layout{};
    layout[0][0] = first;
    layout[5][1] = 10;
    return layout;
}

}  // namespace

TEST_F(SavedArrangementsTest, SlotsReadBackAsStored) {
    SavedArrangements saved;
    saved.slots[0] = SavedArrangement{"布阵一", Layout(9)};
    saved.slots[2] = SavedArrangement{"布阵三", Layout(1)};
    ASSERT_TRUE(saved.Save());
    EXPECT_EQ(SavedArrangements::Load(), saved);
    EXPECT_EQ(SavedArrangements::SlotName(1), "布阵二");
}

TEST_F(SavedArrangementsTest, ADamagedTextKeepsNothingAndABadSlotIsEmpty) {
    const char* damaged[] = {"", "{}", "[null,null]", "[1,null,null]",
                             R"([{"layout":[]},null,null])"};
    for (const char* text : damaged) {
        engine::Preferences::SetString(SavedArrangements::kKey, text);
        const size_t cursor = engine::Log::Count();
        EXPECT_EQ(SavedArrangements::Load(), SavedArrangements{}) << text;
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, "savedLayouts")) << text;
    }
    // One slot of another length and one with a kind out of range: those
    // two are empty, the sound one is kept.
    std::string numbers = "[9,0,0,0,0,0,10,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
    engine::Preferences::SetString(
        SavedArrangements::kKey,
        R"([{"name":"a","layout":[1,2]},{"name":"b","layout":)" + numbers +
            R"(},{"name":"c","layout":[99,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}])");
    const SavedArrangements saved = SavedArrangements::Load();
    EXPECT_FALSE(saved.slots[0].has_value());
    ASSERT_TRUE(saved.slots[1].has_value());
    EXPECT_EQ(saved.slots[1]->name, "b");
    EXPECT_EQ(saved.slots[1]->layout[0][0], 9);
    EXPECT_EQ(saved.slots[1]->layout[1][1], 10);
    EXPECT_FALSE(saved.slots[2].has_value());
}
