// StartupTrace: timestamps of a program's way to its first picture, for the start benchmark.
//
// Off unless the environment variable LEAFSAVER_STARTUP_TRACE names a file; then every mark
// appends "mark NAME NS" and every span "span NAME NS" to it, one line each, written at once.
// A mark's NS is the steady (CLOCK_MONOTONIC) time in nanoseconds, comparable across processes;
// a span's NS is how long it lasted. When off, a mark or span costs one test of a flag.
#pragma once

#include <chrono>

void StartupMark(const char* name);

// Times its own life as the span NAME (several spans of one name add up in the reader).
class TStartupSpan {
public:
    explicit TStartupSpan(const char* name);
    ~TStartupSpan();
    TStartupSpan(const TStartupSpan&) = delete;
    TStartupSpan& operator=(const TStartupSpan&) = delete;

private:
    const char* FName;
    std::chrono::steady_clock::time_point FStart;
    bool FOn;
};
