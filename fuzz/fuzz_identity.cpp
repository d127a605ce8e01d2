// The identity form's checks: any text is either a valid 18-character
// resident identity number with a real birth date not after today, or
// refused; names are Chinese or not, never a crash on broken UTF-8.
#include <cstdint>
#include <string>

#include "compliance/RealNameAuthUtils.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::DateTime now{2026, 3, 5, 10, 0, 0};
    engine::DateTime birth;
    if (RealNameAuthUtils::CheckIDCard18(text, birth, now)) {
        FUZZ_CHECK(text.size() == 18);
        FUZZ_CHECK(birth.IsValid());
        FUZZ_CHECK(birth.ToSeconds() <= now.ToSeconds());
        FUZZ_CHECK(RealNameAuthUtils::CheckAdult(text, now) ==
                   RealNameAuthUtils::CheckAdult(birth, now));
    }
    bool chinese = RealNameAuthUtils::IsChinese(text);
    std::string verdict = RealNameAuthUtils::check_user_name(text);
    FUZZ_CHECK(verdict == "yes" || verdict == "您的姓名输入有误");
    if (verdict == "yes") FUZZ_CHECK(chinese && text.size() <= 12);  // the empty name included
    return 0;
}
