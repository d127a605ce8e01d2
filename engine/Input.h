#pragma once
// Pointer and key input as the game reads it, one state per frame, fed by a
// backend. Positions are window pixels, y down.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Input {
public:
    // Primary button (0) only; other buttons read as idle.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    // A key pressed this frame, by its name ("Escape", "F11", "Return", ...).
    static bool GetKeyDown(const std::string& name);
    // Wheel notches turned this frame: positive away from the player (up).
    static float mouseWheel();

    // --- backends
    enum class EventType { Press, Move, Release, Text, Key, Wheel };
    struct Event {
        EventType type;
        Vector2 pos;       // for Wheel: pos.y is the notches turned
        std::string text;  // for Text; the key name for Key
    };
    static void Queue(Event e);
    // Applies the queued events to this frame's state. At most one press and
    // one release are applied per frame; the rest wait for the next frames so
    // that scripted taps behave like real ones.
    static void BeginFrame();
    // Text typed this frame (system input method), for the focused input field.
    static const std::string& textThisFrame();
    static void Reset();
};

// Window size in pixels and the mapping of the 720 x 1280 reference layout
// onto it (scaled to fit, centred, letterboxed).
class Screen {
public:
    static constexpr float kRefWidth = 720, kRefHeight = 1280;
    static int width, height;
    static float Scale();
    static Vector2 Offset();
    static Vector2 ReferenceToPixel(Vector2 ref);
    static Vector2 PixelToReference(Vector2 px);
};

}  // namespace engine
