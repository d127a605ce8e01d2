/*
 * Carries out the scenario player's reads and writes on the live game and hands back plain values.
 * A board point has two sources: the scene's markers tell where it is, the ChessBoard what stands
 * on it. Values written during play go to the preferences and are then reloaded into the profile,
 * while seeds are only stored, since the profile is yet to be read. Host calls are followed with a
 * cursor: take the count, let the game run, then ask for the calls since.
 */
#include "apps/junqi/ScenarioHooks.h"

#include <charconv>
#include <cstdint>

#include "battle/ChessBoard.h"
#include "compliance/HttpRequest.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"

namespace ScenarioHooks {
namespace {
// Depth first, starting with the object itself; the first match wins if a name occurs twice.
engine::GameObject* FindNamed(engine::GameObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (auto& c : o.children())
        if (auto* hit = FindNamed(*c, name)) return hit;
    return nullptr;
}
}  // namespace

std::optional<engine::Vector3> BoardPointWorld(int x, int y) {
    const std::string name = "Point_" + std::to_string(x) + "_" + std::to_string(y);
    // Tries the usual place first, then searches the whole active scene, so markers kept under
    // another parent are found too.
    if (auto* o = engine::GameObject::FindGlobalOrNull("/Point/" + name)) return o->WorldPosition();
    for (auto& r : engine::SceneManager::Active().roots())
        if (auto* o = FindNamed(*r, name)) return o->WorldPosition();
    return std::nullopt;
}

std::optional<std::string> BoardCell(int x, int y) {
    ChessBoard* board = ChessBoard::Instance();
    // y picks the row and x the cell in it. Negative values are refused before the casts to
    // size_t, which would make them huge.
    if (!board || y < 0 || y >= static_cast<int>(board->chessRoleList.size())) return std::nullopt;
    const auto& row = board->chessRoleList[static_cast<size_t>(y)];
    if (x < 0 || x >= static_cast<int>(row.size())) return std::nullopt;
    const ChessRole* role = row[static_cast<size_t>(x)].Get();
    // An empty cell on the board, unlike the nullopt for a point outside it.
    if (!role) return std::string();
    return std::string(ToString(role->id)) + " " + ToString(role->side);
}
// The running game sees the value as if it had stored it itself.
void SetPrefInt(const std::string& key, int value) {
    engine::Preferences::SetInt(key, value);
    PlayerDataManager::Instance().ReloadKey(key);
}
void SetPrefText(const std::string& key, const std::string& value) {
    engine::Preferences::SetString(key, value);
    PlayerDataManager::Instance().ReloadKey(key);
}
void SeedPref(const std::string& key, const std::string& value) {
    long long n = 0;
    // The whole text must be an integer that fits an int: "12a", "+5" and "3000000000" are stored
    // as text, while "007" becomes 7.
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc() && end == value.data() + value.size() && n >= INT32_MIN && n <= INT32_MAX)
        engine::Preferences::SetInt(key, static_cast<int>(n));
    else
        engine::Preferences::SetString(key, value);
}

std::optional<std::string> PrefText(const std::string& key) {
    auto slot = engine::Preferences::SlotOf(key);
    if (!slot) return std::nullopt;
    switch (*slot) {
        case engine::PrefSlot::Int:
            return std::to_string(engine::Preferences::GetInt(key, 0));
        case engine::PrefSlot::Float: {
            std::string t = std::to_string(engine::Preferences::GetFloat(key, 0));
            // Shortest form: "1.500000" reads as "1.5".
            while (t.size() > 1 && t.back() == '0') t.pop_back();
            if (!t.empty() && t.back() == '.') t.pop_back();
            return t;
        }
        case engine::PrefSlot::String:
            return engine::Preferences::GetString(key, "");
    }
    return std::nullopt;
}

void HostCallBack(const std::string& text) { Game::JavaBridge::Instance().OnCallBack({text}); }

size_t HostCallCount() { return Game::JavaBridge::callHistory.total(); }

std::vector<std::string> HostCallsSince(size_t cursor) {
    std::vector<std::string> out;
    for (const auto& call : Game::JavaBridge::callHistory.Since(cursor))
        out.push_back(call.ToText());
    return out;
}

int WebRequestsInFlight() { return HttpRequest::InFlight(); }

}  // namespace ScenarioHooks
