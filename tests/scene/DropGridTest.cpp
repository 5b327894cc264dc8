/*
 * Checks the grid of drop points the leaves land on, and the shuffled list built from it. Size and
 * generation order are tested on the plain functions DropGridSize and DropGridPoints.
 * BuildDropGrid draws from the global RandSeed, so its test sets the seed before each build and
 * compares whole lists.
 */
#include "leafsaver/scene/DropGrid.h"
#include "leafsaver/scene/LeafBook.h"
#include "platform/sys/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

struct GridCase {
    int Width, Height, Columns, Rows;
};

class DropGridSizes : public testing::TestWithParam<GridCase> { };

TEST_P(DropGridSizes, CountsAndExtremes)
{
    const GridCase c = GetParam();
    const TGridSize size = DropGridSize(c.Width, c.Height);
    EXPECT_EQ(size.Columns, c.Columns);
    EXPECT_EQ(size.Rows, c.Rows);
    const auto points = DropGridPoints(c.Width, c.Height);
    // Must stop the test on failure, because the column check below indexes the first four points
    // directly.
    ASSERT_EQ(int(points.size()), c.Columns * c.Rows);
    int maxX = 0, maxY = 0, minX = 1 << 30;
    for (const TPoint& p : points) {
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
        minX = std::min(minX, p.X);
    }
    EXPECT_EQ(minX, 0);
    // The right edge is only an upper bound, while the bottom row is exact: 768 high gives 13
    // rows, so the lowest point is 60 × 12 + 30 = 750.
    EXPECT_LE(maxX, 60 * (c.Columns - 1) + 30);
    EXPECT_EQ(maxY, 60 * (c.Rows - 1) + 30);
    // Column 0 always starts (30, 30), (0, 90), (30, 150), (0, 210).
    const TPoint column0[] = { { 30, 30 }, { 0, 90 }, { 30, 150 }, { 0, 210 } };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(points[i], column0[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Screens, DropGridSizes,
    testing::Values(GridCase { 640, 480, 11, 8 }, GridCase { 800, 600, 13, 10 }, GridCase { 1024, 768, 17, 13 },
        GridCase { 1280, 1024, 21, 17 }));

TEST(DropGrid, ShiftRunsOnAcrossColumns)
{
    // 13 rows (odd): column 1 starts unshifted.
    auto points = DropGridPoints(1024, 768);
    // Points run down one column before the next, so with 13 rows index 13 is the top of column 1.
    // Here the 30 pixel shift falls on even indexes: 12 is shifted, 13 stays at x = 60, and 14
    // gets 60 + 30 = 90.
    EXPECT_EQ(points[13], (TPoint { 60, 30 }));
    EXPECT_EQ(points[14], (TPoint { 90, 90 }));
    // 10 rows (even): column 1 starts shifted again.
    points = DropGridPoints(800, 600);
    EXPECT_EQ(points[10], (TPoint { 90, 30 }));
    EXPECT_EQ(points[11], (TPoint { 60, 90 }));
}

TEST(DropGrid, BuildHoldsEveryPointOnceInSeededRandomOrder)
{
    auto build = [](uint32_t seed) {
        RandSeed = seed;
        TPosList list;
        BuildDropGrid(list, 1024, 768);
        std::vector<std::tuple<int, int>> got;
        for (int i = 0; i < list.Count(); ++i)
            got.emplace_back(list.Items(i).X, list.Items(i).Y);
        return got;
    };
    const auto first = build(12345);
    EXPECT_EQ(first, build(12345));
    EXPECT_NE(first, build(54321));

    std::vector<std::tuple<int, int>> expected;
    for (const TPoint& p : DropGridPoints(1024, 768))
        expected.emplace_back(p.X, p.Y);
    EXPECT_NE(first, expected) << "the list should not keep generation order";
    // Sorting both sides removes the order but keeps duplicates, so a lost or doubled point among
    // the 17 × 13 = 221 still shows.
    auto sorted = first;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

} // namespace
