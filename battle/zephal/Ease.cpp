#include "battle/zephal/Ease.h"

#include <cmath>

namespace Zephal {

namespace {
// Pi as the kit writes it (the float nearest to pi).
constexpr float kPi = 3.1415927f;
}  // namespace

float Ease::linearNone(float t, float b, float c, float d) { return c * t / d + b; }

float Ease::sineInOut(float t, float b, float c, float d) {
    return -c / 2.0f * (std::cos(kPi * t / d) - 1.0f) + b;
}

float Ease::sineOut(float t, float b, float c, float d) {
    return c * std::sin(t / d * HALF_PI) + b;
}

}  // namespace Zephal
