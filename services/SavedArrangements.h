#pragma once
// The player's own arrangements (布阵), up to three named slots kept in the
// profile under "savedLayouts": a JSON list of three entries, each null or
// {"name": text, "layout": 30 kind numbers, front row first}. A stored text
// that cannot be read gives three empty slots, with a log line; a slot whose
// layout is not 30 kinds of 0-12 is empty.
#include <array>
#include <optional>
#include <string>

#include "battle/rules/BoardState.h"

struct SavedArrangement {
    std::string name;
    rules::SideLayout layout{};
    friend bool operator==(const SavedArrangement&, const SavedArrangement&) = default;
};

class SavedArrangements {
public:
    static constexpr const char* kKey = "savedLayouts";
    static constexpr std::size_t kSlots = 3;
    // The name a slot's arrangement is saved under.
    static std::string SlotName(std::size_t slot);

    static SavedArrangements Load();
    bool Save() const;

    std::string ToText() const;
    static std::optional<SavedArrangements> FromText(const std::string& text);

    std::array<std::optional<SavedArrangement>, kSlots> slots;
    friend bool operator==(const SavedArrangements&, const SavedArrangements&) = default;
};
