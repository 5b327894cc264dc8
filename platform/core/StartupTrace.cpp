/*
 * Appends timing lines to a trace file named by the environment. Marks and spans share one file
 * handle, and each does nothing when there is none.
 */
#include "platform/core/StartupTrace.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Opened on first use; stays open (unbuffered) until the process ends.
std::FILE* TraceFile()
{
    // The initializer runs once, even with several threads, and a null result is kept too, so the
    // environment is not read again.
    static std::FILE* file = [] {
        const char* path = std::getenv("LEAFSAVER_STARTUP_TRACE");
        std::FILE* f = path && *path ? std::fopen(path, "a") : nullptr;
        if (f)
            std::setvbuf(f, nullptr, _IONBF, 0);
        return f;
    }();
    return file;
}

long long Nanoseconds(std::chrono::steady_clock::duration d)
{
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

} // namespace

void StartupMark(const char* name)
{
    if (std::FILE* file = TraceFile())
        std::fprintf(file, "mark %s %lld\n", name, Nanoseconds(std::chrono::steady_clock::now().time_since_epoch()));
}

// Only the pointer is kept, so the name must outlive the span; a string literal does.
TStartupSpan::TStartupSpan(const char* name)
    : FName(name)
    , FOn(TraceFile() != nullptr)
{
    // The clock is read after TraceFile has run, so opening the file does not count towards the
    // first span.
    if (FOn)
        FStart = std::chrono::steady_clock::now();
}

TStartupSpan::~TStartupSpan()
{
    if (FOn)
        std::fprintf(TraceFile(), "span %s %lld\n", FName, Nanoseconds(std::chrono::steady_clock::now() - FStart));
}
