// The scenario text: any bytes split into command lines whose words and
// numbers read back consistently; the clock command's date reader takes a
// whole text or nothing.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "apps/junqi/ScenarioScript.h"
#include "engine/Clock.h"
#include "fuzz/FuzzCheck.h"

using namespace scenario;

// Each word of a parsed line is read back under both splitting modes, so the readers are tested on
// the same text a scenario command would hand them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // Starting from 0 makes 1 the lowest number the first line may carry; later ones must rise
    // strictly, though gaps are fine.
    int last = 0;
    Script script = ParseScenario(in);
    // rfind with position 0 is a prefix test: a line may be refused only if it is a preference
    // seed.
    if (script.badLine) FUZZ_CHECK(script.badText.rfind("#! pref:", 0) == 0);
    for (const auto& [key, value] : script.prefSeeds) FUZZ_CHECK(!key.empty());
    for (const Line& line : script.lines) {
        FUZZ_CHECK(line.number > last);
        last = line.number;
        FUZZ_CHECK(!line.command.empty());
        FUZZ_CHECK(line.command.find(' ') == std::string::npos);
        FUZZ_CHECK(line.command.find('\n') == std::string::npos);
        FUZZ_CHECK(line.rest == Trim(line.rest));
        for (size_t count = 1; count <= 3; ++count) {
            for (bool lastTakesRest : {false, true}) {
                auto words = Words(line.rest, count, lastTakesRest);
                if (!words) continue;
                FUZZ_CHECK(words->size() == count);
                for (size_t i = 0; i < words->size(); ++i) {
                    const std::string& w = (*words)[i];
                    FUZZ_CHECK(!w.empty());
                    // When the last word takes the rest it may hold spaces, so only the words
                    // before it must have none.
                    if (i + 1 < count || !lastTakesRest)
                        FUZZ_CHECK(w.find(' ') == std::string::npos);
                    // Some accepted spellings do not print back the same: "+5" gives "5", "007"
                    // gives "7" and "-0" gives "0".
                    if (auto v = Integer(w))
                        FUZZ_CHECK(std::to_string(*v) == w || w[0] == '+' || w[0] == '0' ||
                                   (w[0] == '-' && w.size() > 1 && w[1] == '0'));
                    if (auto v = Number(w)) FUZZ_CHECK(std::isfinite(*v));
                }
            }
        }
        if (auto kt = KeyAndText(line.rest)) FUZZ_CHECK(kt->size() == 2 && !(*kt)[0].empty());
        if (auto t = engine::DateTime::ParseIso(line.rest)) {
            FUZZ_CHECK(t->IsValid());
            // The longest accepted form, such as "2026-03-05T10:00:00", has 19 characters, so a
            // longer text means trailing characters were ignored.
            FUZZ_CHECK(line.rest.size() <= 19);
        }
    }
    return 0;
}
