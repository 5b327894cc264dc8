// Every fast path of BitBlt and StretchBlt against the per-pixel reference: each source format,
// destination format and raster operation, 1:1, mirrored and stretched, with random contents,
// palettes, colours, clip rectangles, canvas origins and rectangles reaching past the bitmaps.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "tests/gdi/RasterReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

const TPixelFormat Formats[] = { TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf32bit };
const DWORD Rops[] = { SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, DSTINVERT, BLACKNESS, WHITENESS };

// Source of random bitmaps, colours and canvas settings, all drawn from one seeded generator. The
// order of calls is therefore part of a test case: an added or moved draw changes whatever is
// drawn after it. The sequence also depends on the standard library, since
// uniform_int_distribution is not specified down to its results.
class TRandomBitmaps {
public:
    explicit TRandomBitmaps(uint32_t seed)
        : FRandom(seed)
    {
    }

    // Both ends are included, and low must not be greater than high.
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

    // Few distinct colours, so that colour-to-monochrome keys and palette matches really occur.
    COLORREF Colour()
    {
        static const COLORREF pool[] = { clBlack, clWhite, clRed, clBlue, RGB(51, 102, 153), RGB(7, 8, 9) };
        // The upper bound is the last index of the pool and has to follow its size.
        return pool[Int(0, 5)];
    }

    TBitmap Bitmap(TPixelFormat format)
    {
        TBitmap b(Int(1, 40), Int(1, 12), format);
        if (format == TPixelFormat::pf8bit && Int(0, 1)) {
            std::vector<COLORREF> palette(size_t(Int(1, 256)));
            for (auto& entry : palette)
                entry = Colour();
            b.SetPalette(palette);
        }
        // The random bytes cover the whole stride, including padding and the unused top byte of
        // 32-bit pixels, so a path that lets either of them affect a colour differs from the
        // reference.
        for (int y = 0; y < b.Height(); ++y) {
            uint8_t* row = b.ScanLine(y);
            for (int i = 0; i < b.Stride(); ++i)
                row[i] = uint8_t(Int(0, 255));
            if (format == TPixelFormat::pf32bit)
                for (int x = 0; x < b.Width(); ++x)
                    if (Int(0, 2) == 0)
                        b.SetPixel(x, y, Colour());
            // About a third of the indices become 0 to 3, which even a short palette is likely to
            // hold; the others stay arbitrary and may lie past its end.
            if (format == TPixelFormat::pf8bit)
                for (int x = 0; x < b.Width(); ++x)
                    row[x] = uint8_t(Int(0, 2) == 0 ? Int(0, 3) : row[x]);
        }
        return b;
    }

    void Setup(TCanvas& canvas)
    {
        canvas.TextColor = Colour();
        canvas.BackColor = Colour();
        // The edges are drawn independently, so a left edge of 10 can meet a right edge of 0 and
        // inverted rectangles are tried as well.
        if (Int(0, 2) == 0)
            canvas.SelectClipRect(TRect { Int(-5, 10), Int(-3, 5), Int(0, 45), Int(0, 14) });
    }

    // A rectangle size: mostly small, sometimes negative (mirrored), sometimes past the bitmap.
    int Size(int limit) { return Int(0, 5) == 0 ? -Int(1, limit) : Int(1, limit); }

private:
    std::mt19937 FRandom;
};

// Besides the colours, the raw bytes must agree for 8-bit and 32-bit pixels. That catches two
// palette indices with the same colour, or a different top byte, which GetPixel alone would not
// show. Padding at the end of rows is not compared.
bool SamePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)
                || (a.PixelFormat() != TPixelFormat::pf1bit
                    && std::memcmp(a.ScanLine(y) + x * (a.PixelFormat() == TPixelFormat::pf32bit ? 4 : 1),
                           b.ScanLine(y) + x * (a.PixelFormat() == TPixelFormat::pf32bit ? 4 : 1),
                           a.PixelFormat() == TPixelFormat::pf32bit ? 4 : 1)
                        != 0))
                return false;
    return true;
}

// What a call reports besides its pixels. If no change is announced, Changed keeps its initial
// value on both sides and still compares equal.
struct TOutcome {
    bool Result = false;
    int Calls = 0;
    TRect Changed;
};

enum class TShape { Unit, Mirrored, Stretched };

} // namespace

TEST(BlitRandom, FastPathsMatchReferenceBitForBit)
{
    int compared = 0;
    for (TPixelFormat sourceFormat : Formats)
        for (TPixelFormat destFormat : Formats)
            for (DWORD rop : Rops)
                for (TShape shape : { TShape::Unit, TShape::Mirrored, TShape::Stretched })
                    for (int round = 0; round < 25; ++round) {
                        // Each case has a seed of its own, so it does not depend on the draws of
                        // earlier ones. The case number in a failure message gives it back: case 2
                        // uses 2 * 7919 + 17 = 15855.
                        TRandomBitmaps random(uint32_t(compared * 7919 + 17));
                        const TBitmap source = random.Bitmap(sourceFormat);
                        const TBitmap dest = random.Bitmap(destFormat);

                        TBitmap fastSource = source;
                        TBitmap fastDest = dest;
                        TBitmap refSource = source;
                        TBitmap refDest = dest;
                        const TPoint origin { random.Int(-3, 3), random.Int(-3, 3) };
                        const TRect bounds { random.Int(-2, 4), random.Int(-2, 3), random.Int(20, 44),
                            random.Int(5, 14) };
                        TCanvas fastCanvas(&fastDest, origin, bounds);
                        TCanvas refCanvas(&refDest, origin, bounds);
                        random.Setup(fastCanvas);
                        // The settings are copied, because a second Setup would draw new random
                        // numbers and give the reference other colours and another clip.
                        refCanvas.TextColor = fastCanvas.TextColor;
                        refCanvas.BackColor = fastCanvas.BackColor;
                        refCanvas.SelectClipRect(fastCanvas.ClipBox());
                        // Selecting its own clip box again takes the fast canvas through the same
                        // step as the reference, so both end up with a clip set from one
                        // rectangle.
                        fastCanvas.SelectClipRect(fastCanvas.ClipBox());
                        random.Setup(fastSource.Canvas());
                        // Only the background colour is passed on, as it is the source colour that
                        // becomes 1 in a monochrome destination. The source's text colour and clip
                        // differ between the two sides, so a fast path that used them would be
                        // found out.
                        refSource.Canvas().BackColor = fastSource.Canvas().BackColor;

                        const int x = random.Int(-8, 30);
                        const int y = random.Int(-4, 10);
                        const int sx = random.Int(-8, 30);
                        const int sy = random.Int(-4, 10);
                        int w = random.Int(1, 30);
                        int h = random.Int(1, 10);
                        int sw = w;
                        int sh = h;
                        // Sizes keep their magnitude and only signs change. If neither draw flips
                        // an axis, the source width is negated, so w = 12 and h = 5 give sw = -12
                        // and at least one axis is always mirrored.
                        if (shape == TShape::Mirrored) {
                            w = random.Int(0, 1) ? -w : w;
                            h = random.Int(0, 1) ? -h : h;
                            if (w > 0 && h > 0)
                                sw = -sw;
                        } else if (shape == TShape::Stretched) {
                            w = random.Size(40);
                            h = random.Size(14);
                            sw = random.Size(40);
                            sh = random.Size(14);
                        }

                        TOutcome fast;
                        TOutcome ref;
                        fastCanvas.OnChanged = [&](const TRect& r) {
                            ++fast.Calls;
                            fast.Changed = r;
                        };
                        refCanvas.OnChanged = [&](const TRect& r) {
                            ++ref.Calls;
                            ref.Changed = r;
                        };
                        fast.Result = StretchBlt(&fastCanvas, x, y, w, h, &fastSource.Canvas(), sx, sy, sw, sh, rop);
                        ref.Result
                            = ReferenceStretchBlt(&refCanvas, x, y, w, h, &refSource.Canvas(), sx, sy, sw, sh, rop);

                        const auto where = ::testing::Message()
                            << "case " << compared << " src " << int(sourceFormat) << " dst " << int(destFormat)
                            << " rop " << std::hex << rop << std::dec << " (" << x << "," << y << " " << w << "x" << h
                            << ") from (" << sx << "," << sy << " " << sw << "x" << sh << ")";
                        // The first mismatch ends the test, so the case named in the message is
                        // the earliest one that fails.
                        ASSERT_EQ(fast.Result, ref.Result) << where;
                        ASSERT_TRUE(SamePixels(fastDest, refDest)) << where;
                        ASSERT_EQ(fast.Calls, ref.Calls) << where;
                        ASSERT_LE(fast.Calls, 1) << where;
                        ASSERT_EQ(fast.Changed, ref.Changed) << where;
                        ++compared;
                    }
    // 4725 cases. The literal count has to follow a change to Formats, Rops, the shapes or the
    // rounds, and it would reveal a list that had lost an entry.
    EXPECT_EQ(compared, 3 * 3 * 7 * 3 * 25);
}

// Drawing a bitmap onto itself with overlapping rectangles, in every direction and format.
TEST(BlitRandom, OverlappingBlocksInOneBitmapMatchReference)
{
    // One generator serves all rounds here, so a round can only be repeated by running those
    // before it.
    TRandomBitmaps random(4242);
    for (TPixelFormat format : Formats)
        for (DWORD rop : { SRCCOPY, SRCAND, SRCPAINT })
            for (int round = 0; round < 60; ++round) {
                const TBitmap original = random.Bitmap(format);
                TBitmap fast = original;
                TBitmap ref = original;
                const int x = random.Int(-3, 20);
                const int y = random.Int(-2, 6);
                // The source lies at most 9 columns and 3 rows from the destination, so larger
                // blocks overlap. Copied in the wrong direction, they would read pixels already
                // overwritten.
                const int sx = x + random.Int(-9, 9);
                const int sy = y + random.Int(-3, 3);
                int w = random.Int(1, 30);
                int h = random.Int(1, 10);
                int sw = w;
                int sh = h;
                // Every third round also scales or mirrors the source, where picking a copy
                // direction is not enough to keep unread pixels intact.
                if (round % 3 == 1) {
                    sw = random.Size(30);
                    sh = random.Size(10);
                }
                StretchBlt(&fast.Canvas(), x, y, w, h, &fast.Canvas(), sx, sy, sw, sh, rop);
                ReferenceStretchBlt(&ref.Canvas(), x, y, w, h, &ref.Canvas(), sx, sy, sw, sh, rop);
                ASSERT_TRUE(SamePixels(fast, ref))
                    << int(format) << " rop " << std::hex << rop << std::dec << " round " << round;
            }
}
