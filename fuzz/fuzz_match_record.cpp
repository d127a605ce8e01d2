// The stored match texts: any text is read into a record or refused with a
// reason, never a crash. A record that was read replays on its opening with
// its own draws to a sound position, writes back to a text that reads as the
// same record, and its replay does not depend on anything but the record; its
// steps (offers among them) play through to the same position.
// The same for the whole match text, whose restore replays its record into
// the match and leaves a refused match as it was.
#include <cstdint>
#include <string>

#include "battle/rules/Match.h"
#include "battle/rules/MatchRecord.h"
#include "battle/rules/ReplaySteps.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto record = rules::MatchRecord::FromText(text, error)) {
        FUZZ_CHECK(rules::Validate(record->opening).empty());
        const rules::ReplayResult replay = rules::Replay(*record);
        FUZZ_CHECK(replay.fault.empty());
        FUZZ_CHECK(rules::Validate(replay.state).empty());
        const rules::ReplaySteps steps = rules::StepsOf(*record);
        FUZZ_CHECK(steps.fault.empty());
        FUZZ_CHECK(steps.steps.back().state == replay.state);
        std::string again;
        const auto back = rules::MatchRecord::FromText(record->ToText(), again);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(*back == *record);
        FUZZ_CHECK(rules::Replay(*back).state == replay.state);
    } else {
        FUZZ_CHECK(!error.empty());
    }

    rules::SeededRandom random(1);
    rules::Match match(random);
    const std::string before = match.ToText();
    if (match.FromText(text, error)) {
        // The restored match stands where its record leads.
        const rules::ReplayResult replay = rules::Replay(match.record);
        FUZZ_CHECK(replay.fault.empty());
        FUZZ_CHECK(replay.state == match.state);
        rules::Match back(random);
        std::string again;
        FUZZ_CHECK(back.FromText(match.ToText(), again));
        FUZZ_CHECK(back.ToText() == match.ToText());
        FUZZ_CHECK(back.state == match.state);
    } else {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(match.ToText() == before);
    }
    return 0;
}
