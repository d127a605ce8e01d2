#pragma once
// The match under way, kept in the profile under "matchInProgress" at the
// end of every turn (one store, so one transaction): the match object's own
// text and the state of its random stream. A start after a match was left
// unfinished (the window closed, the process killed) finds it and offers to
// go on; a finished or abandoned match leaves nothing.
#include <optional>
#include <string>

struct SavedMatch {
    std::string stream;  // engine::Random::MatchStreamState()
    std::string marks;   // the player's rank marks (RankMarks::ToText)
    std::string match;   // rules::Match::ToText()
};

namespace MatchInProgress {

inline constexpr const char* kKey = "matchInProgress";

bool Keep(const std::string& matchText, const std::string& marks);
// The kept match; nothing when there is none or it cannot be read (logged).
std::optional<SavedMatch> Load();
void Clear();

std::string ToText(const SavedMatch& saved);
std::optional<SavedMatch> FromText(const std::string& text);

}  // namespace MatchInProgress
