// Date texts from the command line, scenarios and the stored profile: exactly
// the written forms, nothing before or after.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Clock.h"

namespace {

using engine::DateTime;

// Feeds date texts to two parsers and expects either a full DateTime or nothing, with no partial
// result for a text that only starts well. The loops first compare whether there is a result and
// then its stamp text.
struct Case {
    std::string text;
    std::optional<DateTime> want;
};

// A month, day or hour may have one digit, both date separators must be the same, and a date alone
// means midnight. The text with an embedded zero byte is built with its length of 22 so that the
// bytes after the zero reach the parser.
TEST(DateParse, IsoTakesTheWholeTextOrNothing) {
    const Case cases[] = {
        {"2026-05-01 20:00:00", DateTime{2026, 5, 1, 20, 0, 0}},
        {"2026-05-01T20:00:09", DateTime{2026, 5, 1, 20, 0, 9}},
        {"2026/12/24 08:30:00", DateTime{2026, 12, 24, 8, 30, 0}},
        {"2026-05-01", DateTime{2026, 5, 1, 0, 0, 0}},
        {"2026-3-5 9:05:07", DateTime{2026, 3, 5, 9, 5, 7}},
        {"2026-01-01 10:00:00xyz", std::nullopt},
        {"2026-01-01 10:00:00 ", std::nullopt},
        {"2026-01-01x", std::nullopt},
        {" 2026-01-01 10:00:00", std::nullopt},
        {"2026-+1-01 10:00:00", std::nullopt},
        {"2026- 1-01 10:00:00", std::nullopt},
        {"2026-01/01 10:00:00", std::nullopt},
        {"2026-13-01 10:00:00", std::nullopt},
        {"2026-02-29 10:00:00", std::nullopt},
        {"2026-01-01 24:00:00", std::nullopt},
        {"2026-01-01 10:00", std::nullopt},
        {"26-01-01 10:00:00", std::nullopt},
        {"2026-01-001 10:00:00", std::nullopt},
        {std::string("2026-01-01 10:00:00\0zz", 22), std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = DateTime::ParseIso(c.text);
        // Must be an ASSERT: going on after a mismatch would read an empty optional below.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->ToStampText(), c.want->ToStampText());
        }
    }
}

// The month comes first: 03/05/2026 is 5 March, and 13/05/2026 fails as month 13.
TEST(DateParse, ProfileDatesTakeTheWholeTextOrNothing) {
    const Case cases[] = {
        {"01/01/0001", DateTime{1, 1, 1, 0, 0, 0}},
        {"03/05/2026 10:00:09", DateTime{2026, 3, 5, 10, 0, 9}},
        {"03/05/2026 10:00:09junk", std::nullopt},
        {"03/05/2026x", std::nullopt},
        {" 3/05/2026", std::nullopt},
        {"+3/05/2026", std::nullopt},
        {"03/05/2026  10:00:09", std::nullopt},
        {"13/05/2026", std::nullopt},
        {"03/05/20260", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = DateTime::ParseDateText(c.text);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->ToStampText(), c.want->ToStampText());
        }
    }
}

}  // namespace
