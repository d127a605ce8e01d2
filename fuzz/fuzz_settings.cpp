// The settings file: any text is either refused with one line naming the
// file, or gives settings inside their ranges.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "services/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Settings settings;
    std::string error;
    if (Settings::Parse(text, "settings.json", settings, error)) {
        FUZZ_CHECK(error.empty());
        FUZZ_CHECK(settings.windowWidth > 0 && settings.windowWidth <= 100000);
        FUZZ_CHECK(settings.windowHeight > 0 && settings.windowHeight <= 100000);
        FUZZ_CHECK(text.find('\0') == std::string::npos);
    } else {
        FUZZ_CHECK(error.rfind("settings.json: ", 0) == 0);
    }
    return 0;
}
