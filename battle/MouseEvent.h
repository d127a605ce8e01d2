#pragma once
// Names of the pointer events raised by the pointer input detector on the event
// bus. None carries an argument.

struct MouseEvent {
    static constexpr const char* Mouse_Down = "mousedown";
    static constexpr const char* Mouse_Move = "mousemove";
    static constexpr const char* Mouse_Up = "mouseup";
    // Released exactly where it was pressed.
    static constexpr const char* Mouse_Click = "mouseclick";
};
