// The one pseudo-random generator of the process, the form library's linear congruential
// generator: each draw first advances RandSeed := RandSeed * 134775813 + 1 (mod 2^32), then
// Random(n) = (RandSeed * n) >> 32, uniform in 0 .. n-1 for n > 0 (0 for n <= 0). Setting
// RandSeed makes the following draws repeat exactly.
#pragma once

#include <cstdint>

extern uint32_t RandSeed;

// Seeds from the clock: the installed tick source when there is one (so a test's virtual
// clock gives repeatable runs), else the monotonic clock's nanoseconds.
void Randomize();
int Random(int n);
// Uniform in [0, 1).
double Random();
