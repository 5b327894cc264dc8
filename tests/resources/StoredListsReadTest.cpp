// The toolkit's own readers take the stored lists whole: each block reads to exactly its
// length, the lists answer lookups as the scene uses them, and writing them again gives the
// same bytes.
#include "tests/resources/ResourceFiles.h"

#include "platform/core/Stream.h"
#include "sprite/Sprframe.h"
#include "sprite/Sprsqnce.h"

#include <gtest/gtest.h>

namespace {

class TStoredSprite : public TVSprite {
public:
    explicit TStoredSprite(TFrameList& frames)
        : FFrames(frames)
    {
    }
    std::string DataVersion() const override { return "1.1e"; }
    TFrameList& SpriteFrameList() const override { return FFrames; }

private:
    TFrameList& FFrames;
};

struct TListCase {
    const char* Sprite;
    COLORREF Transparent;
    int Frames, Sequences;
};

void PrintTo(const TListCase& c, std::ostream* os)
{
    *os << c.Sprite;
}

class StoredListTest : public ::testing::TestWithParam<TListCase> { };

} // namespace

TEST_P(StoredListTest, ReadsToExactlyItsLengthAndWritesTheSameBytes)
{
    const TListCase& c = GetParam();
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    const auto& frameBlock = BinaryProperty(*form.FindChild(c.Sprite), "FrameList.Data");
    const auto& sequenceBlock = BinaryProperty(*form.FindChild(c.Sprite), "SequenceList.Data");

    TFrameList frames(clBlack);
    frames.SetTransparentColor(c.Transparent); // the sprite's Transparent comes first
    TMemoryStream frameStream(frameBlock);
    frames.ReadData(frameStream);
    EXPECT_EQ(frameStream.Position(), int64_t(frameBlock.size()));
    ASSERT_EQ(frames.Count(), c.Frames);

    TStoredSprite sprite(frames);
    TSequenceList sequences(&sprite);
    TMemoryStream sequenceStream(sequenceBlock);
    sequences.ReadData(sequenceStream);
    EXPECT_EQ(sequenceStream.Position(), int64_t(sequenceBlock.size()));
    EXPECT_EQ(sequences.Count(), c.Sequences);

    TMemoryStream again;
    frames.WriteData(again);
    EXPECT_TRUE(again.Bytes() == frameBlock);
    EXPECT_EQ(frames.TransparentColor(), c.Transparent);
}

INSTANTIATE_TEST_SUITE_P(Sprites, StoredListTest,
    ::testing::Values(TListCase { "spriteLogos", clBlack, 3, 0 }, TListCase { "spriteBladeren", clBlue, 80, 5 }),
    [](const auto& testInfo) { return std::string(testInfo.param.Sprite); });

// What the scene asks of the leaves: every step's frame exists, the resting frame is step 0,
// and a pass of each flight moves by the stated sum.
TEST(StoredLists, EveryLeafStepResolvesToAFrame)
{
    TFormObject form = LoadStoredForm("TfrmMain.dfm");
    const auto* leaves = form.FindChild("spriteBladeren");
    TFrameList frames(clBlack);
    frames.SetTransparentColor(clBlue);
    TMemoryStream frameStream(BinaryProperty(*leaves, "FrameList.Data"));
    frames.ReadData(frameStream);
    TStoredSprite sprite(frames);
    TSequenceList sequences(&sprite);
    TMemoryStream sequenceStream(BinaryProperty(*leaves, "SequenceList.Data"));
    sequences.ReadData(sequenceStream);

    const std::pair<int, int> sums[] = { { 397, -131 }, { 406, -125 }, { 436, 266 }, { -427, -251 }, { 356, -223 } };
    const std::pair<int, int> resting[] = { { 140, 98 }, { 86, 138 }, { 144, 167 }, { 113, 145 }, { 216, 211 } };
    for (int k = 1; k <= 5; ++k) {
        const TSequence& s = sequences.SequenceByName("waai" + std::to_string(k));
        ASSERT_EQ(s.Count(), 16);
        int dx = 0, dy = 0;
        for (int step = 0; step < 16; ++step) {
            EXPECT_GE(s.FrameRefs(step).FrameIndex(), 0) << k << " " << step;
            dx += s.FrameRefs(step).DX();
            dy += s.FrameRefs(step).DY();
            EXPECT_EQ(s.FrameRefs(step).Time().ToLongDouble(), TReal48(0.1L).ToLongDouble());
        }
        EXPECT_EQ(std::pair(dx, dy), sums[k - 1]) << k;
        const TFrame& rest = s.FrameRefs(0).Frame();
        EXPECT_EQ(rest.Name().Text(), "blad" + std::to_string(k) + "_");
        EXPECT_EQ(std::pair(rest.Width(), rest.Height()), resting[k - 1]);
    }
    int32_t maxW = 0, maxH = 0;
    frames.GetMaxFrameSize(maxW, maxH);
    EXPECT_EQ(maxW, 224);
    EXPECT_EQ(maxH, 217);
    // The key is keyed out: a corner pixel of the resting maple frame is transparent.
    const TFrame& blad5 = frames.Frames(frames.IndexOf("blad5_"));
    EXPECT_EQ(frames.Mask().GetPixel(blad5.Left(), 0), clWhite);
}
