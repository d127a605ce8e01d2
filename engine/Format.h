#pragma once
// Positional text formatting with "{0}", "{1}" ... placeholders, as the game's
// log lines and table texts are written. Unknown indices stay as they are.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace detail {
std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args);

template <typename T>
std::string ToText(const T& v) {
    if constexpr (std::is_convertible_v<T, std::string_view>) {
        return std::string(std::string_view(v));
    } else if constexpr (std::is_same_v<T, bool>) {
        return v ? "True" : "False";
    } else {
        std::ostringstream os;
        os << v;
        return os.str();
    }
}
}  // namespace detail

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return detail::FormatIndexed(pattern, {detail::ToText(args)...});
}

}  // namespace engine
