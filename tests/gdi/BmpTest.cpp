/*
 * Checks the BMP reader and writer in both directions: bitmaps written out must read back the
 * same, and files put together with BuildBmp must give known pixels or a known exception. The
 * bytes go through memory streams, and the helpers let the reader's exceptions pass, so a test can
 * expect them straight from a helper call. Checks on raw bytes count from fixed places: 14 bytes
 * of file header and 40 of info header put the colour table at 54. The tests share no state.
 */
#include "platform/gdi/Bmp.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Bitmap.h"
#include "tests/gdi/BmpBuilder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Puts four little-endian bytes together. Each byte is widened to uint32_t before its shift,
// because a set top bit shifted by 24 would not fit a signed int. The caller must make sure that
// at + 3 is still inside the vector.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// Reads without a size argument, from the start of the stream. Tests that need the size, the end
// position or the target after a failure call ReadBmp themselves.
TBitmap Read(const std::vector<uint8_t>& bytes)
{
    TMemoryStream stream(bytes);
    TBitmap bitmap;
    ReadBmp(stream, bitmap);
    return bitmap;
}

std::vector<uint8_t> Write(const TBitmap& bitmap)
{
    TMemoryStream stream;
    WriteBmp(stream, bitmap);
    return stream.Bytes();
}

// The ASSERT macros return from the function they stand in, so this one has to be void. The sizes
// are compared first, which keeps the pixel loop inside both bitmaps. Pixels are compared as
// colours, not indexes, so the two palettes may differ in length.
void ExpectSamePicture(const TBitmap& a, const TBitmap& b)
{
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    ASSERT_EQ(a.PixelFormat(), b.PixelFormat());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

} // namespace

// Written files read back to the same pixels in every format; the 8-bit table is always
// 256 entries, so rows start at 1078; rows are padded to 4 bytes (odd widths) and bottom-up.
TEST(Bmp, RoundTripsEveryFormatAtOddWidths)
{
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (TPixelFormat format : { TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf32bit })
        for (int width : { 1, 7, 13, 33 }) {
            // The widths try different row paddings. In 1-bit form they need 1, 1, 2 and 5 bytes,
            // padded to 4, 4, 4 and 8, so 33 is the one that spills into a second group of four.
            TBitmap b(width, 3, format);
            if (format == TPixelFormat::pf8bit)
                b.SetPalette({ clBlack, clRed, RGB(1, 2, 3), clWhite, clBlue });
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x) {
                    // 32-bit pixels take the random value with the top byte cleared. The other
                    // formats pick a colour that is in the palette, because SetPixel with a
                    // foreign colour could not read back exactly.
                    const uint32_t v = random();
                    if (format == TPixelFormat::pf32bit)
                        reinterpret_cast<uint32_t*>(b.ScanLine(y))[x] = v & 0x00FFFFFF;
                    else
                        b.SetPixel(x, y, b.Palette()[v % b.Palette().size()]);
                }
            const auto bytes = Write(b);
            ASSERT_EQ(int64_t(bytes.size()), BmpFileSize(b));
            // Entries in the written colour table, 4 bytes each: rows start at 62 for 1 bit, 1078
            // for 8 bits and 54 for 32 bits, which has no table. The header keeps this offset at
            // byte 10 and the file size at byte 2.
            const int table = format == TPixelFormat::pf1bit ? 2 : format == TPixelFormat::pf8bit ? 256 : 0;
            EXPECT_EQ(U32At(bytes, 10), uint32_t(54 + 4 * table));
            EXPECT_EQ(U32At(bytes, 2), bytes.size());
            const TBitmap back = Read(bytes);
            ExpectSamePicture(back, b);
            if (format == TPixelFormat::pf8bit) {
                ASSERT_EQ(back.Palette().size(), 256u);
                EXPECT_EQ(back.Palette()[1], clRed);
                EXPECT_EQ(back.Palette()[5], clBlack); // padding entries are zero
            }
        }
}

// Pins the layout of a wide strip: each row gets 3 bytes of padding, and 1078 + 10088 × 217 gives
// the 2190174 bytes expected. Marks in two opposite corners show that rows are stored bottom-up
// and that their stride includes the padding.
TEST(Bmp, StripOf10085PixelsHas10088ByteRows)
{
    TBitmap strip(10085, 217, TPixelFormat::pf8bit);
    strip.ScanLine(216)[10084] = 7; // bottom right: first row of the file, last pixel
    strip.ScanLine(0)[0] = 9; // top left: last row of the file
    const auto bytes = Write(strip);
    ASSERT_EQ(bytes.size(), 2190174u);
    EXPECT_EQ(U32At(bytes, 10), 1078u);
    EXPECT_EQ(U32At(bytes, 34), 10088u * 217u); // image size
    EXPECT_EQ(bytes[1078 + 10084], 7);
    EXPECT_EQ(bytes[1078 + 10085], 0); // padding
    EXPECT_EQ(bytes[1078 + 216 * 10088], 9);
    const TBitmap back = Read(bytes);
    EXPECT_EQ(back.Width(), 10085);
    EXPECT_EQ(back.ScanLine(216)[10084], 7);
    EXPECT_EQ(back.ScanLine(0)[0], 9);
}

// A hand-built 1-bit mask of width 10: two bytes of bits and two of padding per row, the
// bottom row first.
TEST(Bmp, OneBitMaskReadsAndWritesTheSameBytes)
{
    TBmpLayout layout;
    layout.Width = 10;
    layout.Height = 2;
    layout.BitCount = 1;
    layout.ColorsUsed = 2;
    layout.Palette = { 0x000000, 0xFFFFFF };
    // The leftmost pixel is the highest bit of a byte. 0xFF, 0xC0 sets 8 + 2 = 10 pixels; 0x80 is
    // x 0, and 0x40 in the second byte is x 8 + 1 = 9.
    layout.Rows = { 0xFF, 0xC0, 0x00, 0x00, /* bottom: all white */ 0x80, 0x40, 0x00, 0x00 /* top: x 0 and 9 */ };
    const auto file = BuildBmp(layout);
    const TBitmap mask = Read(file);
    ASSERT_TRUE(mask.Monochrome());
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(mask.GetPixel(x, 0), x == 0 || x == 9 ? clWhite : clBlack) << x;
        EXPECT_EQ(mask.GetPixel(x, 1), clWhite) << x;
    }
    const auto written = Write(mask);
    ASSERT_EQ(written.size(), file.size());
    // The comparison starts behind the two headers, so their fields may differ between the files
    // while the palette order, bits and padding may not.
    EXPECT_TRUE(std::equal(written.begin() + 54, written.end(), file.begin() + 54)); // table and rows
}

TEST(Bmp, ReadsEveryDepthAndRowOrder)
{
    // 2 × 2 pictures: red, green / blue, white from the top-left.
    const COLORREF expected[2][2] = { { clRed, clLime }, { clBlue, clWhite } };
    std::vector<TBmpLayout> layouts;

    TBmpLayout b24; // bottom-up, 3 bytes a pixel, rows padded from 6 to 8
    b24.Width = 2;
    b24.Height = 2;
    b24.BitCount = 24;
    // Bytes run blue, green, red. The first row is the bottom one, blue then white, and the second
    // is the top one, red then green, each closed by two zero bytes.
    b24.Rows = { 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, /**/ 0, 0, 0xFF, 0, 0xFF, 0, 0, 0 };
    layouts.push_back(b24);

    TBmpLayout top32 = b24; // top-down, fourth byte ignored
    top32.Height = -2;
    top32.BitCount = 32;
    top32.Rows = { 0, 0, 0xFF, 0x55, 0, 0xFF, 0, 0x55, 0xFF, 0, 0, 0x55, 0xFF, 0xFF, 0xFF, 0x55 };
    layouts.push_back(top32);

    // These masks name the same byte positions as the plain 32-bit layout, so the rows can stay as
    // they are.
    TBmpLayout fields = top32; // BI_BITFIELDS with the standard masks
    fields.Compression = 3;
    fields.Masks = { 0x00FF0000, 0x0000FF00, 0x000000FF };
    layouts.push_back(fields);

    TBmpLayout b4; // 4 bits, 3 colours used, a gap before the rows
    b4.Width = 2;
    b4.Height = 2;
    b4.BitCount = 4;
    b4.ColorsUsed = 4;
    b4.Palette = { 0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00 };
    b4.Gap = 6;
    // The high half of a byte is the left pixel: 0x01 is entries 0 and 1, blue and white, at the
    // bottom; 0x23 is entries 2 and 3, red and green, on top.
    b4.Rows = { 0x01, 0, 0, 0, 0x23, 0, 0, 0 };
    layouts.push_back(b4);

    // This header has no field for the number of colours used, so the table must hold all 2^4
    // entries. The unused ones are filled with black.
    TBmpLayout core = b4; // the 12-byte core header: full 16-entry table of 3-byte entries
    core.HeaderSize = 12;
    core.ColorsUsed = 0;
    core.Gap = 0;
    core.Palette.resize(16, 0);
    layouts.push_back(core);

    TBmpLayout b8 = b4;
    b8.BitCount = 8;
    b8.Gap = 0;
    b8.Rows = { 0, 1, 0, 0, 2, 3, 0, 0 };
    layouts.push_back(b8);

    for (size_t i = 0; i < layouts.size(); ++i) {
        const TBitmap b = Read(BuildBmp(layouts[i]));
        ASSERT_EQ(b.Width(), 2) << i;
        ASSERT_EQ(b.Height(), 2) << i;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(b.GetPixel(x, y), expected[y][x]) << "layout " << i << " at " << x << "," << y;
        // 24-bit files widen to 32 bits and 4-bit files to 8.
        EXPECT_EQ(b.PixelFormat(), layouts[i].BitCount >= 24 ? TPixelFormat::pf32bit : TPixelFormat::pf8bit) << i;
    }
}

TEST(Bmp, BadFilesAreNotValidAndShortOnesAreReadErrors)
{
    // Three 8-bit pixels pad to 4 bytes, so two rows take 8. Reading this file without error first
    // means that each case below fails because of its own change.
    TBmpLayout good;
    good.Width = 3;
    good.Height = 2;
    good.BitCount = 8;
    good.ColorsUsed = 2;
    good.Palette = { 0, 0xFFFFFF };
    good.Rows.assign(8, 1);
    ASSERT_NO_THROW(Read(BuildBmp(good)));

    enum class TError { Invalid, Read };
    struct Case {
        const char* Name;
        TBmpLayout Layout;
        TError Error;
    };
    // Applies one change to a copy, so the cases cannot influence each other.
    auto with = [&](auto change) {
        TBmpLayout s = good;
        change(s);
        return s;
    };
    // Header values the reader does not accept give Invalid, including a row offset beyond the
    // file; data that runs out gives Read.
    const Case cases[] = {
        { "magic", with([](TBmpLayout& s) { s.Magic[1] = 'A'; }), TError::Invalid },
        { "header size 56", with([](TBmpLayout& s) { s.HeaderSize = 56; }), TError::Invalid },
        { "header size 108", with([](TBmpLayout& s) { s.HeaderSize = 108; }), TError::Invalid },
        { "16 bits", with([](TBmpLayout& s) { s.BitCount = 16; }), TError::Invalid },
        { "0 bits", with([](TBmpLayout& s) { s.BitCount = 0; }), TError::Invalid },
        { "RLE8", with([](TBmpLayout& s) { s.Compression = 1; }), TError::Invalid },
        { "bitfields on 8 bits", with([](TBmpLayout& s) { s.Compression = 3; }), TError::Invalid },
        { "odd bitfields", with([](TBmpLayout& s) {
             // The rest of the file is made right for 32 bits, with 3 × 2 × 4 = 24 row bytes and
             // no palette. What remains wrong is the masks, which have red and blue swapped.
             s.BitCount = 32;
             s.Compression = 3;
             s.Palette.clear();
             s.ColorsUsed = 0;
             s.Masks = { 0xFF, 0xFF00, 0xFF0000 };
             s.Rows.assign(24, 0);
         }),
            TError::Invalid },
        { "width 0", with([](TBmpLayout& s) { s.Width = 0; }), TError::Invalid },
        { "height 0", with([](TBmpLayout& s) { s.Height = 0; }), TError::Invalid },
        { "negative width", with([](TBmpLayout& s) { s.Width = -3; }), TError::Invalid },
        { "width 40000", with([](TBmpLayout& s) { s.Width = 40000; }), TError::Invalid },
        { "height -40000", with([](TBmpLayout& s) { s.Height = -40000; }), TError::Invalid },
        { "300 colours", with([](TBmpLayout& s) { s.ColorsUsed = 300; }), TError::Invalid },
        { "rows inside the header", with([](TBmpLayout& s) { s.PixelOffset = 20; }), TError::Invalid },
        { "rows past the end", with([](TBmpLayout& s) { s.PixelOffset = 5000; }), TError::Invalid },
        { "rows cut short", with([](TBmpLayout& s) { s.Rows.resize(7); }), TError::Read },
        { "palette cut short", with([](TBmpLayout& s) {
             // The header now promises 256 × 4 = 1024 bytes of table, but the file ends after 8 of
             // them.
             s.ColorsUsed = 256;
             s.Rows.clear();
         }),
            TError::Read },
        // 30000 × 30000 at 32 bits claims 3.6 GB: refused before anything that size is made.
        { "absurd size", with([](TBmpLayout& s) {
             // Unlike the 40000 above, 30000 is an accepted dimension, so this must fail for lack
             // of data and not as an invalid header.
             s.Width = 30000;
             s.Height = 30000;
             s.BitCount = 32;
             s.Palette.clear();
             s.ColorsUsed = 0;
         }),
            TError::Read },
    };
    for (const Case& c : cases) {
        // The target starts with a size and a red pixel of its own, so that a partly finished read
        // would show.
        TBitmap bitmap(4, 4);
        bitmap.SetPixel(0, 0, clRed);
        TMemoryStream stream(BuildBmp(c.Layout));
        try {
            ReadBmp(stream, bitmap);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(c.Error, TError::Invalid) << c.Name;
            EXPECT_STREQ(e.what(), "Bitmap image is not valid");
        } catch (const EReadError& e) {
            EXPECT_EQ(c.Error, TError::Read) << c.Name;
            EXPECT_STREQ(e.what(), "Stream read error");
        }
        // A failed read leaves the bitmap as it was.
        EXPECT_EQ(bitmap.Width(), 4) << c.Name;
        EXPECT_EQ(bitmap.GetPixel(0, 0), clRed) << c.Name;
    }

    // The first three cuts end inside the 14-byte file header, the last two inside the info
    // header; 53 is one byte short of both. A header that is cut off counts as a read error, not
    // as an invalid image.
    for (size_t cut : { size_t(0), size_t(1), size_t(10), size_t(20), size_t(53) }) {
        auto bytes = BuildBmp(good);
        bytes.resize(cut);
        TBitmap bitmap;
        EXPECT_THROW(Read(bytes), EReadError) << cut;
    }
}

// With a size the reader keeps within it and ends there; the stream may hold more.
TEST(Bmp, SizeBoundsTheReadAndSetsTheEndPosition)
{
    // The file takes 54 + 8 + 2 × 4 = 70 bytes.
    TBitmap b(5, 2, TPixelFormat::pf1bit);
    b.SetPixel(4, 1, clWhite);
    auto file = Write(b);
    const auto fileSize = int64_t(file.size());

    TMemoryStream stream;
    // The image starts at stream position 4, so the row offset in its header must be counted from
    // there and not from the start of the stream.
    stream.WriteU32(0xDEADBEEF);
    stream.WriteBuffer(file.data(), file.size());
    stream.WriteBuffer("tail!", 5);
    stream.SetPosition(4);
    TBitmap back;
    ReadBmp(stream, back, fileSize + 3); // three bytes of slack behind the rows
    EXPECT_EQ(stream.Position(), 4 + fileSize + 3);
    EXPECT_EQ(back.GetPixel(4, 1), clWhite);

    stream.SetPosition(4);
    EXPECT_THROW(ReadBmp(stream, back, fileSize - 1), EReadError);
    stream.SetPosition(4);
    // From position 4 the stream holds 70 + 5 = 75 bytes, and this asks for 76.
    EXPECT_THROW(ReadBmp(stream, back, fileSize + 6), EReadError); // more than the stream holds
}

// An empty bitmap gives no bytes at all, not even a header.
TEST(Bmp, EmptyBitmapWritesNothing)
{
    TBitmap empty;
    EXPECT_EQ(BmpFileSize(empty), 0);
    EXPECT_TRUE(Write(empty).empty());
}
