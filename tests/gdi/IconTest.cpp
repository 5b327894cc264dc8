/*
 * Builds icon files in memory and checks what TIcon::FromIcoBytes decodes from them and how
 * DrawIcon paints the result. FourBitImage or a test fills a TIcoImage, and BuildIco turns a list
 * of those into bytes laid out as header, directory and image data. Tests then compare single
 * pixels, or whole rows of letters through Picture and Rows. The rejection tests patch bytes at
 * fixed offsets, so they depend on the exact layout BuildIco writes.
 */
#include "platform/gdi/Icon.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/Canvas.h"
#include "tests/gdi/BmpBuilder.h"
#include "tests/gdi/PixelRows.h"

#include <gtest/gtest.h>

namespace {

// Size goes into the directory entry and Dib describes the image data; nothing ties the two
// together, so a test has to set both.
struct TIcoImage {
    int Size = 32;
    TBmpLayout Dib; // Height already doubled, rows: picture then mask
};

// An icon file: directory, then each image's DIB (a BMP without its 14-byte file header).
std::vector<uint8_t> BuildIco(const std::vector<TIcoImage>& images)
{
    std::vector<uint8_t> out;
    // The six header bytes are a zero word, the type (1 for an icon) and the image count, which
    // puts the type at byte 2 and the count at byte 4.
    Put(out, 0, 2);
    Put(out, 1, 2);
    Put(out, images.size(), 2);
    std::vector<std::vector<uint8_t>> dibs;
    for (const auto& image : images) {
        const auto bmp = BuildBmp(image.Dib);
        dibs.emplace_back(bmp.begin() + 14, bmp.end());
    }
    // Image data starts right after the header and the 16-byte directory entries: at byte 22 for
    // one image, at 38 for two.
    size_t offset = 6 + 16 * images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(uint8_t(images[i].Size));
        out.push_back(uint8_t(images[i].Size));
        out.push_back(0);
        out.push_back(0);
        Put(out, 1, 2);
        Put(out, images[i].Dib.BitCount, 2);
        // Within its entry the data size sits at byte 8 and the data offset at byte 12. For the
        // first entry these are file bytes 14 and 18.
        Put(out, dibs[i].size(), 4);
        Put(out, offset, 4);
        offset += dibs[i].size();
    }
    for (const auto& dib : dibs)
        out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

// A size × size image at 4 bits: every pixel palette entry `index`, the mask's left half
// transparent.
TIcoImage FourBitImage(int size, int index, COLORREF colour)
{
    TIcoImage image;
    image.Size = size;
    image.Dib.Width = size;
    image.Dib.Height = 2 * size;
    image.Dib.BitCount = 4;
    image.Dib.Palette.assign(16, 0);
    // COLORREF keeps red in its low byte while the palette entry wants it in the third, so red and
    // blue swap: clRed 0x0000FF becomes 0xFF0000.
    image.Dib.Palette[size_t(index)] = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    // DIB rows are padded to 4 bytes. A 16-pixel row takes 8 picture bytes and 4 mask bytes, a
    // 32-pixel row takes 16 and 4.
    const int pictureStride = int((size * 4 + 31) / 32 * 4);
    const int maskStride = int((size + 31) / 32 * 4);
    // One byte holds two pixels, so size / 2 bytes cover the row, and multiplying by 0x11 puts the
    // index in both halves: 2 gives 0x22.
    for (int y = 0; y < size; ++y)
        for (int i = 0; i < pictureStride; ++i)
            image.Dib.Rows.push_back(i < size / 2 ? uint8_t(index * 0x11) : 0);
    // Eight mask pixels fit in a byte, so size / 16 bytes of 0xFF cover half the row: 2 bytes, or
    // 16 pixels, at size 32.
    for (int y = 0; y < size; ++y)
        for (int i = 0; i < maskStride; ++i)
            image.Dib.Rows.push_back(i < size / 16 ? 0xFF : 0x00);
    return image;
}

} // namespace

TEST(Icon, ChoosesThe32PixelImageWithTheMostColours)
{
    TIcoImage small = FourBitImage(16, 1, clRed);
    TIcoImage big = FourBitImage(32, 2, clBlue);
    TIcoImage bigTrue = big; // same picture at 32 bits: B, G, R, 0 per pixel
    bigTrue.Dib.BitCount = 32;
    bigTrue.Dib.Palette.clear();
    bigTrue.Dib.Rows.clear();
    // These bytes are lime, not the blue of the 4-bit image, so the colour read back tells which
    // 32-pixel image was chosen.
    for (int i = 0; i < 32 * 32; ++i)
        bigTrue.Dib.Rows.insert(bigTrue.Dib.Rows.end(), { 0, 0xFF, 0, 0 });
    for (int i = 0; i < 32; ++i)
        bigTrue.Dib.Rows.insert(bigTrue.Dib.Rows.end(), { 0xFF, 0xFF, 0, 0 });

    // The smaller image comes first, so simply taking the first entry would fail here.
    TIcon chosen = TIcon::FromIcoBytes(BuildIco({ small, big }));
    ASSERT_EQ(chosen.Width(), 32);
    // The source has 4 bits per pixel, yet the decoded picture is expected at 32.
    EXPECT_EQ(chosen.Image().PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(chosen.Image().GetPixel(31, 0), clBlue);
    EXPECT_EQ(chosen.Mask().GetPixel(0, 0), clWhite); // transparent
    EXPECT_EQ(chosen.Mask().GetPixel(16, 0), clBlack);

    // The deepest image stands in the middle, so neither the first nor the last entry is the right
    // answer.
    TIcon deeper = TIcon::FromIcoBytes(BuildIco({ big, bigTrue, small }));
    EXPECT_EQ(deeper.Image().GetPixel(20, 5), clLime);

    TIcon onlySmall = TIcon::FromIcoBytes(BuildIco({ small }));
    EXPECT_EQ(onlySmall.Width(), 16);
}

// The mask keeps the destination where it is 1; the picture is XORed in, so white over a
// transparent pixel inverts, as the window system's cursors do.
TEST(Icon, DrawIconMasksThenXors)
{
    TBitmap image = Picture({ "kwrb" });
    TBitmap mask = Picture(
        {
            "##..",
        },
        TPixelFormat::pf1bit);
    const TIcon icon(image, mask);
    TBitmap screen = Picture({ "gggggg" });
    // A 1-bit source blitted to a colour canvas takes its colours from TextColor and BackColor.
    // Red and blue here would spoil the result if the mask were drawn with them.
    screen.Canvas().TextColor = clRed; // must not colour the mask
    screen.Canvas().BackColor = clBlue;
    std::vector<TRect> changes;
    screen.Canvas().OnChanged = [&](const TRect& r) { changes.push_back(r); };
    EXPECT_TRUE(DrawIcon(&screen.Canvas(), 1, 0, icon));
    EXPECT_EQ(Rows(screen), (TRows { "ggmrbg" })); // white XOR lime = fuchsia
    // The whole draw is reported as one rectangle, not one for each raster step.
    EXPECT_EQ(changes, (std::vector<TRect> { Rect(1, 0, 5, 1) }));
    EXPECT_EQ(screen.Canvas().TextColor, clRed);

    // Only columns 0 and 1 may change. Black over a transparent pixel leaves the lime at 0, white
    // inverts the lime at 1 to fuchsia, and the opaque red and blue fall outside the clip.
    screen.Canvas().SelectClipRect(Rect(0, 0, 2, 1));
    DrawIcon(&screen.Canvas(), 0, 0, icon);
    EXPECT_EQ(Rows(screen), (TRows { "gmmrbg" }));
    EXPECT_EQ(changes.back(), Rect(0, 0, 2, 1));
}

TEST(Icon, AlphaDecidesTransparencyIn32BitImages)
{
    TIcoImage image;
    image.Size = 2;
    image.Dib.Width = 2;
    image.Dib.Height = 4;
    image.Dib.BitCount = 32;
    image.Dib.Rows = { 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, // bottom row: red opaque, white nearly clear
        0, 0xFF, 0, 0xFF, 0, 0, 0, 0, // top row: lime opaque, black clear
        0, 0, 0, 0, 0, 0, 0, 0 }; // AND mask all 0 (opaque): alpha overrides it
    const TIcon icon = TIcon::FromIcoBytes(BuildIco({ image }));
    EXPECT_EQ(Rows(icon.Mask()), (TRows { ".#", ".#" }));
    // Pixels judged transparent come out black, even the nearly clear white one, so XORing the
    // picture in leaves the background alone instead of inverting it.
    EXPECT_EQ(Rows(icon.Image()), (TRows { "gk", "rk" }));
}

TEST(Icon, RejectsWhatIsNotAnIcon)
{
    const auto good = BuildIco({ FourBitImage(32, 1, clRed) });
    // The unpatched file must load, or the failures below would prove nothing about the patched
    // bytes.
    ASSERT_NO_THROW(TIcon::FromIcoBytes(good));
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    // Each case patches a fresh copy of the good file, so it carries one defect only.
    auto changed = [&](const char* name, size_t at, uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        cases.emplace_back(name, bytes);
    };
    changed("cursor type", 2, 2);
    changed("no images", 4, 0);
    // The data runs exactly to the end of the file, so moving its start from 22 to 240 without
    // shrinking the size makes it overrun.
    changed("offset past the end", 18, 0xF0);
    changed("size past the end", 15, 0x40);
    changed("header size", 22, 41);
    // The height field is 8 bytes into the DIB header at 22. Its low byte drops from 64 to 63,
    // which cannot be split evenly into picture and mask.
    changed("odd doubled height", 30, 63);
    cases.emplace_back("empty", std::vector<uint8_t> {});
    cases.emplace_back("cut", std::vector<uint8_t>(good.begin(), good.begin() + 100));
    auto png = good;
    png[22] = 0x89;
    png[23] = 'P';
    cases.emplace_back("PNG image", png);
    for (const auto& [name, bytes] : cases)
        EXPECT_THROW(TIcon::FromIcoBytes(bytes), EInvalidGraphic) << name;
}

TEST(Icon, KeepsEverySizeAndPicksTheLargestThatFits)
{
    const TIcon icon = TIcon::FromIcoBytes(BuildIco({ FourBitImage(32, 2, clBlue), FourBitImage(16, 1, clRed) }));
    EXPECT_EQ(icon.Width(), 32); // the picture itself is unchanged
    ASSERT_EQ(icon.Sizes().size(), 2u);
    // Sizes are listed in ascending order although the file has the 32-pixel image first.
    EXPECT_EQ(icon.Sizes()[0].Image.Width(), 16);
    EXPECT_EQ(icon.Sizes()[1].Image.Width(), 32);
    EXPECT_EQ(icon.Sizes()[0].Image.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(icon.Sizes()[0].Mask.PixelFormat(), TPixelFormat::pf1bit);

    // The largest image no wider than the asked side wins, so 31 still gets 16. When none fits, as
    // for 12, the smallest is returned.
    const struct {
        int Side;
        int Chosen;
        COLORREF Colour;
    } cases[] = { { 16, 16, clRed }, { 22, 16, clRed }, { 31, 16, clRed }, { 32, 32, clBlue }, { 48, 32, clBlue },
        { 12, 16, clRed } };
    for (const auto& c : cases) {
        const TIconImage* image = icon.ImageFor(c.Side);
        ASSERT_NE(image, nullptr) << c.Side;
        EXPECT_EQ(image->Image.Width(), c.Chosen) << c.Side;
        EXPECT_EQ(image->Image.GetPixel(c.Chosen - 1, 0), c.Colour) << c.Side;
        EXPECT_EQ(image->Mask.GetPixel(0, 0), clWhite) << c.Side; // its own mask came along
    }
    EXPECT_EQ(TIcon().ImageFor(32), nullptr);
}

TEST(Icon, AnUnreadableOtherSizeIsLeftOutAndTheRichestImageOfASizeKept)
{
    auto bytes = BuildIco({ FourBitImage(32, 2, clBlue), FourBitImage(16, 1, clRed) });
    // The 16-pixel entry's data offset points past the end of the file.
    const size_t offsetField = 6 + 16 + 12;
    // This is the second byte of a little-endian field, so the offset becomes at least 0x7F00, or
    // 32512. With another readable image present the load succeeds, where a file with only a bad
    // entry throws.
    bytes[offsetField + 1] = 0x7F;
    const TIcon icon = TIcon::FromIcoBytes(bytes);
    EXPECT_EQ(icon.Width(), 32);
    ASSERT_EQ(icon.Sizes().size(), 1u);

    TIcoImage deep = FourBitImage(16, 1, clRed);
    deep.Dib.BitCount = 32;
    deep.Dib.Palette.clear();
    deep.Dib.Rows.clear();
    for (int i = 0; i < 16 * 16; ++i)
        deep.Dib.Rows.insert(deep.Dib.Rows.end(), { 0, 0xFF, 0, 0 });
    for (int i = 0; i < 16; ++i)
        deep.Dib.Rows.insert(deep.Dib.Rows.end(), { 0, 0, 0, 0 });
    // The two 16-pixel images are separated by the 32-pixel one and the deeper comes last, so
    // duplicates must be matched by size and not by position.
    const TIcon both = TIcon::FromIcoBytes(BuildIco({ FourBitImage(16, 1, clRed), FourBitImage(32, 2, clBlue), deep }));
    const TIconImage* small = both.ImageFor(16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->Image.Width(), 16);
    // Every alpha byte of this picture is 0, yet the pixel is expected to be lime and not the
    // black of a transparent pixel.
    EXPECT_EQ(small->Image.GetPixel(3, 3), clLime);
}
