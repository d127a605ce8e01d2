/*
 * Turns queued pointer, key, wheel and text events into one input state per frame, and maps window
 * pixels to the reference layout and back. Queue() only stores events; BeginFrame() applies them
 * to the shared state that the getters read, so they stay unseen until it runs. What does not fit
 * into a frame waits in order for the next call.
 */
#include "engine/Input.h"

#include <algorithm>
#include <deque>

namespace engine {
namespace {
struct InputState {
    std::deque<Input::Event> queue;
    bool down = false, held = false, up = false;
    Vector2 pos{};
    std::string text;
    std::vector<std::string> keys;
    float wheel = 0;
};
InputState& S() {
    static InputState s;
    return s;
}
}  // namespace

int Screen::width = 720;
int Screen::height = 1280;

// The smaller ratio lets the whole layout fit: a 1080 x 1280 window gives min(1.5, 1) = 1, and
// Offset() then leaves 180 pixels on each side.
float Screen::Scale() { return std::min(width / kRefWidth, height / kRefHeight); }
Vector2 Screen::Offset() {
    float s = Scale();
    return {(width - kRefWidth * s) / 2, (height - kRefHeight * s) / 2};
}
Vector2 Screen::ReferenceToPixel(Vector2 ref) { return ref * Scale() + Offset(); }
Vector2 Screen::PixelToReference(Vector2 px) {
    float s = Scale();
    Vector2 o = Offset();
    return {(px.x - o.x) / s, (px.y - o.y) / s};
}

bool Input::GetMouseButtonDown(int b) { return b == 0 && S().down; }
bool Input::GetMouseButton(int b) { return b == 0 && S().held; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().up; }
Vector2 Input::mousePosition() { return S().pos; }
const std::string& Input::textThisFrame() { return S().text; }
bool Input::GetKeyDown(const std::string& name) {
    const auto& keys = S().keys;
    return std::find(keys.begin(), keys.end(), name) != keys.end();
}
float Input::mouseWheel() { return S().wheel; }

void Input::Queue(Event e) { S().queue.push_back(std::move(e)); }

void Input::BeginFrame() {
    InputState& s = S();
    // Only the one-frame values are cleared; held and pos carry over until an event changes them.
    s.down = s.up = false;
    s.text.clear();
    s.keys.clear();
    s.wheel = 0;
    bool pressSeen = false, releaseSeen = false;
    // A press and a release never share a frame: of Move, Press, Release, the first call applies
    // two and stops, the next applies Release.
    while (!s.queue.empty()) {
        Event& e = s.queue.front();
        if (e.type == EventType::Press) {
            if (pressSeen || releaseSeen) break;
            pressSeen = true;
            s.down = true;
            s.held = true;
            s.pos = e.pos;
        } else if (e.type == EventType::Release) {
            if (releaseSeen || pressSeen) break;
            releaseSeen = true;
            s.up = true;
            s.held = false;
            s.pos = e.pos;
        } else if (e.type == EventType::Move) {
            if (pressSeen || releaseSeen) break;
            s.pos = e.pos;
        } else if (e.type == EventType::Key) {
            s.keys.push_back(e.text);
        } else if (e.type == EventType::Wheel) {
            s.wheel += e.pos.y;
        } else {
            s.text += e.text;
        }
        s.queue.pop_front();
    }
}

void Input::Reset() { S() = InputState{}; }

}  // namespace engine
