#pragma once
// The easing functions of the tween kit. Every function maps elapsed time t
// of a duration d onto a value that starts at b and changes by c; at t = 0 it
// gives b and at t = d it gives b + c.

namespace Zephal {

// (t elapsed, b start value, c change, d duration) -> value.
using EaseFunc = float (*)(float t, float b, float c, float d);

class Ease {
public:
    // Float constants as the kit writes them, so eased values match to the bit.
    static constexpr float HALF_PI = 1.5707964f;
    static constexpr float PI2 = 6.2831855f;

    static float linearNone(float t, float b, float c, float d);
    static float sineInOut(float t, float b, float c, float d);
    static float sineOut(float t, float b, float c, float d);
};

}  // namespace Zephal
