// Hard edges from subsample coverage, on small hand-made coverage maps.
#include "tools/leaves/HardEdge.h"

#include <gtest/gtest.h>

using namespace LeafArt;

namespace {

// A coverage map from rows of digits: each digit is the covered subsamples / 2 (so '8' is 16).
TCoverage Fixture(const std::vector<std::string>& rows, TRgb colour = { 0.8, 0.4, 0.1 })
{
    TCoverage c;
    c.Width = int(rows[0].size());
    c.Height = int(rows.size());
    for (const auto& row : rows)
        for (char ch : row) {
            int n = (ch - '0') * 2;
            c.Count.push_back(uint8_t(n));
            c.Sum.push_back(colour * n);
        }
    return c;
}

TEST(HardEdgeTest, HalfTheSubsamplesMakeALeafPixel)
{
    // Centre column: 7 of 16 covered is not leaf; 8 of 16 is.
    TCoverage c = Fixture({ "88888", "88888", "88888" });
    c.Count[7] = 7;
    TFramePixels f = HardenEdges(c);
    EXPECT_EQ(f.Leaf[7], 1) << "a one-pixel hole is filled again";
    c = Fixture({ "88888", "88888", "88888" });
    c.Count[2] = 7; // top edge, not a hole
    c.Count[12] = 8;
    f = HardenEdges(c);
    EXPECT_EQ(f.Leaf[2], 0);
    EXPECT_EQ(f.Leaf[12], 1);
}

TEST(HardEdgeTest, ColourIsTheMeanOfCoveredSubsamplesOnly)
{
    TCoverage c = Fixture({ "888", "888", "888" });
    // The middle pixel: 10 covered subsamples summing to 10 x (0.5, 0.5, 0.5).
    c.Count[4] = 10;
    c.Sum[4] = TRgb { 5, 5, 5 };
    TFramePixels f = HardenEdges(c);
    ASSERT_EQ(f.Leaf[4], 1);
    EXPECT_NEAR(f.Colour[4].R, 0.5, 1e-9);
    EXPECT_NEAR(f.Colour[4].B, 0.5, 1e-9);
}

TEST(HardEdgeTest, LonePixelsGoAndHolesFill)
{
    TCoverage c = Fixture({
        "8000000",
        "0008880",
        "0008080",
        "0008880",
    });
    TFramePixels f = HardenEdges(c);
    EXPECT_EQ(f.Leaf[0], 0) << "lone pixel kept";
    EXPECT_EQ(f.Leaf[2 * 7 + 4], 1) << "pinhole not filled";
    EXPECT_EQ(f.Leaf[1 * 7 + 3], 1);
}

TEST(HardEdgeTest, RimIsDarkerThanInside)
{
    TCoverage c = Fixture({ "88888", "88888", "88888", "88888", "88888" });
    TFramePixels f = HardenEdges(c);
    double inside = f.Colour[2 * 5 + 2].R, rim = f.Colour[0 * 5 + 2].R, corner = f.Colour[0].R;
    EXPECT_NEAR(inside, 0.8, 1e-9);
    EXPECT_LT(rim, inside - 0.1);
    EXPECT_LT(corner, rim) << "a corner touches the key on two sides";
}

} // namespace
