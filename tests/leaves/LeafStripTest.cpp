// Facts of the drawn leaf strip: names, order, sizes, layout, key and white, clean edges.
#include "platform/core/Stream.h"
#include "sprite/Sprframe.h"
#include "tests/resources/ResourceFiles.h"
#include "tools/leaves/Leaves.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Draws the leaf strip once for the whole suite and checks it against the leaf frames stored in
// the scene form. The fixture's tests share that one strip through a static pointer and only read
// it, so their order does not matter. StoredLeafFrames supplies the expected names and sizes, and
// the LeafFrameNamesTest cases use it or a fixed table without drawing anything. A pixel's role is
// told from its palette index alone: the key, the white outside the frames, or else leaf.
class LeafStripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Strip = new TLeafStripArt(DrawLeafStrip()); }
    static void TearDownTestSuite()
    {
        delete Strip;
        Strip = nullptr;
    }
    // Here x counts from the strip's left edge, so a caller with a frame-relative x adds the
    // frame's Left first. Both coordinates must lie inside the strip.
    static uint8_t At(int x, int y) { return Strip->Indexes[size_t(y) * Strip->Width + x]; }
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so an unknown
    // name throws, which fails the calling test. The reference points into the shared strip and
    // lasts until the suite is torn down.
    static const TLeafFrameRect& Frame(const std::string& name)
    {
        for (const auto& f : Strip->Frames)
            if (f.Name == name)
                return f;
        throw std::runtime_error("no frame " + name);
    }
    static TLeafStripArt* Strip;
};

TLeafStripArt* LeafStripTest::Strip = nullptr;

// The leaf frames of the committed scene form (resources/TfrmMain.dfm), read with the sprite
// toolkit's own reader: what the drawn strip has to reproduce.
struct TStoredFrame {
    std::string Name;
    int Left, Width, Height;
};

const std::vector<TStoredFrame>& StoredLeafFrames()
{
    // The form is read on the first call and the list kept until the program ends. If reading
    // throws, the static stays uninitialised and the next call tries again.
    static const std::vector<TStoredFrame> frames = [] {
        TFormObject form = LoadStoredForm("TfrmMain.dfm");
        const TFormObject* leaves = form.FindChild("spriteBladeren");
        if (!leaves)
            throw std::runtime_error("the scene form has no spriteBladeren");
        TFrameList list(clBlack);
        list.SetTransparentColor(clBlue);
        TMemoryStream stream(BinaryProperty(*leaves, "FrameList.Data"));
        list.ReadData(stream);
        std::vector<TStoredFrame> read;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const TFrame& f = list.Frames(i);
            read.push_back({ f.Name().Text(), f.Left(), f.Width(), f.Height() });
        }
        return read;
    }();
    return frames;
}

TEST(LeafFrameNamesTest, EightyNamesInStoredOrder)
{
    std::vector<std::string> names = LeafFrameNames();
    const auto& stored = StoredLeafFrames();
    ASSERT_EQ(names.size(), 80u);
    ASSERT_EQ(stored.size(), 80u);
    for (size_t i = 0; i < 80; ++i)
        EXPECT_EQ(names[i], stored[i].Name) << "at " << i;
}

TEST(LeafFrameNamesTest, StepsShowTheirFrames)
{
    // A step usually shows the frame numbered twice its value, so step 15 gives 30, and step 0
    // carries no number. The exceptions here are group 2 step 9 (19, not 18) and group 4 steps 6
    // and 8 (11 and 15, not 12 and 16). Steps beside them are listed to show that the numbering
    // returns to the rule.
    struct {
        int Group, Step;
        const char* Name;
    } cases[] = {
        { 1, 0, "blad1_" },
        { 1, 1, "blad1_02" },
        { 1, 15, "blad1_30" },
        { 2, 9, "blad2_19" },
        { 2, 8, "blad2_16" },
        { 2, 10, "blad2_20" },
        { 4, 6, "blad4_11" },
        { 4, 8, "blad4_15" },
        { 4, 7, "blad4_14" },
        { 3, 9, "blad3_18" },
        { 5, 3, "blad5_06" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeafFrameName(c.Group, c.Step), c.Name);
}

TEST_F(LeafStripTest, StripSizeAndPalette)
{
    EXPECT_EQ(Strip->Width, 10085);
    EXPECT_EQ(Strip->Height, 217);
    ASSERT_EQ(Strip->Indexes.size(), size_t(10085) * 217);
    ASSERT_EQ(Strip->Palette.size(), 256u);
    EXPECT_EQ(Strip->Palette[252], 0x00FF0000u); // pure blue in 0x00BBGGRR
    EXPECT_EQ(Strip->Palette[LeafWhiteIndex], 0x00FFFFFFu);
    // The stored list: count, 80 records of 90 bytes, strip size, then the 8-bit bottom-up BMP.
    int stride = (Strip->Width + 3) / 4 * 4;
    // The 1078 bytes are the BMP's headers (14 + 40) and 256 palette entries of 4 bytes. Rows are
    // padded from 10085 to 10088 bytes, so the pixels take 10088 x 217 = 2189096 bytes and
    // everything before them 8284.
    EXPECT_EQ(2 + 80 * 90 + 4 + 1078 + stride * Strip->Height, 2197380);
}

TEST_F(LeafStripTest, FramesInListOrderSideBySide)
{
    const auto& stored = StoredLeafFrames();
    ASSERT_EQ(Strip->Frames.size(), 80u);
    ASSERT_EQ(stored.size(), 80u);
    int left = 0;
    for (size_t i = 0; i < 80; ++i) {
        const TLeafFrameRect& f = Strip->Frames[i];
        EXPECT_EQ(f.Name, stored[i].Name);
        // The running sum of widths is the only accepted start, which rules out both gaps and
        // overlaps between neighbours.
        EXPECT_EQ(f.Left, left) << f.Name;
        EXPECT_GT(f.Height, 0) << f.Name;
        EXPECT_LE(f.Height, 217) << f.Name;
        left += f.Width;
    }
    EXPECT_EQ(left, 10085);
}

// Every frame is drawn at the size of the stored frame of its name, which holds the fixed sizes
// (the resources' tests check those against the stated facts).
TEST_F(LeafStripTest, SizesAsStoredAndExtremes)
{
    for (const auto& stored : StoredLeafFrames()) {
        const TLeafFrameRect& f = Frame(stored.Name);
        EXPECT_EQ(f.Width, stored.Width) << stored.Name;
        EXPECT_EQ(f.Height, stored.Height) << stored.Name;
    }
    for (const auto& f : Strip->Frames) {
        if (f.Name == "blad5_06")
            continue;
        EXPECT_LT(f.Width, 224) << f.Name << " is as wide as the largest frame";
        EXPECT_LT(f.Height, 217) << f.Name << " is as tall as the largest frame";
        // This frame is excused from the lower bound only; it must still be smaller than the
        // largest frame in both directions.
        if (f.Name != "blad2_22") {
            EXPECT_GT(f.Width, 42) << f.Name << " is narrower than the narrowest frame";
        }
    }
}

TEST_F(LeafStripTest, FramePixelsAreLeafOrExactlyTheKey)
{
    // Leaf pixels are recognised by index, so a second entry with the key's colour would count as
    // leaf below and yet look like background.
    for (int i = 0; i < 256; ++i)
        if (i != LeafKeyIndex) {
            EXPECT_NE(Strip->Palette[i], LeafKeyColour) << "entry " << i << " has the key colour";
        }
    for (const auto& f : Strip->Frames) {
        int leaf = 0;
        for (int y = 0; y < f.Height; ++y)
            for (int x = f.Left; x < f.Left + f.Width; ++x) {
                uint8_t v = At(x, y);
                ASSERT_NE(v, LeafWhiteIndex) << f.Name << " at " << x - f.Left << "," << y;
                if (v == LeafKeyIndex)
                    continue;
                ++leaf;
                // No blue fringe: a leaf colour mixed with the key would turn blue or purple.
                uint32_t c = Strip->Palette[v];
                // Red is the low byte of an entry. An orange of (200, 100, 20) mixed half and half
                // with pure blue becomes about (100, 50, 137), whose blue exceeds its red, so it
                // fails.
                int r = c & 0xFF, b = (c >> 16) & 0xFF;
                EXPECT_LE(b, r) << f.Name << " uses the bluish entry " << int(v);
            }
        // Even the edge-on views keep a visible leaf.
        EXPECT_GE(leaf, 60) << f.Name;
        // At least 2% of the frame must be leaf. This is the stricter limit once a frame exceeds
        // 3000 pixels: one of 100 x 100 needs 200, while in smaller ones the fixed 60 decides.
        EXPECT_GE(leaf * 100, f.Width * f.Height * 2) << f.Name;
    }
}

TEST_F(LeafStripTest, NoLonePixelsNorPinholes)
{
    for (const auto& f : Strip->Frames) {
        // Positions outside the frame count as not leaf. Without that, a neighbouring frame's
        // pixels could hide a lone pixel at the edge, or a read could leave the strip.
        auto leaf = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < f.Width && y < f.Height && At(f.Left + x, y) != LeafKeyIndex;
        };
        for (int y = 0; y < f.Height; ++y)
            for (int x = 0; x < f.Width; ++x) {
                if (leaf(x, y)) {
                    // All eight neighbours count here, so touching diagonally is enough to belong
                    // to the leaf. The pinhole test looks at the four direct neighbours only, and
                    // a hole with an open diagonal is still a hole.
                    int n = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            n += (dx || dy) && leaf(x + dx, y + dy);
                    EXPECT_GT(n, 0) << f.Name << " has a lone pixel at " << x << "," << y;
                } else {
                    bool hole = leaf(x - 1, y) && leaf(x + 1, y) && leaf(x, y - 1) && leaf(x, y + 1);
                    EXPECT_FALSE(hole) << f.Name << " has a pinhole at " << x << "," << y;
                }
            }
    }
}

// Played in step order, each leaf's views read as one tumble: face up at rest, then twice a
// narrow edge-on phase (face to underside and back), never vanishing.
TEST_F(LeafStripTest, ViewsInStepOrderTumbleOnce)
{
    for (int g = 1; g <= LeafGroups; ++g) {
        std::vector<int> area;
        for (int step = 0; step < LeafStepsPerGroup; ++step) {
            const TLeafFrameRect& f = Frame(LeafFrameName(g, step));
            int n = 0;
            for (int y = 0; y < f.Height; ++y)
                for (int x = f.Left; x < f.Left + f.Width; ++x)
                    n += At(x, y) != LeafKeyIndex;
            area.push_back(n);
        }
        int most = *std::max_element(area.begin(), area.end());
        EXPECT_GE(area[0] * 100, most * 85) << "group " << g << ": the resting view is not face up";
        int edgeOn = 0;
        for (int i = 0; i < LeafStepsPerGroup; ++i) {
            // The views form a cycle, so step 0 is compared with step 15 and step 15 with step 0.
            // The literals rely on there being 16 steps in a group.
            int prev = area[(i + 15) % 16], next = area[(i + 1) % 16];
            EXPECT_GE(area[i] * 100, most * 5) << "group " << g << " step " << i << " all but vanishes";
            // A narrow phase is a local minimum below half the largest area. The comparison is
            // strict on one side only, so a flat bottom counts once: in 50, 20, 20, 60 with a
            // largest area of 100, only the first 20 matches.
            if (area[i] < prev && area[i] <= next && area[i] * 2 < most)
                ++edgeOn;
        }
        EXPECT_EQ(edgeOn, 2) << "group " << g;
    }
}

TEST_F(LeafStripTest, OutsideFramesIsWhite)
{
    for (const auto& f : Strip->Frames)
        for (int y = f.Height; y < Strip->Height; ++y)
            for (int x = f.Left; x < f.Left + f.Width; ++x)
                ASSERT_EQ(At(x, y), LeafWhiteIndex) << f.Name << " column " << x - f.Left << " row " << y;
}

} // namespace
