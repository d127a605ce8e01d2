#pragma once
// What the scenario player reads and writes in the game, in plain values, so
// the player itself knows no game types.
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace ScenarioHooks {

// World position of the marker of board point (x, y) in the loaded scene.
std::optional<engine::Vector3> BoardPointWorld(int x, int y);
// The grid cell (x, y) of the loaded board: "" when empty, else "KIND SIDE"
// (e.g. "GongBing Self"); nullopt without a board or off the board.
std::optional<std::string> BoardCell(int x, int y);

// Store the value and reload it into the running profile.
void SetPrefInt(const std::string& key, int value);
void SetPrefText(const std::string& key, const std::string& value);
// Stores the value before the profile is read: an integer when the text is
// one, else the text.
void SeedPref(const std::string& key, const std::string& value);
// The stored value as text (integers in decimal); nullopt when not stored.
std::optional<std::string> PrefText(const std::string& key);

// The host calls back with text, as the host application would.
void HostCallBack(const std::string& text);
// Host calls made by the game, each "FUNCTION ARG ARG...".
size_t HostCallCount();
std::vector<std::string> HostCallsSince(size_t cursor);

// Web requests sent by the game whose callback has not come yet.
int WebRequestsInFlight();

}  // namespace ScenarioHooks
