// The wait after wrong passwords grows: three at the base delay, then doubling to the ceiling.
#include "provider/FailureBackoff.h"

#include <gtest/gtest.h>

namespace {

struct TBackoffCase {
    unsigned BaseMs;
    unsigned Failure;
    unsigned ExpectedMs;
};

class Backoff : public ::testing::TestWithParam<TBackoffCase> { };

TEST_P(Backoff, DelayAfterTheNthFailure)
{
    const TBackoffCase& c = GetParam();
    EXPECT_EQ(BackoffDelayMs(c.BaseMs, c.Failure), c.ExpectedMs) << c.BaseMs << " ms, failure " << c.Failure;
}

INSTANTIATE_TEST_SUITE_P(Cases, Backoff,
    ::testing::Values(TBackoffCase { 1500, 1, 1500 }, TBackoffCase { 1500, 3, 1500 }, TBackoffCase { 1500, 4, 3000 },
        TBackoffCase { 1500, 5, 6000 }, TBackoffCase { 1500, 7, 24000 }, TBackoffCase { 1500, 8, 30000 },
        TBackoffCase { 1500, 4000000000u, 30000 }, TBackoffCase { 0, 50, 0 }, TBackoffCase { 40000, 9, 40000 },
        TBackoffCase { 2000, 6, 16000 }));

} // namespace
