/*
 * Checks the data that one scene leaves for the next in a single shared object, and the list of
 * computer opponents' nicknames it carries. The names are compared as numeric code points, not as
 * literals, so a wrong source encoding or a lookalike character cannot slip through. For that the
 * strings go through a strict UTF-8 decoder written here, which has a test of its own because the
 * nickname test depends on it. Tests that read the changeable values reset the object first, since
 * it outlives each test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/GameDataManager.h"

namespace {

using Game::GameDataManager;
using Game::GameMode;

// Strict UTF-8 decoding: nothing for a malformed, overlong or surrogate sequence.
std::optional<std::vector<char32_t>> DecodeUtf8(const std::string& text) {
    // Filled one code point per turn of the loop. An empty text skips the loop and yields an empty
    // vector, which is distinct from the nullopt that marks bad input.
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        // Made unsigned because plain char may be signed; a byte such as 0xE7 would then be
        // negative and pass the comparison with 0x80 as if it were ASCII.
        auto b = static_cast<unsigned char>(text[i]);
        // Number of continuation bytes that must follow the lead byte. It also selects the
        // smallest value allowed for that length further down.
        int extra;
        char32_t cp;
        if (b < 0x80) {
            extra = 0;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            // The mask removes the length marker and keeps the payload bits. A two-byte lead has
            // five of them, a three-byte lead four, and a four-byte lead three.
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            // Reached by a continuation byte with no lead, such as 0x9B, and by bytes that can
            // start nothing, such as 0xFF.
            return std::nullopt;
        }
        // i + extra is the index of the sequence's last byte, so it must lie inside the text. For
        // the two bytes E7 97, extra is 2 and 0 + 2 >= 2 rejects the cut-off sequence before the
        // loop reads past its end.
        if (i + extra >= text.size()) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            // Every continuation byte has the form 10xxxxxx. This catches a sequence interrupted
            // by an ordinary character, such as E7 97 followed by the letter x.
            if ((c & 0xC0) != 0x80) return std::nullopt;
            // Each step appends six bits. For E7 97 9B, cp starts as 7, becomes 0x1D7 with 0x17
            // appended, and ends as 0x75DB with 0x1B appended.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point that needs each length, indexed by extra. A smaller value means that
        // more bytes were used than necessary.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 required of two bytes, and is refused as overlong. ED
        // A0 80 decodes to 0xD800, the first surrogate, which is not a character by itself. The
        // upper limit matters for four-byte sequences, whose bits can reach beyond 0x10FFFF.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        // Steps over the lead byte and its continuation bytes, so i points at a lead byte again.
        i += extra + 1;
    }
    return out;
}

// The nicknames as code points, entry n on the line marked n.
const std::vector<std::vector<char32_t>> kNameCodePoints = {
    {0x58, 0x58, 0x54, 0x43, 0x48},                                                    // 1
    {0x9633, 0x9633},                                                                  // 2
    {0x56, 0x61, 0x6E, 0x6C},                                                          // 3
    {0x60A6},                                                                          // 4
    {0x7EDD, 0x4E16, 0x603B, 0x653B, 0x94C1, 0x67F1},                                  // 5
    {0x5438, 0x6C49, 0x603B, 0x5C11, 0x5973, 0x4E36},                                  // 6
    {0x56},                                                                            // 7
    {0x6797, 0x5C0F, 0x821F},                                                          // 8
    {0x5C0F, 0x4E11, 0x516B, 0x602A},                                                  // 9
    {0x44, 0x6F, 0x72, 0x61, 0x65, 0x6D, 0x6F, 0x6E},                                  // 10
    {0x5965, 0x7279, 0x9119, 0x89C6},                                                  // 11
    {0x672A, 0x5FC8},                                                                  // 12
    {0x5F3A, 0x989C, 0x6B22, 0x7B11},                                                  // 13
    {0x42, 0x57, 0x55, 0x57, 0x42},                                                    // 14
    {0x31, 0x33, 0x36, 0x2A, 0x2A, 0x2A, 0x2A, 0x38, 0x30, 0x34, 0x32},                // 15
    {0x98CE, 0x534E, 0x7EDD, 0x4EE3, 0x7684, 0x828B, 0x4ED4},                          // 16
    {0x8611, 0x83C7, 0x7096, 0x63D0, 0x83AB},                                          // 17
    {0x6CA7, 0x6D77, 0x5165, 0x6211, 0x676F, 0x4E2D, 0x9152},                          // 18
    {0x48, 0x65, 0x61, 0x76, 0x65, 0x6E},                                              // 19
    {0x6DFA, 0x7B11, 0x5982, 0x590F},                                                  // 20
    {0x6A58, 0x5473, 0x679C, 0x9171},                                                  // 21
    {0x7EB8, 0x9E22},                                                                  // 22
    {0x4ECA, 0x4E16, 0x7684, 0x7E41, 0x534E, 0x256E},                                  // 23
    {0x4E00, 0x62B9, 0x80ED, 0x8102, 0x51B7},                                          // 24
    {0x77ED, 0x817F, 0x841D, 0x8389, 0x2A, 0x5E, 0xFE4F, 0x5E, 0x2A},                  // 25
    {0x98CE, 0x5439, 0x534A, 0x8336, 0x51C9},                                          // 26
    {0x7231, 0x5728, 0x591C, 0x91CC, 0x7FFB, 0x6EDA},                                  // 27
    {0x522B, 0x8DDF, 0x6211, 0x73A9, 0x5FC3, 0x8DF3},                                  // 28
    {0x5446, 0x5230, 0xFE4F, 0x5929, 0x7136, 0x840C},                                  // 29
    {0x65E0, 0x6059},                                                                  // 30
    {0x6267, 0x624B, 0x4E0D, 0x79BB},                                                  // 31
    {0x5403, 0x8D27, 0x6700, 0x6015, 0x505A, 0x997F, 0x68A6},                          // 32
    {0x964C, 0x8DEF, 0x4EBA, 0x751F},                                                  // 33
    {0x8896, 0x67D3, 0x58A8, 0x51C9, 0xB0},                                            // 34
    {0x5201, 0x6C11, 0x522B, 0x5BB3, 0x6715},                                          // 35
    {0x590F, 0x4E86, 0x590F, 0x5929},                                                  // 36
    {0x575A, 0x5B88, 0x3001, 0x90A3, 0x4EFD, 0x60C5},                                  // 37
    {0x8C0E, 0x8A00, 0x6210, 0x53CC},                                                  // 38
    {0x5BE1, 0x6B22},                                                                  // 39
    {0x732B, 0x5357, 0x5317},                                                          // 40
    {0x4E88, 0x4F60, 0x767E, 0x5E74, 0x60C5, 0x6DF1},                                  // 41
    {0x8F6F, 0x59B9, 0x8D29, 0x5356, 0x673A},                                          // 42
    {0x4E00, 0x7EB8, 0x6298, 0x6247, 0x60C5},                                          // 43
    {0x964C, 0x633D, 0x5DF7},                                                          // 44
    {0x4E3A, 0x4F60, 0x5C3D, 0x529B},                                                  // 45
    {0x98CE, 0x5439, 0x534A, 0x8336, 0x51C9},                                          // 46
    {0x256D, 0x7B11, 0x4E36, 0x626F},                                                  // 47
    {0x2192, 0x82CD, 0x51C9, 0x309D},                                                  // 48
    {0x600E, 0x4E48, 0x6CA1, 0x628A, 0x4F60, 0x6DF9, 0x6B7B},                          // 49
    {0x5143, 0x6C14, 0x4E36, 0x68A6, 0x9192, 0x2E},                                    // 50
    {0x72EC, 0x7F81},                                                                  // 51
    {0x8352, 0x6F20, 0x40},                                                            // 52
    {0x6CD5, 0x6D77, 0x20, 0xFF0C, 0x6211, 0x4E0D, 0x7231, 0x4F60},                    // 53
    {0x5E7C, 0x7A1A, 0x5C0F, 0x5B69},                                                  // 54
    {0x2570, 0xFE36, 0x7CD6, 0x679C, 0x8D85, 0x6732},                                  // 55
    {0x59CA, 0x30FD, 0x4F31, 0x65F3, 0x5973, 0x738B},                                  // 56
    {0x592A, 0x8FC7, 0x7231, 0x4F60, 0x40},                                            // 57
    {0x4E4B, 0x537F},                                                                  // 58
    {0x4EC4, 0x60C5},                                                                  // 59
    {0x4E1C, 0x5357, 0x840C},                                                          // 60
    {0x4E00, 0x79D2, 0x3001, 0x5FB7, 0x64E6, 0x80A9},                                  // 61
    {0x2606, 0x2A, 0x5C0F, 0x53EF, 0x7231, 0x7684, 0x5973, 0x5DEB, 0x5E3D, 0x3045},    // 62
    {0x8D77, 0x5F00, 0x6211, 0x6709, 0x715E, 0x6C14},                                  // 63
    {0x309E, 0x20, 0x85CD, 0x51CB},                                                    // 64
    {0x54C6, 0x6765, 0x54AA, 0x53D1, 0x7D22, 0x62C9, 0x897F},                          // 65
    {0x7537, 0x4EBA, 0x9738, 0x6C14, 0x309D},                                          // 66
    {0x542C, 0x4E00, 0x66F2, 0x20, 0x4E36, 0x47, 0x6F, 0x20, 0x41, 0x77, 0x61, 0x79},  // 67
    {0xE7EE, 0x75DB, 0xE815, 0x64, 0x65, 0x5473, 0x9053},                              // 68
    {0x521D, 0x590F, 0x3001, 0x591C, 0x5FAE, 0x51C9},                                  // 69
    {0x4E45, 0x75C5, 0x6210, 0x533B, 0x20, 0x42, 0x72, 0x65, 0x61, 0x6B, 0x20, 0x73, 0x68, 0x6F,
     0x65, 0x2C},                                                                              // 70
    {0x96BE, 0x51C9, 0x70ED, 0x8840},                                                          // 71
    {0x82B1, 0x7CD6, 0x7EB8, 0x203B},                                                          // 72
    {0x9A0E, 0x8457, 0x9D28, 0x5B50, 0x627E, 0x706B, 0x96DE},                                  // 73
    {0x5FC3, 0x75DB, 0x53EA, 0x80FD, 0x7528, 0x65F6, 0x95F4, 0x6765, 0x6D88, 0x8017, 0x3002},  // 74
    {0x2D, 0x5B, 0x6C10, 0x8ABF, 0x5D, 0x3002},                                                // 75
    {0x54D1, 0x5FCD},                                                                          // 76
    {0x6700, 0x20, 0x7231},                                                                    // 77
    {0x63FD, 0x4F60, 0x5230, 0x6000, 0x91CC},                                                  // 78
    {0x65E0, 0x654C, 0x5927, 0x6B27, 0x5DF4, 0x69},                                            // 79
    {0x9650, 0x91CF, 0x7248, 0x7C, 0x73CD, 0x85CF, 0x6B3E},                                    // 80
    {0x25BC, 0x5C3D, 0x591A, 0x5C11, 0x6B22, 0x6109},                                          // 81
    {0x65E7, 0x57CE, 0x4E0D, 0x6696, 0x5C11, 0x5E74},                                          // 82
    {0xFF0A, 0x8BC2, 0x6C, 0x1D0, 0x820A, 0x73, 0x3093, 0x69},                                 // 83
    {0x770B, 0x7740, 0x8FE9, 0x4EEC, 0x5C3D, 0x60C5, 0x5FB7, 0x6F14, 0x7ECE, 0x751C, 0x871C,
     0x3001},                                                                      // 84
    {0x57CE, 0x68A6, 0x6DE4, 0x7EAA},                                              // 85
    {0x5434, 0x68B5, 0xB0, 0x5FC3, 0x810F, 0x88AB, 0x4F60, 0x74E6, 0x89E3},        // 86
    {0x2570, 0x2B, 0x9395, 0x9475, 0x88CF, 0x753E, 0x3075, 0x9654, 0x30E1, 0x6F},  // 87
    {0x8BA9, 0x65F6, 0x95F4, 0x8BF4, 0x771F, 0x8BDD},                              // 88
    {0x6D77, 0x4F24, 0xB0},                                                        // 89
    {0x523A, 0x9752, 0x523A, 0x5FC3, 0xB0},                                        // 90
    {0x72EC, 0x996E, 0x5B5F, 0x5A46, 0x6C64},                                      // 91
    {0x3B5, 0x7ED9, 0x6211, 0x4E00, 0x4E2A, 0x665A, 0x5B89, 0x543B},               // 92
    {0x5C0F, 0x5440, 0x4E48, 0x5C0F, 0x9A84, 0x50B2, 0x3002},                      // 93
    {0xFFE1, 0x51B0, 0x7FFC, 0x2605, 0x4E4B, 0x9B42, 0x5F61},                      // 94
    {0x5929, 0x5357, 0x5730, 0x5317, 0x53CC, 0x98DE, 0x5BA2, 0x2E},                // 95
    {0x8F6F, 0x9171},                                                              // 96
    {0x60C5, 0x6DF1, 0x4E0E, 0x4F60},                                              // 97
    {0xFE4E, 0x9298, 0x5A72, 0x56FF, 0x9252},                                      // 98
    {0x6C5F, 0x5FC3, 0x8584, 0x96FE, 0x8D77},                                      // 99
    {0x638C, 0x706F, 0x5E08},                                                      // 100
};

TEST(GameDataManager, StartsInTheFirstModeWithNoTrial) {
    auto& data = GameDataManager::Instance();
    // Another test in the same process may have changed the shared object, so the defaults are
    // checked after a reset and not as first constructed.
    data.Reset();
    EXPECT_EQ(data.gameMode, GameMode::BlackSpecial);
    EXPECT_EQ(data.enemyName, "");
    EXPECT_FALSE(data.isTrySkill);
    EXPECT_FALSE(data.isMustTry);
    EXPECT_EQ(data.trySkillId, 0);
    // The numbers are pinned as well as the names, so that reordering or inserting a mode shows up
    // here wherever code relies on the underlying value.
    EXPECT_EQ(static_cast<int32_t>(GameMode::BlackSpecial), 0);
    EXPECT_EQ(static_cast<int32_t>(GameMode::BlackNormal), 1);
    EXPECT_EQ(static_cast<int32_t>(GameMode::Turn), 2);
    EXPECT_EQ(static_cast<int32_t>(GameMode::FourCountry), 3);
}

TEST(GameDataManager, ValuesCarryOverBetweenRequests) {
    auto& data = GameDataManager::Instance();
    data.Reset();
    data.isTrySkill = true;
    data.isMustTry = true;
    data.trySkillId = 5;
    // Index 9 is the tenth name, the row marked 10 in the table above.
    data.enemyName = data.aiNameList[9];
    auto& again = GameDataManager::Instance();
    // Comparing addresses proves that both requests return the same object and not an equal copy;
    // the values set through data are therefore visible through again.
    EXPECT_EQ(&again, &data);
    EXPECT_TRUE(again.isTrySkill);
    EXPECT_TRUE(again.isMustTry);
    EXPECT_EQ(again.trySkillId, 5);
    EXPECT_EQ(again.enemyName, "Doraemon");
    data.Reset();
    // again still refers to the object that was reset through data, so it shows the defaults
    // without being fetched anew.
    EXPECT_FALSE(again.isTrySkill);
    EXPECT_EQ(again.trySkillId, 0);
    // The names are fixed content and not part of the carried state, so a reset must leave all of
    // them in place.
    EXPECT_EQ(again.aiNameList.size(), 100u);
}

// Guards the decoder before the nickname test leans on it: a decoder that let malformed bytes
// through could hide a damaged name.
TEST(Utf8Decoding, RejectsBrokenText) {
    EXPECT_EQ(DecodeUtf8("a\xE7\x97\x9B"), (std::vector<char32_t>{0x61, 0x75DB}));
    // A private-use character is valid UTF-8 and has to be accepted; one of the nicknames contains
    // this very code point.
    EXPECT_EQ(DecodeUtf8("\xEE\x9F\xAE"), (std::vector<char32_t>{0xE7EE}));
    // In order: a sequence cut short, one broken by a letter, a continuation byte without a lead,
    // an overlong zero, a surrogate, and a byte that can never occur in UTF-8.
    for (const char* bad : {"\xE7\x97", "\xE7\x97x", "\x9B", "\xC0\x80", "\xED\xA0\x80", "\xFF"})
        EXPECT_EQ(DecodeUtf8(bad), std::nullopt) << bad;
}

TEST(GameDataManager, NicknamesAreTheHundredNamesCodePointByCodePoint) {
    const auto& names = GameDataManager::Instance().aiNameList;
    // Both sizes must hold before the loop, which indexes the two lists side by side; ASSERT ends
    // the test here instead of reading out of range.
    ASSERT_EQ(names.size(), 100u);
    ASSERT_EQ(kNameCodePoints.size(), 100u);
    for (size_t i = 0; i < names.size(); ++i) {
        // Adds the entry to failure messages, counted from 1 to match the row marks in the table.
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        auto decoded = DecodeUtf8(names[i]);
        // Must stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, kNameCodePoints[i]);
    }
    // Entry 68: private-use characters first and third.
    auto entry68 = *DecodeUtf8(names[67]);
    ASSERT_EQ(entry68.size(), 7u);
    EXPECT_EQ(entry68[0], U'\uE7EE');
    EXPECT_EQ(entry68[2], U'\uE815');
    // The bytes are spelled out to check the name without going through the decoder. The literal
    // is split before "de" because d and e are hexadecimal digits and would otherwise be read as
    // part of the escape \x95.
    EXPECT_EQ(names[67],
              "\xEE\x9F\xAE\xE7\x97\x9B\xEE\xA0\x95"
              "de\xE5\x91\xB3\xE9\x81\x93");
    // The one repeated name.
    EXPECT_EQ(names[25], "风吹半茶凉");
    EXPECT_EQ(names[45], names[25]);
    // Compares each unordered pair once by starting j after i. Among the 4950 pairs the known
    // repetition is skipped, so a second accidental duplicate would be reported by its two entry
    // numbers.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (!(i == 25 && j == 45)) {
                EXPECT_NE(names[i], names[j]) << i + 1 << " " << j + 1;
            }
}

}  // namespace
