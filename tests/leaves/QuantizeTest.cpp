// Median cut and k-means palette and nearest-entry mapping.
#include "tools/leaves/Quantize.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace LeafArt;

namespace {

// Checks the palette builder and the nearest-entry search on small colour lists packed as
// 0xRRGGBB. Few colours must survive unchanged, even one that occurs once among 151 pixels, while
// many must be reduced to the limit with a bounded error.
TEST(QuantizeTest, FewDistinctColoursComeBackExactly)
{
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 50; ++i)
        pixels.insert(pixels.end(), { 0xD9481Cu, 0x8E9A2Eu, 0x5E2E17u });
    pixels.push_back(0xF0901E);
    std::vector<uint32_t> palette = MedianCutPalette(pixels, 8);
    for (uint32_t c : { 0xD9481Cu, 0x8E9A2Eu, 0x5E2E17u, 0xF0901Eu })
        EXPECT_NE(std::find(palette.begin(), palette.end(), c), palette.end()) << std::hex << c;
    EXPECT_LE(palette.size(), 8u);
}

TEST(QuantizeTest, NeverMoreEntriesThanAskedAndEveryColourNearAnEntry)
{
    std::vector<uint32_t> pixels;
    // The grid gives 52 x 37 = 1924 distinct colours, far more than 16, so the whole palette has
    // to be used. Blue wraps at 256: 255 + 252 becomes 251.
    for (uint32_t r = 0; r < 256; r += 5)
        for (uint32_t g = 0; g < 256; g += 7)
            pixels.push_back(r << 16 | g << 8 | ((r + g) & 0xFF));
    std::vector<uint32_t> palette = MedianCutPalette(pixels, 16);
    EXPECT_EQ(palette.size(), 16u);
    for (uint32_t c : pixels) {
        uint32_t e = palette[NearestEntry(palette, c)];
        auto d = [&](int shift) { return std::abs(int((c >> shift) & 0xFF) - int((e >> shift) & 0xFF)); };
        EXPECT_LT(d(16) + d(8) + d(0), 200) << std::hex << c;
    }
}

TEST(QuantizeTest, NearestEntryPicksTheClosest)
{
    std::vector<uint32_t> palette = { 0x000000, 0xFF0000, 0x00FF00, 0x808080 };
    struct {
        uint32_t Colour;
        // The two greys approach 0x808080 from either side, each 16 away per channel.
        int Entry;
    } cases[] = { { 0x101010, 0 }, { 0xF01010, 1 }, { 0x10E010, 2 }, { 0x707070, 3 }, { 0x909090, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ(NearestEntry(palette, c.Colour), c.Entry) << std::hex << c.Colour;
}

} // namespace
