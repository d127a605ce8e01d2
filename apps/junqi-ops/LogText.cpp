#include "apps/junqi-ops/LogText.h"

namespace ops {
namespace {

// Length of the well-formed UTF-8 sequence of two or more bytes at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;  // overlong
        if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // U+0080-U+009F are control characters too.
    if (c == 0xC2 && byte(i + 1) < 0xA0) return 0;
    return n;
}

}  // namespace

std::string LogText(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (size_t n = c >= 0x80 ? Utf8Length(text, i) : 0) {
            // U+2028 and U+2029 end a line for some readers.
            if (n == 3 && c == 0xE2 && text[i + 1] == '\x80' &&
                (text[i + 2] == '\xA8' || text[i + 2] == '\xA9'))
                out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            else
                out.append(text.substr(i, n));
            i += n;
        } else {
            if (c == '\r')
                out += "\\r";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else
                out += {'\\', 'x', hex[c >> 4], hex[c & 15]};
            ++i;
        }
    }
    return out;
}

}  // namespace ops
