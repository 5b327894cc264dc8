/*
 * Checks how the scene decides whether a point or a landed leaf lies inside the logo, and how a
 * texture is tiled. The mask has a fixed 600 × 400 size and is centred on the screen, so screen
 * points are moved by the centring offset before a mask pixel is read. FindLeafInLogo applies that
 * test to landed leaves, and its result is an index into their list.
 */
#include "leafsaver/scene/LogoMask.h"
#include "leafsaver/scene/LeafBook.h"
#include "leafsaver/scene/TileBitmap.h"
#include "platform/gdi/Bitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 600 × 400 mask as the form stores them: 1 bit, index 0 white, index 1 black (inside).
TBitmap MakeMask()
{
    TBitmap mask(600, 400, TPixelFormat::pf1bit);
    mask.SetPalette({ clWhite, clBlack });
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x)
            mask.SetPixel(x, y, clWhite);
    return mask;
}

// The offsets are half of what the screen has over the mask: for 1024 × 768, (1024 − 600) / 2 =
// 212 and (768 − 400) / 2 = 184.
struct ScreenCase {
    int Width, Height, OffsetX, OffsetY;
};

class InsideLogoScreens : public testing::TestWithParam<ScreenCase> { };

TEST_P(InsideLogoScreens, TestsTheCentredMaskPixel)
{
    const ScreenCase c = GetParam();
    TBitmap mask = MakeMask();
    // With a single black pixel, an offset wrong by even one pixel fails the checks on the point
    // or its neighbours.
    mask.SetPixel(300, 150, clBlack);
    ASSERT_EQ(mask.GetPixel(300, 150), clBlack);
    const int x = 300 + c.OffsetX, y = 150 + c.OffsetY;
    EXPECT_TRUE(InsideLogo(mask, x, y, c.Width, c.Height));
    EXPECT_FALSE(InsideLogo(mask, x + 1, y, c.Width, c.Height));
    EXPECT_FALSE(InsideLogo(mask, x, y - 1, c.Width, c.Height));
}

INSTANTIATE_TEST_SUITE_P(Screens, InsideLogoScreens,
    testing::Values(
        ScreenCase { 1024, 768, 212, 184 }, ScreenCase { 640, 480, 20, 40 }, ScreenCase { 800, 600, 100, 100 }));

TEST(InsideLogo, PointsOffTheMaskAreOutside)
{
    TBitmap mask(600, 400, TPixelFormat::pf1bit);
    mask.SetPalette({ clWhite, clBlack });
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x)
            mask.SetPixel(x, y, clBlack); // all inside
    // The whole mask is black, so a false result below can only come from the bounds. Columns 0 to
    // 599 and rows 0 to 399 count, which puts the last inside point at (811, 583).
    EXPECT_TRUE(InsideLogo(mask, 212, 184, 1024, 768));
    EXPECT_TRUE(InsideLogo(mask, 212 + 599, 184 + 399, 1024, 768));
    EXPECT_FALSE(InsideLogo(mask, 211, 184, 1024, 768));
    EXPECT_FALSE(InsideLogo(mask, 212 + 600, 184, 1024, 768));
    EXPECT_FALSE(InsideLogo(mask, 212, 184 + 400, 1024, 768));
    EXPECT_FALSE(InsideLogo(mask, -100000, 184, 1024, 768));
}

std::unique_ptr<TLeafPos> Leaf(int x, int y, int w, int h, const char* frame)
{
    return std::make_unique<TLeafPos>(x, y, w, h, frame, "WAAI1");
}

TEST(FindLeafInLogo, NewestInsideFirstAndCentresDecide)
{
    TBitmap mask = MakeMask();
    // Inside: mask columns 100 … 199, rows 100 … 199, i.e. screen 312 … 411, 284 … 383.
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x)
            mask.SetPixel(x, y, clBlack);
    TLeafPosList leaves;
    EXPECT_EQ(FindLeafInLogo(leaves, mask, 1024, 768), -1);
    leaves.Add(Leaf(300, 270, 40, 40, "a")); // centre (320, 290): inside
    leaves.Add(Leaf(280, 260, 20, 20, "b")); // corner outside, centre (290, 270) outside
    leaves.Add(Leaf(380, 350, 50, 50, "c")); // corner inside, centre (405, 375) inside
    leaves.Add(Leaf(500, 500, 30, 30, "d")); // outside
    // Leaf d is newer but outside, so the search passes it and finds c at index 2 before the older
    // a. Removing c leaves a at index 0, whose own corner (300, 270) is outside: only its centre
    // makes it count.
    EXPECT_EQ(FindLeafInLogo(leaves, mask, 1024, 768), 2);
    auto taken = leaves.Remove(&leaves.Items(2));
    EXPECT_EQ(taken->FrameName, "c");
    EXPECT_EQ(FindLeafInLogo(leaves, mask, 1024, 768), 0);
    leaves.Remove(&leaves.Items(0));
    EXPECT_EQ(FindLeafInLogo(leaves, mask, 1024, 768), -1);
}

TEST(TileBitmap, RepeatsTheSourceFromTheTopLeftAndClips)
{
    TBitmap source(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            source.SetPixel(x, y, RGB(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
    // Neither side is a multiple of 100, so the last column and the last row of tiles are cut off.
    TBitmap dest(250, 130);
    TileBitmap(dest, source);
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 250; ++x)
            ASSERT_EQ(dest.GetPixel(x, y), source.GetPixel(x % 100, y % 100)) << x << "," << y;
}

} // namespace
