// The remote answers of the region block: any switches text and any lookup
// answer are read into a record or refused; the city match never crashes.
#include <cstdint>
#include <string>

#include "compliance/RealNameAuthUtils.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto config = RealNameAuthUtils::ReadNetConfig(text);
    auto city = RealNameAuthUtils::CutOutCity(text);
    if (city) {
        auto open = text.find('{');
        auto close = text.find('}');
        FUZZ_CHECK(open != std::string::npos && close != std::string::npos && open < close);
        std::vector<std::string> area = config ? config->blockArea : std::vector<std::string>{};
        area.push_back(city->cname);
        FUZZ_CHECK(RealNameAuthUtils::IsInCityArea(*city, area));
    }
    return 0;
}
