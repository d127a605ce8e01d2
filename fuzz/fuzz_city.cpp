// The remote answers of the region block and the served holiday list: any
// switches text, lookup answer or holiday list is read or refused; the city
// match never crashes, and a list read holds only real "yyyy/MM/dd" days.
#include <cstdint>
#include <string>

#include "compliance/HolidayList.h"
#include "compliance/RealNameAuthUtils.h"
#include "fuzz/FuzzCheck.h"
#include "services/DataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto config = RealNameAuthUtils::ReadNetConfig(text);
    auto city = RealNameAuthUtils::CutOutCity(text);
    if (config) FUZZ_CHECK(text.find("blockState") != std::string::npos);
    if (auto days = HolidayList::Read(text))
        for (const auto& d : *days) FUZZ_CHECK(DataManager::IsYmdDate(d));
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
