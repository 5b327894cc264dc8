// The process's millisecond clock: TickCount() is 32-bit milliseconds that wrap after about
// 49.7 days, read from a replaceable source. The default source is the monotonic clock; the
// headless window backend installs its virtual clock so that everything timed in a test
// follows the time the test sets.
#pragma once

#include <cstdint>
#include <functional>

using TTickSource = std::function<uint32_t()>;

uint32_t TickCount();
// Installs source (an empty function restores the monotonic clock); returns the previous one.
TTickSource SetTickSource(TTickSource source);
bool TickSourceInstalled();

// Milliseconds of the monotonic clock, whatever source is installed.
uint64_t MonotonicMilliseconds();
