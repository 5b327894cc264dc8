#include "platform/core/StartupTrace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The file is named once per process, on first use: this test is the only one of its program
// that writes a trace.
TEST(StartupTrace, MarksAndSpansGoToTheNamedFileAsTheyHappen)
{
    char path[] = "/tmp/startuptrace.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("LEAFSAVER_STARTUP_TRACE", path, 1);

    const long long before = NowNs();
    StartupMark("main");
    {
        TStartupSpan span("keying");
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    const long long after = NowNs();

    // Written at once: readable while the process goes on.
    std::ifstream in(path);
    std::string kind, name;
    long long ns = 0;
    ASSERT_TRUE(in >> kind >> name >> ns);
    EXPECT_EQ(kind, "mark");
    EXPECT_EQ(name, "main");
    EXPECT_GE(ns, before);
    EXPECT_LE(ns, after);
    ASSERT_TRUE(in >> kind >> name >> ns);
    EXPECT_EQ(kind, "span");
    EXPECT_EQ(name, "keying");
    EXPECT_GE(ns, 3'000'000);
    EXPECT_LE(ns, after - before);
    EXPECT_FALSE(in >> kind);
    unsetenv("LEAFSAVER_STARTUP_TRACE");
    std::remove(path);
}

} // namespace
