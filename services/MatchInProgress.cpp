/*
 * Packs an unfinished match into one text and reads it back. Keep takes the random stream's state
 * at the moment of the call, so it must run before further draws from that stream. Load hands back
 * a match only if FromText accepts the whole layout.
 */
#include "services/MatchInProgress.h"

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "services/PlayerDataManager.h"

namespace MatchInProgress {

namespace {
constexpr const char* kHeader = "junqi-resume 1";
}  // namespace

std::string ToText(const SavedMatch& saved) {
    std::string text;
    // 32 covers the 23 fixed characters.
    text.reserve(32 + saved.stream.size() + saved.marks.size() + saved.match.size());
    text.append(kHeader).append("\n").append(saved.stream).append("\nmarks ");
    text.append(saved.marks).append("\n").append(saved.match);
    return text;
}

// Only the match may span lines: a newline in the stream or marks would shift the split.
std::optional<SavedMatch> FromText(const std::string& text) {
    const std::size_t first = text.find('\n');
    if (first == std::string::npos || text.substr(0, first) != kHeader) return std::nullopt;
    const std::size_t second = text.find('\n', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const std::size_t third = text.find('\n', second + 1);
    if (third == std::string::npos || text.compare(second + 1, 6, "marks ") != 0)
        return std::nullopt;
    // With second at 20 and marks "ab", third is 29, so the length is 29 - 20 - 7 = 2.
    SavedMatch saved{text.substr(first + 1, second - first - 1),
                     text.substr(second + 7, third - second - 7), text.substr(third + 1)};
    // Empty marks are valid.
    if (saved.stream.empty() || saved.match.empty()) return std::nullopt;
    return saved;
}

bool Keep(const std::string& matchText, const std::string& marks) {
    return PlayerDataManager::Instance().SetValue(
        kKey, ToText({engine::Random::MatchStreamState(), marks, matchText}));
}

std::optional<SavedMatch> Load() {
    if (!engine::Preferences::HasKey(kKey)) return std::nullopt;
    if (auto saved = FromText(engine::Preferences::GetString(kKey, ""))) return saved;
    engine::Log::Warn(std::string("profile: stored \"") + kKey +
                      "\" cannot be read; the unfinished match is dropped");
    return std::nullopt;
}

void Clear() {
    // Unlike Keep, this raises no "UpdatePlayerData".
    if (engine::Preferences::HasKey(kKey)) engine::Preferences::DeleteKey(kKey);
}

}  // namespace MatchInProgress
