#pragma once
// Frame timing as the game reads it. The frame loop sets these; headless runs
// step with a fixed dt, so time is exactly the sum of the steps.
namespace engine {

class Time {
public:
    static float deltaTime() { return deltaTime_; }
    // Game time since start, in seconds.
    static double time() { return time_; }
    static double realtimeSinceStartup() { return realtime_; }
    static long long frameCount() { return frameCount_; }
    static int targetFrameRate;
    // Game time runs this many times as fast as the frame loop's steps (a
    // match played at a quicker pace); the calendar clock and real time do not.
    static float timeScale;

    // Frame loop only.
    static void BeginFrame(float dt, double realDt);
    static void Reset();

private:
    static float deltaTime_;
    static double time_;
    static double realtime_;
    static long long frameCount_;
};

}  // namespace engine
