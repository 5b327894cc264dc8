// Raster operations pinned on tiny bitmaps: each operation, the monochrome <-> colour rules,
// palettes, stretching by non-integer factors with mirroring, block moves inside one bitmap,
// clipping, and what OnChanged reports.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "tests/gdi/PixelRows.h"

#include <gtest/gtest.h>

namespace {

uint32_t Pixel(const TBitmap& b, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(b.ScanLine(y))[x];
}

} // namespace

TEST(Blit, EachOperationOnColourPixels)
{
    struct Case {
        DWORD Rop;
        uint32_t Expected;
    };
    // destination 0x00C3A50F, source 0x0096F0F0 (as 0x00RRGGBB pixels)
    const Case cases[] = {
        { SRCCOPY, 0x0096F0F0 },
        { SRCAND, 0x0082A000 },
        { SRCPAINT, 0x00D7F5FF },
        { SRCINVERT, 0x005555FF },
        { DSTINVERT, 0x003C5AF0 },
        { BLACKNESS, 0x00000000 },
        { WHITENESS, 0x00FFFFFF },
    };
    for (const Case& c : cases) {
        TBitmap dest(3, 1);
        TBitmap source(3, 1);
        for (int x = 0; x < 3; ++x) {
            reinterpret_cast<uint32_t*>(dest.ScanLine(0))[x] = 0x00C3A50F;
            reinterpret_cast<uint32_t*>(source.ScanLine(0))[x] = 0x0096F0F0;
        }
        const bool needsSource = c.Rop != DSTINVERT && c.Rop != BLACKNESS && c.Rop != WHITENESS;
        EXPECT_TRUE(BitBlt(&dest.Canvas(), 1, 0, 1, 1, needsSource ? &source.Canvas() : nullptr, 0, 0, c.Rop));
        EXPECT_EQ(Pixel(dest, 1, 0), c.Expected) << std::hex << c.Rop;
        EXPECT_EQ(Pixel(dest, 0, 0), 0x00C3A50Fu); // neighbours untouched
        EXPECT_EQ(Pixel(dest, 2, 0), 0x00C3A50Fu);
    }
}

// The transparent draw of a frame: the mask ANDed in (1 keeps, 0 blacks out), then the keyed
// image ORed in.
TEST(Blit, MaskThenKeyedImageDrawsTransparently)
{
    TBitmap scene = Picture({ "ggggg", "ggggg", "ggggg" });
    const TBitmap mask = Picture({ "#...#", "##.##", "#####" }, TPixelFormat::pf1bit);
    const TBitmap image = Picture({ "krrrk", "kkbkk", "kkkkk" });
    TBitmap maskCopy = mask;
    TBitmap imageCopy = image;
    BitBlt(&scene.Canvas(), 0, 0, 5, 3, &maskCopy.Canvas(), 0, 0, SRCAND);
    EXPECT_EQ(Rows(scene), (TRows { "gkkkg", "ggkgg", "ggggg" }));
    BitBlt(&scene.Canvas(), 0, 0, 5, 3, &imageCopy.Canvas(), 0, 0, SRCPAINT);
    EXPECT_EQ(Rows(scene), (TRows { "grrrg", "ggbgg", "ggggg" }));
}

TEST(Blit, MonochromeOntoColourUsesTheDestinationTextAndBackColours)
{
    TBitmap mono = Picture({ ".#.#" }, TPixelFormat::pf1bit);
    mono.Canvas().TextColor = clLime; // the source canvas's colours play no part
    mono.Canvas().BackColor = clLime;
    TBitmap colour(4, 1);
    BitBlt(&colour.Canvas(), 0, 0, 4, 1, &mono.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Rows(colour), (TRows { "kwkw" }));
    colour.Canvas().TextColor = clRed;
    colour.Canvas().BackColor = clBlue;
    BitBlt(&colour.Canvas(), 0, 0, 4, 1, &mono.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Rows(colour), (TRows { "rbrb" }));

    TBitmap indexed(4, 1, TPixelFormat::pf8bit);
    indexed.SetPalette({ clBlack, clRed, clBlue, clWhite });
    indexed.Canvas().TextColor = clBlue;
    indexed.Canvas().BackColor = RGB(250, 0, 0); // nearest entry: red
    BitBlt(&indexed.Canvas(), 0, 0, 4, 1, &mono.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Rows(indexed), (TRows { "brbr" }));
}

TEST(Blit, ColourOntoMonochromeKeysOnTheSourceBackColour)
{
    TBitmap colour = Picture({ "wrbwr" });
    TBitmap mono(5, 1, TPixelFormat::pf1bit);
    mono.Canvas().BackColor = clRed; // the destination's colours play no part
    BitBlt(&mono.Canvas(), 0, 0, 5, 1, &colour.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Rows(mono), (TRows { "#..#." }));
    colour.Canvas().BackColor = clRed;
    BitBlt(&mono.Canvas(), 0, 0, 5, 1, &colour.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Rows(mono), (TRows { ".#..#" }));

    TBitmap indexed(3, 1, TPixelFormat::pf8bit);
    indexed.SetPalette({ clBlack, clRed, clRed });
    indexed.ScanLine(0)[0] = 2;
    indexed.ScanLine(0)[2] = 1;
    indexed.Canvas().BackColor = clRed; // both entries holding red count
    TBitmap fromIndexed(3, 1, TPixelFormat::pf1bit);
    BitBlt(&fromIndexed.Canvas(), 0, 0, 3, 1, &indexed.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Rows(fromIndexed), (TRows { "#.#" }));
}

TEST(Blit, PalettisedSourcesAndDestinations)
{
    TBitmap indexed(3, 1, TPixelFormat::pf8bit);
    indexed.SetPalette({ clBlack, clRed, clLime, clBlue });
    indexed.ScanLine(0)[0] = 3;
    indexed.ScanLine(0)[1] = 1;
    indexed.ScanLine(0)[2] = 9; // past the palette: black
    TBitmap colour(3, 1);
    BitBlt(&colour.Canvas(), 0, 0, 3, 1, &indexed.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Rows(colour), (TRows { "brk" }));

    // Colour onto 8 bits: the nearest entry of the destination palette.
    TBitmap target(3, 1, TPixelFormat::pf8bit);
    target.SetPalette({ clBlack, clRed, clLime, clBlue });
    TBitmap near = Picture({ "rgb" });
    near.SetPixel(0, 0, RGB(200, 30, 30));
    BitBlt(&target.Canvas(), 0, 0, 3, 1, &near.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(target.ScanLine(0)[0], 1);
    EXPECT_EQ(target.ScanLine(0)[1], 2);
    EXPECT_EQ(target.ScanLine(0)[2], 3);

    // 8 onto 8 combines indexes: 3 AND 1 = 1, 1 AND 2 = 0; DSTINVERT inverts the index.
    TBitmap other(3, 1, TPixelFormat::pf8bit);
    other.ScanLine(0)[0] = 1;
    other.ScanLine(0)[1] = 2;
    BitBlt(&indexed.Canvas(), 0, 0, 2, 1, &other.Canvas(), 0, 0, SRCAND);
    EXPECT_EQ(indexed.ScanLine(0)[0], 1);
    EXPECT_EQ(indexed.ScanLine(0)[1], 0);
    BitBlt(&indexed.Canvas(), 0, 0, 1, 1, nullptr, 0, 0, DSTINVERT);
    EXPECT_EQ(indexed.ScanLine(0)[0], 254);
}

// Nearest neighbour under each destination pixel's centre: 3 → 5 samples a a b c c, 5 → 2
// samples b d; a destination whose left is beyond its right draws the same area mirrored.
TEST(Blit, StretchAndMirrorByNonIntegerFactors)
{
    TBitmap three = Picture({ "rgb", "ywc" });
    TBitmap five = Picture({ "rgbyc" });
    struct Case {
        const char* Name;
        TRect Dest;
        TBitmap* Source;
        TRect SourceRect;
        TRows Expected;
    };
    const Case cases[] = {
        { "widen 3 to 5", Rect(0, 0, 5, 1), &three, Rect(0, 0, 3, 1), { "rrgbbkk" } },
        { "widen mirrored", Rect(5, 0, 0, 1), &three, Rect(0, 0, 3, 1), { "bbgrrkk" } },
        { "source mirrored", Rect(0, 0, 5, 1), &three, Rect(3, 0, 0, 1), { "bbgrrkk" } },
        { "both mirrored", Rect(5, 0, 0, 1), &three, Rect(3, 0, 0, 1), { "rrgbbkk" } },
        { "narrow 5 to 2", Rect(1, 0, 3, 1), &five, Rect(0, 0, 5, 1), { "kgykkkk" } },
        { "narrow mirrored", Rect(3, 0, 1, 1), &five, Rect(0, 0, 5, 1), { "kygkkkk" } },
        { "2 rows to 3, flipped", Rect(0, 3, 3, 0), &three, Rect(0, 0, 3, 2), { "ywckkkk", "ywckkkk", "rgbkkkk" } },
        { "7 wide from 3", Rect(0, 0, 7, 1), &three, Rect(0, 0, 3, 1), { "rrgggbb" } },
    };
    for (const Case& c : cases) {
        TBitmap dest(7, c.Dest.Top == 3 || c.Dest.Bottom == 3 ? 3 : 1);
        dest.Canvas().CopyRect(c.Dest, c.Source->Canvas(), c.SourceRect);
        EXPECT_EQ(Rows(dest), c.Expected) << c.Name;
    }
}

// The block move of a frame strip: columns right of a removed frame shift left over it.
TEST(Blit, OverlappingBlockMoveInOneBitmap)
{
    TBitmap strip = Picture({ "rrgggbb", "rrgggbb" });
    BitBlt(&strip.Canvas(), 2, 0, 2, 2, &strip.Canvas(), 5, 0, SRCCOPY);
    strip.SetWidth(4);
    EXPECT_EQ(Rows(strip), (TRows { "rrbb", "rrbb" }));

    TBitmap mask = Picture({ "##..#.#..#" }, TPixelFormat::pf1bit);
    BitBlt(&mask.Canvas(), 1, 0, 7, 1, &mask.Canvas(), 3, 0, SRCCOPY);
    EXPECT_EQ(Rows(mask), (TRows { "#.#.#..#.#" }));

    // To the right and downwards the source must be read before it is overwritten, too.
    TBitmap right = Picture({ "rgbyc", "wwwww" });
    BitBlt(&right.Canvas(), 1, 0, 4, 1, &right.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Rows(right), (TRows { "rrgby", "wwwww" }));
    BitBlt(&right.Canvas(), 0, 1, 5, 1, &right.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Rows(right), (TRows { "rrgby", "rrgby" }));
}

TEST(Blit, ClipOriginAndReportedChange)
{
    TBitmap screen(10, 6);
    TBitmap source = Picture({ "rrrr", "rrrr", "rrrr" });
    // A window at (2, 1) whose area ends at (8, 5), clipped further to logical (1, 0)-(3, 2).
    TCanvas window(&screen, { 2, 1 }, Rect(2, 1, 8, 5));
    std::vector<TRect> changes;
    window.OnChanged = [&](const TRect& r) { changes.push_back(r); };
    window.SelectClipRect(Rect(1, 0, 3, 2));
    EXPECT_EQ(window.ClipBox(), Rect(1, 0, 3, 2));
    BitBlt(&window, -1, -1, 4, 3, &source.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(
        Rows(screen), (TRows { "kkkkkkkkkk", "kkkrrkkkkk", "kkkrrkkkkk", "kkkkkkkkkk", "kkkkkkkkkk", "kkkkkkkkkk" }));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], Rect(3, 1, 5, 3));

    // Without a clip the window's bounds limit it; the source's own edge limits it too.
    window.SelectClipRect(std::nullopt);
    EXPECT_EQ(window.ClipBox(), Rect(0, 0, 6, 4));
    changes.clear();
    BitBlt(&window, 3, 2, 6, 6, &source.Canvas(), 1, 1, SRCCOPY);
    EXPECT_EQ(
        Rows(screen), (TRows { "kkkkkkkkkk", "kkkrrkkkkk", "kkkrrkkkkk", "kkkkkrrrkk", "kkkkkrrrkk", "kkkkkkkkkk" }));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], Rect(5, 3, 8, 5));

    // Nothing visible: no change reported, still a success.
    changes.clear();
    EXPECT_TRUE(BitBlt(&window, 20, 20, 3, 3, &source.Canvas(), 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(&window, 0, 0, 3, 3, &source.Canvas(), 10, 0, SRCCOPY));
    EXPECT_TRUE(changes.empty());
}

TEST(Blit, CallsThatCannotDraw)
{
    TBitmap b(2, 2);
    TCanvas noTarget(nullptr);
    EXPECT_FALSE(BitBlt(&noTarget, 0, 0, 1, 1, &b.Canvas(), 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, &b.Canvas(), 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(&b.Canvas(), 0, 0, 1, 1, nullptr, 0, 0, SRCAND));
    EXPECT_FALSE(BitBlt(&b.Canvas(), 0, 0, 1, 1, &b.Canvas(), 0, 0, 0x00BB0226)); // MERGEPAINT: not ours
    EXPECT_EQ(b.GetPixel(0, 0), clBlack);
    EXPECT_TRUE(BitBlt(&b.Canvas(), 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(b.GetPixel(0, 0), clWhite);
}
