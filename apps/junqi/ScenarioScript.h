#pragma once
// The text of a scenario: one command a line, '#' starting a comment at the
// start of a word, and the small readers its commands use for their words
// and numbers. Pure text work, apart from the game, so it can be checked on
// any input.
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scenario {

struct Line {
    int number = 0;
    std::string command;
    std::string rest;  // everything after the command, trimmed
};

// A scenario as read: its command lines (blank and comment-only lines left
// out) and the profile values of its "#! pref: KEY VALUE" lines. A malformed
// pref line stops the reading: badLine is its number, badText the line.
struct Script {
    std::vector<Line> lines;
    std::vector<std::pair<std::string, std::string>> prefSeeds;
    int badLine = 0;
    std::string badText;
};
Script ParseScenario(std::istream& in);

std::string Trim(const std::string& s);
// Splits off `count` words; the last one takes the rest of the line (texts may
// contain spaces). Fewer words than asked is an error.
std::optional<std::vector<std::string>> Words(const std::string& rest, size_t count,
                                              bool lastTakesRest);
// KEY TEXT where TEXT may be empty.
std::optional<std::vector<std::string>> KeyAndText(const std::string& rest);
// A whole word as a decimal integer or a finite number; nothing else.
std::optional<long long> Integer(const std::string& s);
std::optional<double> Number(const std::string& s);

}  // namespace scenario
