#pragma once
// The small picker a long press on a hidden opponent piece opens
// ("MarkPicker"): the twelve kinds and 清除. Picking marks the piece.
#include <cstdint>
#include <string>

#include "battle/rules/ChessTypes.h"
#include "engine/GameObject.h"

class UiMarkPicker : public engine::Component {
public:
    static constexpr const char* kPath = "MarkPicker";

    void OpenFor(std::uint16_t uid);
    void Pick(ChessID kind);
    void ClearMark();
    // The switch of the marks made by themselves at a clash.
    void ToggleAuto();
    void RefreshAuto();
    void Close();
    bool isOpen() const { return _isOpen; }

    std::string TypeName() const override { return "UiMarkPicker"; }

private:
    std::uint16_t _uid = 0;
    bool _isOpen = false;
};
