/*
 * Measures how many of the expected steps the flying leaves made, and shortens or lengthens the
 * launch interval by a small percentage accordingly. A ratio between the two thresholds leaves the
 * interval alone, which keeps it from swinging back and forth.
 */
#include "leafsaver/scene/Pace.h"

namespace {

constexpr double SpeedUpThreshold = 0.83;
constexpr double SlowDownThreshold = 0.71;
constexpr uint32_t FastestAdaptable = 100;
constexpr uint32_t SlowestAdaptable = 5000;

// interval × percent / 100 to the nearest integer, halves to even, in exact integer arithmetic.
uint32_t ScalePercent(uint32_t interval, uint32_t percent)
{
    const uint64_t product = uint64_t(interval) * percent;
    uint64_t quotient = product / 100;
    const uint64_t remainder = product % 100;
    // 950 at 95 % is 902.5 and stays at the even 902; 950 at 105 % is 997.5 and goes up to 998.
    if (remainder > 50 || (remainder == 50 && (quotient & 1) != 0))
        ++quotient;
    return uint32_t(quotient);
}

} // namespace

double PaceRatio(int32_t flying, int32_t moveCount, uint32_t nowTick, uint32_t lastLeafTick)
{
    if (flying <= 0)
        return 1.0;
    // Unsigned subtraction stays right when the tick count wraps. With 470 ms elapsed, 4 leaves
    // and 30 moves, this gives 10 periods and a ratio of 30 / 40 = 0.75.
    uint32_t periods = (nowTick - lastLeafTick) / ExpectedStepPeriod;
    if (periods == 0)
        periods = 1;
    return double(moveCount) / (double(periods) * double(flying));
}

uint32_t AdaptInterval(uint32_t interval, double ratio)
{
    // The limits decide whether to change, they do not clamp the result: 101 still shrinks to 96.
    if (ratio > SpeedUpThreshold && interval > FastestAdaptable)
        return ScalePercent(interval, 95);
    if (ratio < SlowDownThreshold && interval < SlowestAdaptable)
        return ScalePercent(interval, 105);
    return interval;
}
