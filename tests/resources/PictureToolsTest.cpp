// The drawing tools' own pieces that the stored pictures rest on: palettes with fixed and
// forbidden colours, and icon files that the platform's icon reader takes back.
#include "platform/gdi/Icon.h"
#include "tools/pictures/IcoFile.h"
#include "tools/pictures/Quantize.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

TEST(Palette, FewColoursAreKeptExactlyBehindTheFixedOnes)
{
    std::vector<uint32_t> colours;
    for (uint32_t c : { 0x102030u, 0x405060u, 0x007F00u, 0xFFFFFFu, 0x102030u })
        colours.push_back(c);
    TPaletteRequest request;
    request.Fixed = { 0x007F00, 0xFFFFFF };
    auto palette = BuildPalette(colours, request);
    EXPECT_EQ(palette, (std::vector<uint32_t> { 0x007F00, 0xFFFFFF, 0x102030, 0x405060 }));
}

TEST(Palette, ManyColoursFitTheBudgetAndAvoidForbiddenOnes)
{
    std::vector<uint32_t> colours;
    for (uint32_t r = 0; r < 256; r += 5)
        for (uint32_t g = 0; g < 256; g += 15)
            colours.push_back(r | (g << 8) | ((r ^ g) << 16 & 0xFF0000));
    colours.insert(colours.end(), 500, 0x000000); // much black, which no computed entry may be
    TPaletteRequest request;
    request.MaxColors = 64;
    request.Fixed = { 0x007F00 };
    request.Forbidden = { 0x000000 };
    auto palette = BuildPalette(colours, request);
    ASSERT_EQ(palette.size(), 64u);
    EXPECT_EQ(palette[0], 0x007F00u);
    EXPECT_EQ(std::count(palette.begin(), palette.end(), 0x000000u), 0);
    EXPECT_EQ(std::set<uint32_t>(palette.begin(), palette.end()).count(0x007F00), 1u);
    EXPECT_EQ(BuildPalette(colours, request), palette); // the same input, the same palette

    // Every colour maps to an entry near it; black to a dark entry, never to black itself.
    TRgbImage image(int(colours.size()), 1);
    for (size_t i = 0; i < colours.size(); ++i)
        image.Pixels[i] = ColorToArgb(colours[i]);
    TIndexedImage mapped = MapToPalette(image, palette);
    for (size_t i = 0; i < colours.size(); ++i) {
        uint32_t got = palette[mapped.Indexes[i]], want = colours[i];
        for (int shift : { 0, 8, 16 })
            EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 80) << i;
    }
}

TEST(Palette, AnExactMatchIsTakenBeforeAnyNearOne)
{
    std::vector<uint32_t> palette { 0x007F00, 0x007F01 };
    EXPECT_EQ(NearestEntry(palette, 0x007F00), 0);
    EXPECT_EQ(NearestEntry(palette, 0x007F01), 1);
    EXPECT_EQ(NearestEntry(palette, 0x007F02), 1);
}

TEST(IconFile, ReadsBackWithItsTransparencyAndColours)
{
    // A 32 x 32 picture: transparent top-left quarter, four flat colours elsewhere.
    TRgbImage icon(32, 32);
    const uint32_t colours[] = { 0xFFC8541E, 0xFF2E7D32, 0xFFF0C23A, 0xFF5E1420 };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            icon.At(x, y) = (x < 16 && y < 16) ? 0 : colours[(x / 8 + y / 8) % 4];
    std::vector<uint8_t> bytes = WriteIcoFile(icon);
    TIcon read = TIcon::FromIcoBytes(bytes);
    ASSERT_EQ(read.Width(), 32);
    ASSERT_EQ(read.Height(), 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool transparent = x < 16 && y < 16;
            EXPECT_EQ(read.Mask().GetPixel(x, y), transparent ? clWhite : clBlack) << x << "," << y;
            if (!transparent) // the 256-colour image holds these four colours exactly
                EXPECT_EQ(read.Image().GetPixel(x, y), ArgbToColor(icon.At(x, y))) << x << "," << y;
            else
                EXPECT_EQ(read.Image().GetPixel(x, y), clBlack) << x << "," << y;
        }
}

TEST(IconFile, SixteenColourVersionUsesTheStandardPalette)
{
    TRgbImage icon(32, 32, 0xFFC0C0C0);
    TIndexedImage reduced = ReduceIcon16(icon);
    EXPECT_EQ(reduced.Palette, StandardPalette16);
    for (uint8_t index : reduced.Indexes)
        EXPECT_EQ(StandardPalette16[index], 0xC0C0C0u);
}
