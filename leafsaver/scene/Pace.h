// The launch pace of the scene: how well the flying leaves keep up, and the launch interval
// adapted to it.
//
// The pace ratio compares the step events seen since the last launch with one step per 47 ms
// for every leaf in flight. The interval shrinks by 5 % while the ratio is above 0.83 and the
// interval above 100 ms, and grows by 5 % while the ratio is below 0.71 and the interval below
// 5000 ms; products are rounded exactly to the nearest integer, halves to even.
#pragma once

#include <cstdint>

constexpr uint32_t ExpectedStepPeriod = 47;
constexpr uint32_t FirstLeafInterval = 1000;

// 1.0 with no leaf in flight; otherwise moveCount / (K × flying) with K = elapsed div 47,
// where elapsed is the wrapping difference of the two tick counts. A K of 0 (two launches
// within 47 ms) counts as 1, so the divisor is never 0.
double PaceRatio(int32_t flying, int32_t moveCount, uint32_t nowTick, uint32_t lastLeafTick);

uint32_t AdaptInterval(uint32_t interval, double ratio);
