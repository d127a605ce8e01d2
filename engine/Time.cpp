/*
 * Advances game time and real time separately, once per BeginFrame, taking dt as given without
 * applying timeScale; Reset leaves targetFrameRate as it was.
 */
#include "engine/Time.h"

namespace engine {

int Time::targetFrameRate = 60;
float Time::timeScale = 1;
float Time::deltaTime_ = 0;
double Time::time_ = 0;
double Time::realtime_ = 0;
long long Time::frameCount_ = 0;

void Time::BeginFrame(float dt, double realDt) {
    deltaTime_ = dt;
    time_ += dt;
    realtime_ += realDt;
    ++frameCount_;
}

void Time::Reset() {
    deltaTime_ = 0;
    time_ = 0;
    realtime_ = 0;
    frameCount_ = 0;
    timeScale = 1;
}

}  // namespace engine
