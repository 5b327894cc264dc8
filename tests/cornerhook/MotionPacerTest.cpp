// When the hook looks at the pointer: ticks near the screen's corners come soon enough for the
// starter's shortest countdown, a still pointer ends the watch, a moved one is reported.
#include <gtest/gtest.h>

#include "cornerhook/MotionPacer.h"

namespace {

using namespace std::chrono_literals;
using TSpot = TMotionPacer::TSpot;
constexpr int Width = 1920, Height = 1080;
// The starter's shortest countdown.
constexpr auto ShortestDelay = 50ms;

TMotionPacer PacerOnScreen()
{
    TMotionPacer pacer;
    pacer.SetScreen(Width, Height);
    return pacer;
}

TEST(MotionPacer, TicksComeSoonNearEveryCornerAndSeldomElsewhere)
{
    struct TCase {
        TSpot At;
        bool Near;
    };
    const TCase cases[] = {
        { { 0, 0 }, true },
        { { Width - 1, 0 }, true },
        { { 0, Height - 1 }, true },
        { { Width - 1, Height - 1 }, true },
        { { 127, 127 }, true },
        { { Width - 128, Height - 128 }, true },
        { { 128, 0 }, false },
        { { 0, 128 }, false },
        { { Width - 129, Height - 1 }, false },
        { { Width / 2, 0 }, false }, // the middle of an edge is no corner
        { { Width / 2, Height / 2 }, false },
    };
    const TMotionPacer pacer = PacerOnScreen();
    for (const TCase& c : cases) {
        auto interval = pacer.IntervalAt(c.At);
        if (c.Near)
            EXPECT_LT(interval, ShortestDelay / 2) << c.At.X << "," << c.At.Y;
        else
            EXPECT_EQ(interval, TMotionPacer::FarInterval) << c.At.X << "," << c.At.Y;
    }
    EXPECT_GT(TMotionPacer::FarInterval, TMotionPacer::NearInterval);
}

TEST(MotionPacer, AWatchReportsEveryTickThatFindsThePointerMovedAndEndsWhenItRests)
{
    TMotionPacer pacer = PacerOnScreen();
    const auto start = TMotionPacer::Clock::time_point {} + 1h;
    EXPECT_FALSE(pacer.Watching());
    EXPECT_FALSE(pacer.Tick(start, { 5, 5 })) << "no watch, no tick";

    pacer.Started(start, { 900, 500 });
    ASSERT_TRUE(pacer.Watching());
    EXPECT_EQ(*pacer.NextTick(), start + TMotionPacer::FarInterval);

    // Moved into a corner: reported, and the next look comes soon.
    const auto t1 = *pacer.NextTick();
    EXPECT_TRUE(pacer.Tick(t1, { 1, 1 }));
    EXPECT_EQ(*pacer.NextTick(), t1 + TMotionPacer::NearInterval);

    // Still there: nothing to report, the watch ends.
    EXPECT_FALSE(pacer.Tick(*pacer.NextTick(), { 1, 1 }));
    EXPECT_FALSE(pacer.Watching());
    EXPECT_FALSE(pacer.NextTick().has_value());

    // A new movement starts a new watch from where the pointer is now.
    pacer.Started(t1 + 1s, { 1, 2 });
    EXPECT_EQ(*pacer.NextTick(), t1 + 1s + TMotionPacer::NearInterval);
    EXPECT_FALSE(pacer.Tick(*pacer.NextTick(), { 1, 2 }));
}

TEST(MotionPacer, AResizedScreenMovesTheCorners)
{
    TMotionPacer pacer = PacerOnScreen();
    EXPECT_EQ(pacer.IntervalAt({ 1000, 700 }), TMotionPacer::FarInterval);
    pacer.SetScreen(1024, 768);
    EXPECT_EQ(pacer.IntervalAt({ 1000, 700 }), TMotionPacer::NearInterval);
}

} // namespace
