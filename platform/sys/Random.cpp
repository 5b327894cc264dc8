/*
 * Drives whole-number and fractional draws from one shared state, RandSeed, which Advance steps
 * once per draw, even when Random(n) then returns 0 for its range.
 */
#include "platform/sys/Random.h"

#include "platform/sys/TickCount.h"

#include <ctime>

uint32_t RandSeed = 0;

namespace {
uint32_t Advance()
{
    RandSeed = RandSeed * 134775813u + 1u;
    return RandSeed;
}
} // namespace

void Randomize()
{
    if (TickSourceInstalled()) {
        RandSeed = TickCount();
        return;
    }
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t nanoseconds = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    RandSeed = static_cast<uint32_t>(nanoseconds ^ (nanoseconds >> 32));
}

int Random(int n)
{
    // From RandSeed 0, the first Random(100) has seed 1 and gives 0; the second has seed 134775814
    // and gives 3.
    const uint64_t seed = Advance();
    if (n <= 0)
        return 0;
    return static_cast<int>((seed * static_cast<uint64_t>(n)) >> 32);
}

double Random()
{
    return static_cast<double>(Advance()) / 4294967296.0;
}
