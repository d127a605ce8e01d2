#pragma once
// The arrangement page ("ArrangePage", 调整布阵), opened from the pairing page
// before the match starts: the player's drawn army on its six rows, two taps
// swap two places under the classic placement rules (a refused swap says
// why), three slots keep named arrangements in the profile (保存), and 使用
// lays a kept one on the board and starts the match. Every accepted change
// is laid on the board at once; a page opened and closed untouched changes
// nothing.
#include <optional>
#include <string>

#include "battle/rules/Arrangement.h"
#include "engine/GameObject.h"

class UiArrangePage : public engine::Component {
public:
    static constexpr const char* kPath = "ArrangePage";

    void OpenMe();
    void Close();
    // A tap on the place (x, row) of the layout (row 0 the front row).
    void TapCell(int x, int row);
    void SaveSlot(std::size_t slot);
    void UseSlot(std::size_t slot);

    static std::string FaultText(rules::PlacementFault fault);
    const rules::SideLayout& layout() const { return _layout; }

    std::string TypeName() const override { return "UiArrangePage"; }

private:
    void Refresh();
    void Say(const std::string& text);
    bool Apply(const rules::SideLayout& layout);

    rules::SideLayout _layout{};
    std::optional<ChessPos> _selected;
    bool _isOpen = false;
};
