// The stored match texts: any text is read into a record or refused with a
// reason; a record that was read writes back to a text that reads as the
// same record, and replaying it (sound or not) never crashes. The same for
// the whole match text, whose restore replays its record.
#include <cstdint>
#include <string>

#include "battle/rules/Match.h"
#include "battle/rules/MatchRecord.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto record = rules::MatchRecord::FromText(text, error)) {
        std::string again;
        const auto back = rules::MatchRecord::FromText(record->ToText(), again);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(*back == *record);
        const rules::ReplayResult replay = rules::Replay(*record);
        FUZZ_CHECK(replay.fault.empty() || !replay.fault.empty());
    } else {
        FUZZ_CHECK(!error.empty());
    }

    rules::SeededRandom random(1);
    rules::Match match(random);
    const std::string before = match.ToText();
    if (match.FromText(text, error)) {
        rules::Match back(random);
        std::string again;
        FUZZ_CHECK(back.FromText(match.ToText(), again));
        FUZZ_CHECK(back.ToText() == match.ToText());
    } else {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(match.ToText() == before);
    }
    return 0;
}
