#pragma once
// The frame loop shared by every backend. One Step is one frame:
//   input (pointer state, tap routing) -> Start/Update of active components ->
//   routines -> animators -> destruction -> scene loads -> drawing.
// An exception thrown by one handler, Update or routine step is caught there,
// its message is logged, and the frame goes on.
#include <string>

namespace engine {

// Draws the loaded scenes; provided by the SDL backend (window or offscreen).
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void Render() = 0;
    // Writes the last drawn frame to a PNG file; false (and a log line) on failure.
    virtual bool SaveScreenshot(const std::string& path) = 0;
};

class App {
public:
    static void Step(float dt, double realDt = -1);
    static void SetRenderer(FrameRenderer* renderer);
    static FrameRenderer* renderer();

    static void Quit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();

    // Tears down both scenes and resets time, input and routines (tests).
    static void Reset();
};

// Fixed-step driver for tests and headless runs, with scripted pointer input.
class Headless {
public:
    static constexpr float kDt = 1.0f / 60.0f;
    static void Step(int frames = 1);
    // Steps until at least `seconds` of game time have passed.
    static void StepSeconds(double seconds);
    // Steps until pred() or maxFrames; returns pred().
    template <typename Pred>
    static bool StepUntil(Pred pred, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames && !pred(); ++i) Step();
        return pred();
    }
    // Raw pointer, in window pixels; each takes one frame.
    static void Press(float x, float y);
    static void Move(float x, float y);
    static void Release(float x, float y);
    // A key pressed (by name, e.g. "Escape"), or wheel notches turned over
    // the pointer's place (positive: up); each takes one frame.
    static void Key(const std::string& name);
    static void Wheel(float notches);
    // Press and release at one pixel, one frame each.
    static void TapPixel(float x, float y);
    // At the centre of a screen element.
    static void Tap(const class GameObject& element);
    // At the screen point of a world position, through the main camera.
    static bool TapWorld(struct Vector3 world);
};

}  // namespace engine
