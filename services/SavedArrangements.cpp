/*
 * Turns the three arrangement slots into JSON text and back, and keeps that text in the profile.
 * Load reads the stored text through FromText, which checks each layout with LayoutOf; Save writes
 * what ToText gives. Slots are matched by position, so an empty one is written as null to hold its
 * place.
 */
#include "services/SavedArrangements.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "services/PlayerDataManager.h"

namespace {

using nlohmann::json;

std::optional<rules::SideLayout> LayoutOf(const json& j) {
    if (!j.is_array() || j.size() != rules::kWidth * rules::kHalfRows) return std::nullopt;
    rules::SideLayout layout{};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number_integer()) return std::nullopt;
        const long long k = j[i].get<long long>();
        // Checked while still 64 bits wide: 4294967296 would narrow to 0 and pass as a valid kind.
        if (k < 0 || k > static_cast<long long>(ChessID::ZhaDan)) return std::nullopt;
        // Row by row: index kWidth is the first cell of the second row.
        layout[i / rules::kWidth][i % rules::kWidth] = static_cast<std::int32_t>(k);
    }
    return layout;
}

}  // namespace

std::string SavedArrangements::SlotName(std::size_t slot) {
    static const char* const names[kSlots] = {"布阵一", "布阵二", "布阵三"};
    return slot < kSlots ? names[slot] : "";
}

std::string SavedArrangements::ToText() const {
    json list = json::array();
    for (const auto& slot : slots) {
        if (!slot) {
            list.push_back(nullptr);
            continue;
        }
        json numbers = json::array();
        for (const auto& row : slot->layout)
            for (std::int32_t k : row) numbers.push_back(k);
        list.push_back({{"name", slot->name}, {"layout", numbers}});
    }
    return list.dump();
}

std::optional<SavedArrangements> SavedArrangements::FromText(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which the array test below
    // refuses.
    const json j = json::parse(text, nullptr, false);
    if (!j.is_array() || j.size() != kSlots) return std::nullopt;
    SavedArrangements saved;
    for (std::size_t i = 0; i < kSlots; ++i) {
        const json& entry = j[i];
        if (entry.is_null()) continue;
        // A misshapen entry refuses the whole text, while a bad layout below costs only its own
        // slot.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            !entry.contains("layout"))
            return std::nullopt;
        const auto layout = LayoutOf(entry["layout"]);
        if (!layout) {
            engine::Log::Warn("profile: a stored arrangement is not a layout; its slot is empty");
            continue;
        }
        saved.slots[i] = SavedArrangement{entry["name"].get<std::string>(), *layout};
    }
    return saved;
}

SavedArrangements SavedArrangements::Load() {
    if (!engine::Preferences::HasKey(kKey)) return {};
    if (auto saved = FromText(engine::Preferences::GetString(kKey, ""))) return *saved;
    engine::Log::Warn(std::string("profile: stored \"") + kKey +
                      "\" cannot be read; no arrangement is kept");
    return {};
}

// Replaces the whole list, so changing one slot starts from Load; otherwise the others are
// overwritten too.
bool SavedArrangements::Save() const {
    return PlayerDataManager::Instance().SetValue(kKey, ToText());
}
