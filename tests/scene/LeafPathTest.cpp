#include "LeafSequences.h"

#include "leafsaver/scene/LeafPath.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 1024;
constexpr int H = 768;

// Plays the path as a sprite would: from start at step s, after leaving step k the leaf stands
// at start plus the offsets of steps s … k. Returns the points after each step left.
std::vector<TPoint> Play(const std::vector<TStepMove>& steps, TPoint start, int s, int stepsToPlay)
{
    std::vector<TPoint> points;
    TPoint p = start;
    int k = s;
    for (int i = 0; i < stepsToPlay; ++i) {
        p.X += steps[size_t(k)].DX;
        p.Y += steps[size_t(k)].DY;
        points.push_back(p);
        k = (k + 1) % int(steps.size());
    }
    return points;
}

TEST(InsideMargin, StrictOnEverySide)
{
    struct Case {
        int X, Y;
        bool Inside;
    } cases[] = { { -99, 0, true }, { -100, 0, false }, { W + 99, 0, true }, { W + 100, 0, false }, { 0, -99, true },
        { 0, -100, false }, { 0, H + 99, true }, { 0, H + 100, false }, { 500, 400, true } };
    for (const Case& c : cases)
        EXPECT_EQ(InsideMargin(c.X, c.Y, W, H), c.Inside) << c.X << "," << c.Y;
}

TEST(WalkBackward, EverySequenceEndsExactlyOnTheTargetFromOutsideTheMargin)
{
    const TPoint targets[] = { { 442, 335 }, { 0, 0 }, { 930, 700 }, { -50, 600 }, { 1000, -60 } };
    for (size_t n = 0; n < 5; ++n) {
        const auto& steps = LeafSequenceMoves()[n];
        for (const TPoint& t : targets) {
            const TPathStart start = WalkBackward(steps, t, W, H);
            ASSERT_GE(start.Step, 0);
            ASSERT_LT(start.Step, 16);
            EXPECT_FALSE(InsideMargin(start.Start.X, start.Start.Y, W, H)) << "WAAI" << n + 1;
            // Played from there, the leaf leaves the last step standing on the target, and
            // every point before that lies inside the margin.
            const int toPlay = 16 - start.Step;
            std::vector<TPoint> path;
            for (int len = toPlay; len <= toPlay + 16 * 40; len += 16) {
                path = Play(steps, start.Start, start.Step, len);
                if (path.back() == t)
                    break;
            }
            ASSERT_EQ(path.back(), t) << "WAAI" << n + 1 << " never reaches " << t.X << "," << t.Y;
            for (size_t i = 0; i + 1 < path.size(); ++i)
                EXPECT_TRUE(InsideMargin(path[i].X, path[i].Y, W, H)) << "WAAI" << n + 1 << " point " << i;
        }
    }
}

TEST(WalkBackward, TargetOutsideTheMarginTakesNoStep)
{
    // First grid column, WAAI5: the resting frame is 216 × 211, so T = (0 − 108, Y − 105).
    const TPathStart start = WalkBackward(LeafSequenceMoves()[4], { -108, 90 - 105 }, W, H);
    EXPECT_EQ(start.Step, 0);
    EXPECT_EQ(start.Start, (TPoint { -108, -15 }));
}

TEST(WalkBackward, StandingStillSequenceStopsAfterOnePass)
{
    const std::vector<TStepMove> circle { { 10, 0 }, { 0, 10 }, { -10, 0 }, { 0, -10 } };
    const TPathStart start = WalkBackward(circle, { 500, 400 }, W, H);
    EXPECT_EQ(start.Step, 0);
    EXPECT_EQ(start.Start, (TPoint { 500, 400 }));
    EXPECT_EQ(Play(circle, start.Start, 0, 4).back(), (TPoint { 500, 400 }));
    EXPECT_EQ(WalkBackward({}, { 500, 400 }, W, H).Start, (TPoint { 500, 400 }));
}

TEST(WalkForward, EndsAtTheFirstPointOfThePathOutsideTheMargin)
{
    for (size_t n = 0; n < 5; ++n) {
        const auto& steps = LeafSequenceMoves()[n];
        for (int s : { 0, 1, 7, 15 }) {
            const TPoint p { 450, 300 };
            const TPoint target = WalkForward(steps, p, s, W, H);
            EXPECT_FALSE(InsideMargin(target.X, target.Y, W, H));
            const auto path = Play(steps, p, s, 16 * 40);
            size_t first = 0;
            while (InsideMargin(path[first].X, path[first].Y, W, H))
                ++first;
            EXPECT_EQ(target, path[first]) << "WAAI" << n + 1 << " from step " << s;
        }
    }
}

TEST(WalkForward, StartOutsideTheMarginStillTakesAStep)
{
    // A leaf recorded with its corner outside the margin must still end its flight: well
    // outside, its first step is the target; just outside, its path comes back in and the
    // target is the next point outside.
    const auto& waai5 = LeafSequenceMoves()[4];
    EXPECT_EQ(WalkForward(waai5, { -300, 300 }, 1, W, H), (TPoint { -300 + 20, 300 - 13 }));
    const TPoint target = WalkForward(waai5, { -108, 300 }, 1, W, H);
    EXPECT_FALSE(InsideMargin(target.X, target.Y, W, H));
    const auto path = Play(waai5, { -108, 300 }, 1, 16 * 10);
    size_t first = 0;
    while (InsideMargin(path[first].X, path[first].Y, W, H))
        ++first;
    EXPECT_GT(first, 0u);
    EXPECT_EQ(target, path[first]);
}

TEST(WalkForward, StandingStillSequenceStopsBackAtTheStart)
{
    const std::vector<TStepMove> circle { { 10, 0 }, { 0, 10 }, { -10, 0 }, { 0, -10 } };
    EXPECT_EQ(WalkForward(circle, { 500, 400 }, 2, W, H), (TPoint { 500, 400 }));
    EXPECT_EQ(WalkForward({}, { 500, 400 }, 0, W, H), (TPoint { 500, 400 }));
}

} // namespace
