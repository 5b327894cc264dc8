// The five preview leaf icons: size, masks that match the pictures, palettes.
#include "tools/leaves/Leaves.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(LeafIconsTest, FiveIconsWhoseMasksMatchTheirPictures)
{
    std::vector<TLeafIconArt> icons = DrawLeafIcons();
    ASSERT_EQ(icons.size(), 5u);
    for (const TLeafIconArt& icon : icons) {
        SCOPED_TRACE(icon.Name);
        ASSERT_EQ(icon.Width, 32);
        ASSERT_EQ(icon.Height, 32);
        ASSERT_EQ(icon.Rgba.size(), 1024u);
        ASSERT_EQ(icon.AndMask.size(), 1024u);
        ASSERT_EQ(icon.Indexes16.size(), 1024u);
        ASSERT_EQ(icon.Indexes256.size(), 1024u);
        ASSERT_EQ(icon.Palette16.size(), 16u);
        ASSERT_EQ(icon.Palette256.size(), 256u);
        EXPECT_EQ(icon.Palette16[0], 0u);
        EXPECT_EQ(icon.Palette256[0], 0u);
        int drawn = 0;
        std::set<int> colours16;
        for (size_t i = 0; i < 1024; ++i) {
            uint32_t alpha = icon.Rgba[i] >> 24;
            ASSERT_TRUE(alpha == 0 || alpha == 255) << i;
            ASSERT_EQ(icon.AndMask[i] == 1, alpha == 0) << i;
            if (icon.AndMask[i]) {
                // Transparent pixels are black in every picture so the AND/XOR pair shows nothing.
                EXPECT_EQ(icon.Rgba[i], 0u) << i;
                EXPECT_EQ(icon.Indexes16[i], 0) << i;
                EXPECT_EQ(icon.Indexes256[i], 0) << i;
            } else {
                // The 256-colour picture keeps entry 0 for the transparent pixels only; the
                // 16-colour one uses the standard colours, black among them.
                ++drawn;
                EXPECT_NE(icon.Indexes256[i], 0) << i;
                colours16.insert(icon.Indexes16[i]);
            }
        }
        EXPECT_GE(colours16.size(), 2u) << "the 16-colour leaf collapsed to a flat blot";
        // A leaf fills a good part of its icon but not all of it.
        EXPECT_GT(drawn, 150);
        EXPECT_LT(drawn, 1000);
    }
}

TEST(LeafIconsTest, DrawingAgainGivesTheSameBytes)
{
    std::vector<TLeafIconArt> a = DrawLeafIcons(), b = DrawLeafIcons();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Rgba, b[i].Rgba);
        EXPECT_EQ(a[i].Indexes256, b[i].Indexes256);
        EXPECT_EQ(a[i].Palette16, b[i].Palette16);
    }
}

TEST(LeafIconsTest, IconsDiffer)
{
    std::vector<TLeafIconArt> icons = DrawLeafIcons();
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_NE(icons[i].AndMask, icons[j].AndMask) << icons[i].Name << " and " << icons[j].Name;
}

} // namespace
