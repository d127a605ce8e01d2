#include "apps/junqi/ScenarioScript.h"

#include <cmath>
#include <exception>

namespace scenario {

namespace {
// stoll and stod skip leading white space and take a sign; a word of the
// script must be the number and nothing else.
bool Plain(const std::string& s) {
    return !s.empty() && s.find_first_of(" \t\r\n\v\f") == std::string::npos;
}
}  // namespace

Script ParseScenario(std::istream& in) {
    Script script;
    std::string text;
    // Counts blank and comment lines too, so the numbers match those in an editor.
    for (int n = 1; std::getline(in, text); ++n) {
        // Must come before the comment search, which would drop the line for its '#'. That same
        // search empties it afterwards, so it never becomes a command.
        if (text.rfind("#! pref:", 0) == 0) {
            auto kv = KeyAndText(Trim(text.substr(8)));
            // Happens only when no key follows; a key alone seeds an empty text.
            if (!kv) {
                script.badLine = n;
                script.badText = text;
                return script;
            }
            script.prefSeeds.emplace_back((*kv)[0], (*kv)[1]);
        }
        // A comment starts at a '#' that begins a word, so texts like "第#1" survive.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
                text.resize(i);
                break;
            }
        }
        text = Trim(text);
        if (text.empty()) continue;
        // Only a space ends the command; a tab would stay part of its name.
        size_t sp = text.find(' ');
        script.lines.push_back(
            Line{n, text.substr(0, sp), sp == std::string::npos ? "" : Trim(text.substr(sp + 1))});
    }
    return script;
}

std::string Trim(const std::string& s) {
    // Dropping '\r' lets files with Windows line ends read the same.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::optional<std::vector<std::string>> Words(const std::string& rest, size_t count,
                                              bool lastTakesRest) {
    std::vector<std::string> out;
    size_t at = 0;
    while (out.size() < count) {
        size_t b = rest.find_first_not_of(' ', at);
        if (b == std::string::npos) break;
        if (out.size() + 1 == count && lastTakesRest) {
            out.push_back(Trim(rest.substr(b)));
            at = rest.size();
            break;
        }
        size_t e = rest.find(' ', b);
        if (e == std::string::npos) e = rest.size();
        out.push_back(rest.substr(b, e - b));
        at = e;
    }
    if (out.size() != count) return std::nullopt;
    // For "a b c" and two words, lastTakesRest gives "a" and "b c"; without it the leftover "c"
    // makes the call fail.
    if (!lastTakesRest && rest.find_first_not_of(' ', at) != std::string::npos) return std::nullopt;
    return out;
}

std::optional<std::vector<std::string>> KeyAndText(const std::string& rest) {
    if (auto a = Words(rest, 2, true)) return a;
    if (auto k = Words(rest, 1, false)) return std::vector<std::string>{(*k)[0], ""};
    return std::nullopt;
}

// Decimal digits with an optional minus; a number a command takes, never a
// hexadecimal one or one with a plus.
bool Decimal(const std::string& s) {
    const size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
    return s.size() > digits && s.find_first_not_of("0123456789", digits) == std::string::npos;
}

std::optional<long long> Integer(const std::string& s) {
    if (!Plain(s) || !Decimal(s)) return std::nullopt;
    size_t used = 0;
    try {
        long long v = std::stoll(s, &used, 10);
        if (used != s.size()) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<double> Number(const std::string& s) {
    // Decimal, with an optional fraction and exponent: no hexadecimal, no
    // "inf" or "nan", no plus.
    if (!Plain(s) || s.find_first_not_of("0123456789.-eE") != std::string::npos ||
        s.find_first_of("0123456789") == std::string::npos)
        return std::nullopt;
    size_t used = 0;
    try {
        double v = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace scenario
