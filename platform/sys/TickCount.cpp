/*
 * Reads milliseconds through one shared, replaceable source, falling back to the monotonic clock
 * while that source is empty.
 */
#include "platform/sys/TickCount.h"

#include <ctime>

namespace {
TTickSource& Source()
{
    static TTickSource source;
    return source;
}
} // namespace

uint64_t MonotonicMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint32_t TickCount()
{
    const TTickSource& source = Source();
    // The cast keeps the low 32 bits, so unsigned differences survive the wrap: 4 minus 4294967290
    // is 10.
    return source ? source() : static_cast<uint32_t>(MonotonicMilliseconds());
}

TTickSource SetTickSource(TTickSource source)
{
    TTickSource previous = std::move(Source());
    Source() = std::move(source);
    return previous;
}

bool TickSourceInstalled()
{
    return static_cast<bool>(Source());
}
