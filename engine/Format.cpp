/*
 * Replaces numbered placeholders in one pass over the pattern, so braces inside an inserted
 * argument are not expanded again.
 */
#include "engine/Format.h"

namespace engine::detail {

std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = pattern.substr(i + 1, close - i - 1);
                bool numeric = digits.find_first_not_of("0123456789") == std::string_view::npos;
                // The three-digit limit keeps stoul far from overflow. On a rejected placeholder
                // just the '{' is copied and scanning goes on behind it, so "{a{0}" still expands
                // its "{0}".
                if (numeric && digits.size() < 4) {
                    size_t idx = std::stoul(std::string(digits));
                    if (idx < args.size()) {
                        out += args[idx];
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace engine::detail
