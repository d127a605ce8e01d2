// junqi-ops' request heads: any bytes are read or refused with a status,
// an accepted body length is within the cap, and whatever of the request
// reaches the log is one line of printable text.
#include <cstdint>
#include <string>

#include "apps/junqi-ops/HttpFront.h"
#include "apps/junqi-ops/LogText.h"
#include "fuzz/FuzzCheck.h"

namespace {

void CheckLoggable(const std::string& raw) {
    const std::string text = ops::LogText(raw);
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        if (c == 0xE2 && i + 2 < text.size())
            FUZZ_CHECK(
                !(text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')));
        if (c == 0xC2 && i + 1 < text.size())
            FUZZ_CHECK(static_cast<unsigned char>(text[i + 1]) >= 0xA0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ops::HttpRequest req;
    size_t length = 99;
    int status = ops::ParseRequestHead(text, 16384, req, length);
    FUZZ_CHECK(status == 0 || status == 400 || status == 413 || status == 501);
    if (status == 0) FUZZ_CHECK(length <= 16384);
    req.body = text;
    req.Param("m");
    req.Param("json_data");
    CheckLoggable(text);
    CheckLoggable(req.method);
    CheckLoggable(req.path);
    return 0;
}
