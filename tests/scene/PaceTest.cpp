/*
 * Checks the rule that adapts the time between leaf launches to how smoothly the leaves move.
 * PaceRatio compares the steps made with the steps due, and AdaptInterval turns that ratio into a
 * shorter, equal or longer interval.
 */
#include "leafsaver/scene/Pace.h"

#include <gtest/gtest.h>

namespace {

struct IntervalCase {
    uint32_t Interval;
    double Ratio;
    uint32_t Expected;
};

class IntervalAdaptation : public testing::TestWithParam<IntervalCase> { };

TEST_P(IntervalAdaptation, Table)
{
    const IntervalCase c = GetParam();
    EXPECT_EQ(AdaptInterval(c.Interval, c.Ratio), c.Expected) << c.Interval << " at " << c.Ratio;
}

// A ratio of 0.9 or more shortens the interval by 5% while it is above 100, and 0.7 or less
// lengthens it by 5% while it is below 5000. The cases from 0.71 to 0.83 leave it alone.
INSTANTIATE_TEST_SUITE_P(Cases, IntervalAdaptation,
    testing::Values(IntervalCase { 1000, 1.0, 950 }, // first tick
        IntervalCase { 101, 0.9, 96 }, IntervalCase { 100, 0.9, 100 }, IntervalCase { 96, 5.0, 96 },
        IntervalCase { 4999, 0.5, 5249 }, IntervalCase { 5000, 0.5, 5000 }, IntervalCase { 5249, 0.0, 5249 },
        IntervalCase { 1000, 0.83, 1000 }, IntervalCase { 1000, 0.71, 1000 }, IntervalCase { 1000, 0.8, 1000 },
        IntervalCase { 1000, 0.7, 1050 },
        // Exact halves go to the even neighbour: 110 × 0.95 = 104.5, 130 × 0.95 = 123.5,
        // 110 × 1.05 = 115.5, 90 × 1.05 = 94.5.
        IntervalCase { 110, 1.0, 104 }, IntervalCase { 130, 1.0, 124 }, IntervalCase { 110, 0.5, 116 },
        IntervalCase { 90, 0.5, 94 }));

// The limits are tested before the change, so the result may overshoot them: 101 still shrinks to
// 96, and 4999 still grows to 5249.
TEST(IntervalAdaptation, StaysWithinBoundsOnceItLeftTheStart)
{
    uint32_t interval = FirstLeafInterval;
    for (int i = 0; i < 200; ++i)
        interval = AdaptInterval(interval, 1.0);
    EXPECT_GE(interval, 96u);
    EXPECT_LE(interval, 100u);
    for (int i = 0; i < 200; ++i)
        interval = AdaptInterval(interval, 0.0);
    EXPECT_GE(interval, 5000u);
    EXPECT_LE(interval, 5249u);
}

TEST(PaceRatio, NoLeafInFlightIsOne)
{
    EXPECT_EQ(PaceRatio(0, 17, 5000, 1000), 1.0);
}

TEST(PaceRatio, StepsAgainstOnePer47MsPerLeaf)
{
    // 470 ms: K = 10; two leaves making one step per 100 ms give 9 steps in all.
    EXPECT_DOUBLE_EQ(PaceRatio(2, 9, 1470, 1000), 9.0 / 20.0);
    // K truncates: 140 ms is K = 2.
    EXPECT_DOUBLE_EQ(PaceRatio(1, 1, 1140, 1000), 0.5);
    // The tick count wraps.
    EXPECT_DOUBLE_EQ(PaceRatio(1, 5, 94 - 1, 0xFFFFFFFFu), 2.5);
}

// 10 ms is less than one 47 ms period, so K truncates to 0 and leaves × K would be a zero divisor;
// the ratio must come out as 1.0.
TEST(PaceRatio, LaunchesWithin47MsNeverDivideByZero)
{
    EXPECT_DOUBLE_EQ(PaceRatio(3, 3, 1010, 1000), 1.0);
}

} // namespace
