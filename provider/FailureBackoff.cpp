/*
 * Doubles the base once for each failure past the free ones, up to the ceiling: 1500 ms gives 3000
 * at the fourth failure, 24000 at the seventh and 30000 from the eighth on.
 */
#include "provider/FailureBackoff.h"

#include <algorithm>

unsigned BackoffDelayMs(unsigned baseMs, unsigned failure)
{
    if (baseMs == 0 || failure <= BackoffFreeFailures)
        return baseMs;
    const unsigned ceiling = std::max(baseMs, BackoffCeilingMs);
    unsigned delay = baseMs;
    for (unsigned n = BackoffFreeFailures; n < failure && delay < ceiling; ++n)
        delay = std::min(ceiling, delay * 2);
    return delay;
}
