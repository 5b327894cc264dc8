// The process's random generator: the linear congruential sequence, repeatability from a
// set seed, the range of Random(n), and seeding from an installed clock.
#include "platform/sys/Random.h"
#include "platform/sys/TickCount.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Drives the generator through the global RandSeed, which a draw advances before scaling it to the
// requested range, so a test that sets the seed fixes the draws after it. The last test seeds from
// a tick source of its own and hands the earlier source back before it looks at the real clock.
TEST(Random, FollowsTheLinearCongruentialSequence)
{
    RandSeed = 0;
    EXPECT_EQ(Random(100), 0); // seed 1: 100 / 2^32
    EXPECT_EQ(RandSeed, 1u);
    EXPECT_EQ(Random(1000), 31); // seed 134775814: 134775814000 / 2^32 = 31.38
    EXPECT_EQ(RandSeed, 134775814u);
    // The sequence is seed * 134775813 + 1 modulo 2^32. From the largest seed the product
    // overflows and leaves 4160191484, so the arithmetic has to stay unsigned.
    RandSeed = 0xFFFFFFFFu;
    EXPECT_EQ(Random(10), 9); // seed 0xF7F77BFC (wrapped): 0.968 * 10
    EXPECT_EQ(RandSeed, 0xF7F77BFCu);
}

TEST(Random, SameSeedSameDraws)
{
    RandSeed = 20241;
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i)
        first.push_back(Random(1 + i));
    RandSeed = 20241;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Random(1 + i), first[static_cast<size_t>(i)]) << i;
}

TEST(Random, StaysInRangeAndSpreadsEvenly)
{
    RandSeed = 7;
    int counts[10] = {};
    for (int i = 0; i < 100000; ++i) {
        const int r = Random(10);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 10);
        ++counts[r];
    }
    // 100000 draws over ten values make 10000 each on average; the bounds allow 5% either way.
    for (int c : counts) {
        EXPECT_GT(c, 9500);
        EXPECT_LT(c, 10500);
    }
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(Random(1), 0);
        const int big = Random(INT_MAX);
        EXPECT_GE(big, 0);
        EXPECT_LT(big, INT_MAX);
        const double real = Random();
        EXPECT_GE(real, 0.0);
        EXPECT_LT(real, 1.0);
    }
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
}

TEST(Random, RandomizeSeedsFromTheInstalledClock)
{
    const TTickSource previous = SetTickSource([] { return 123456u; });
    EXPECT_EQ(TickCount(), 123456u);
    Randomize();
    EXPECT_EQ(RandSeed, 123456u);
    // Without this, later callers would keep getting the frozen 123456.
    SetTickSource(previous);
    EXPECT_FALSE(TickSourceInstalled());
    const uint32_t a = TickCount();
    const uint32_t b = TickCount();
    EXPECT_LE(a, b);
    EXPECT_NEAR(static_cast<double>(a), static_cast<double>(static_cast<uint32_t>(MonotonicMilliseconds())), 1000.0);
}

} // namespace
