/*
 * Checks how TBitmap stores, converts, resizes and copies pixels, and how TPixelBuffer places
 * large blocks. Each test builds its own bitmaps, so the tests share no state and can run in any
 * order. Pixels are written through SetPixel, raw rows or the canvas, then the size, format,
 * palette or owner changes, and the result is read back. Reading through GetPixel tests the colour
 * a caller sees, while reading through ScanLine tests the layout in memory; the large bitmaps use
 * raw rows for both writing and checking.
 */
#include "platform/gdi/Bitmap.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/Canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

TEST(Bitmap, StrideRoundsRowsUpToFourBytes)
{
    struct Case {
        int Width;
        TPixelFormat Format;
        int Stride;
    };
    // A row's bits are rounded up to whole 32-bit words: 33 pixels at 1 bit need two words, so 8
    // bytes, and 10085 bytes at 8 bits become 10088.
    const Case cases[] = {
        { 1, TPixelFormat::pf1bit, 4 },
        { 32, TPixelFormat::pf1bit, 4 },
        { 33, TPixelFormat::pf1bit, 8 },
        { 10085, TPixelFormat::pf8bit, 10088 },
        { 3, TPixelFormat::pf8bit, 4 },
        { 3, TPixelFormat::pf32bit, 12 },
        { 0, TPixelFormat::pf32bit, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapStride(c.Width, c.Format), c.Stride) << c.Width;
        EXPECT_EQ(TBitmap(c.Width, 2, c.Format).Stride(), c.Stride) << c.Width;
    }
}

TEST(Bitmap, GetPixelResolvesPaletteAndIsInvalidOutside)
{
    TBitmap colour(3, 2);
    colour.SetPixel(1, 1, RGB(10, 20, 30));
    EXPECT_EQ(colour.GetPixel(1, 1), RGB(10, 20, 30));
    // RGB() puts red in the low byte, giving 0x001E140A, while a stored pixel has red and blue the
    // other way round.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(colour.ScanLine(1))[1], 0x000A141Eu); // 0x00RRGGBB in memory

    TBitmap indexed(4, 1, TPixelFormat::pf8bit);
    indexed.SetPalette({ clBlack, clRed, clLime });
    indexed.ScanLine(0)[0] = 2;
    indexed.ScanLine(0)[1] = 200; // past the palette
    EXPECT_EQ(indexed.GetPixel(0, 0), clLime);
    EXPECT_EQ(indexed.GetPixel(1, 0), clBlack);

    TBitmap mono(9, 1, TPixelFormat::pf1bit);
    // The high bit of a byte is its leftmost pixel, so this is the first bit of the second byte,
    // and x = 7 is the low bit of the first.
    mono.ScanLine(0)[1] = 0x80; // x = 8
    EXPECT_EQ(mono.GetPixel(8, 0), clWhite);
    EXPECT_EQ(mono.GetPixel(7, 0), clBlack);

    for (const TBitmap* b : { &colour, &indexed, &mono }) {
        EXPECT_EQ(b->GetPixel(-1, 0), CLR_INVALID);
        EXPECT_EQ(b->GetPixel(0, -1), CLR_INVALID);
        EXPECT_EQ(b->GetPixel(b->Width(), 0), CLR_INVALID);
        EXPECT_EQ(b->GetPixel(0, b->Height()), CLR_INVALID);
    }
}

// Resizing keeps the overlapping top-left part and zeroes the rest, in every format; the
// 1-bit case checks that bits past a partial byte do not come back when the bitmap grows again.
TEST(Bitmap, ResizeKeepsTopLeftAndClearsNewPixels)
{
    for (TPixelFormat format : { TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf32bit }) {
        TBitmap b(13, 4, format);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 13; ++x)
                b.SetPixel(x, y, clWhite);
        // At 1 bit, width 5 leaves x = 5 to 7 in the same byte as the pixels that are kept. They
        // were white, so unless they are cleared they show up again after the next call.
        b.SetSize(5, 3);
        b.SetSize(13, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                EXPECT_EQ(b.GetPixel(x, y), x < 5 && y < 3 ? clWhite : clBlack) << int(format) << " " << x << "," << y;
        b.SetWidth(0);
        EXPECT_TRUE(b.Empty());
        EXPECT_EQ(b.Height(), 5);
    }
}

TEST(Bitmap, FormatChangesKeepColours)
{
    TBitmap b(3, 1);
    b.SetPixel(0, 0, clWhite);
    // Each channel is a multiple of 51 (1, 2 and 3 times), so the default palette holds this
    // colour and the conversion loses nothing.
    b.SetPixel(1, 0, RGB(51, 102, 153)); // on the default cube
    b.SetPixel(2, 0, RGB(250, 250, 250));

    TBitmap indexed = b;
    indexed.SetPixelFormat(TPixelFormat::pf8bit);
    EXPECT_EQ(indexed.Palette().size(), 256u);
    EXPECT_EQ(indexed.GetPixel(0, 0), clWhite);
    EXPECT_EQ(indexed.GetPixel(1, 0), RGB(51, 102, 153));

    TBitmap mono = b;
    mono.SetMonochrome(true);
    EXPECT_TRUE(mono.Monochrome());
    EXPECT_EQ(mono.GetPixel(0, 0), clWhite);
    EXPECT_EQ(mono.GetPixel(1, 0), clBlack);
    EXPECT_EQ(mono.GetPixel(2, 0), clBlack); // only white itself becomes 1

    mono.SetMonochrome(false);
    EXPECT_EQ(mono.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(mono.GetPixel(0, 0), clWhite);
    EXPECT_TRUE(mono.Palette().empty());
}

TEST(Bitmap, PaletteLimitsAndAbsurdSizes)
{
    TBitmap indexed(1, 1, TPixelFormat::pf8bit);
    EXPECT_THROW(indexed.SetPalette(std::vector<COLORREF>(257)), EInvalidGraphic);
    TBitmap mono(1, 1, TPixelFormat::pf1bit);
    mono.SetPalette({ clRed });
    ASSERT_EQ(mono.Palette().size(), 2u);
    EXPECT_EQ(mono.GetPixel(0, 0), clRed);

    TBitmap b;
    EXPECT_THROW(b.SetSize(MaxBitmapDimension + 1, 1), EOutOfResources);
    // This would be 3.6 billion pixels. After both failures the bitmap must be as it was before,
    // which here means empty.
    EXPECT_THROW(b.SetSize(60000, 60000), EOutOfResources);
    EXPECT_TRUE(b.Empty());
    b.SetSize(-5, 3);
    EXPECT_EQ(b.Width(), 0);
}

TEST(Bitmap, CopiesAreIndependentAndCanvasFollowsTheBitmap)
{
    TBitmap a(2, 2);
    a.SetPixel(0, 0, clRed);
    TBitmap b = a;
    b.SetPixel(0, 0, clBlue);
    EXPECT_EQ(a.GetPixel(0, 0), clRed);
    // The canvas belongs to its bitmap and must not be copied along with the pixels: a copied
    // target pointer would make drawing on b change a. The same holds after the assignment below.
    EXPECT_EQ(b.Canvas().Target(), &b);
    a = b;
    EXPECT_EQ(a.GetPixel(0, 0), clBlue);
    EXPECT_EQ(a.Canvas().Target(), &a);
}

// Pixel buffers from 1 MiB on live in mappings of their own (PixelBuffer.h): around that
// size and at screen size a new bitmap is all 0, resizing keeps the overlap and clears the
// rest, and a copy holds the same pixels.
TEST(Bitmap, LargeBuffersStartClearAndKeepTheirPixelsAcrossResizes)
{
    struct Case {
        int Width, Height;
    };
    // At 4 bytes a pixel, 511 x 512 is 1,046,528 bytes, just under 1 MiB, and 512 x 512 is exactly
    // 1 MiB, so the first two cases lie on either side of the switch.
    const Case cases[] = { { 511, 512 }, { 512, 512 }, { 1920, 1080 }, { 3840, 2160 } };
    auto pattern = [](int x, int y) { return uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFF; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        TBitmap bitmap(c.Width, c.Height);
        int nonZero = 0;
        for (int y = 0; y < c.Height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bitmap.ScanLine(y));
            for (int x = 0; x < c.Width; ++x) {
                // The old value has to be counted before it is overwritten. Counting also keeps
                // millions of pixels from each needing an expectation of their own.
                nonZero += row[x] != 0;
                row[x] = pattern(x, y);
            }
        }
        EXPECT_EQ(nonZero, 0);
        // A wider row changes the stride, so each row after the first has to move, while three new
        // columns must be cleared and two rows are dropped.
        bitmap.SetSize(c.Width + 3, c.Height - 2);
        const TBitmap copy(bitmap);
        int wrong = 0;
        for (const TBitmap* b : { static_cast<const TBitmap*>(&bitmap), &copy })
            for (int y = 0; y < c.Height - 2; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(b->ScanLine(y));
                for (int x = 0; x < c.Width + 3; ++x)
                    wrong += row[x] != (x < c.Width ? pattern(x, y) : 0);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A resize skips reading pixels nobody could have written yet; every way of writing them must
// still count as written, so that the resize keeps what was drawn.
TEST(Bitmap, EveryWayOfDrawingSurvivesTheNextResize)
{
    struct Case {
        const char* Way;
        std::function<void(TBitmap&)> Draw;
    };
    const Case cases[] = {
        { "SetPixel", [](TBitmap& b) { b.SetPixel(3, 2, clRed); } },
        { "ScanLine", [](TBitmap& b) { reinterpret_cast<uint32_t*>(b.ScanLine(2))[3] = ColorToPixel(clRed); } },
        { "Canvas",
            [](TBitmap& b) {
                b.Canvas().BrushColor = clRed;
                // The right and bottom edges are exclusive, so this fills just the pixel (3, 2),
                // the same one the other ways draw.
                b.Canvas().FillRect({ 3, 2, 4, 3 });
            } },
        { "copied",
            [](TBitmap& b) {
                TBitmap drawn(b.Width(), b.Height());
                drawn.SetPixel(3, 2, clRed);
                b = drawn;
            } },
        { "copy-constructed",
            [](TBitmap& b) {
                TBitmap drawn(b.Width(), b.Height());
                drawn.SetPixel(3, 2, clRed);
                const TBitmap copy(drawn);
                b.Assign(copy);
            } },
    };
    for (const Case& c : cases)
        for (const int width : { 8, 1024 }) { // a heap buffer and a mapping of its own
            SCOPED_TRACE(std::string(c.Way) + " " + std::to_string(width));
            TBitmap bitmap(width, 512);
            c.Draw(bitmap);
            bitmap.SetSize(width * 2, 600);
            EXPECT_EQ(bitmap.GetPixel(3, 2), clRed);
            EXPECT_EQ(bitmap.GetPixel(4, 2), clBlack);
        }
}

TEST(PixelBuffer, LargeBuffersAreAlignedToHugePages)
{
    for (size_t words : { LargePixelBytes / 4, size_t(1920) * 1080, size_t(5) << 20 }) {
        TPixelBuffer buffer(words);
        uint32_t* data = buffer.data();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % (size_t(2) << 20), 0u) << words;
        // Touching the first and last word shows that the whole range can be used, also for sizes
        // such as 1920 x 1080 words, which are no multiple of 2 MiB.
        data[0] = 1;
        data[words - 1] = 2;
        EXPECT_EQ(data[0] + data[words - 1], 3u);
    }
}
