// The frame and sequence lists that the leafsaver's main form carries, read from the committed
// stored form: every stated fact of the blocks, and an exact write-back.
#include "SpriteFixtures.h"

#include "platform/core/Stream.h"
#include "sprite/Sprframe.h"
#include "sprite/Sprsqnce.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// The raw-bytes values of a property, in stored order: its length-prefixed name, the tag 0x0A,
// a 32-bit length and the bytes.
std::vector<std::vector<uint8_t>> BinaryProperties(const std::vector<uint8_t>& form, const std::string& name)
{
    // The search key is the length byte, the name and the tag. The length byte keeps a longer
    // property name that ends in the same text from matching.
    std::vector<uint8_t> key { uint8_t(name.size()) };
    key.insert(key.end(), name.begin(), name.end());
    key.push_back(0x0A);
    std::vector<std::vector<uint8_t>> values;
    // After a match the search goes on one byte further, so it also runs through the bytes of the
    // value just taken.
    for (auto at = form.begin(); (at = std::search(at, form.end(), key.begin(), key.end())) != form.end(); ++at) {
        const size_t offset = size_t(at - form.begin()) + key.size();
        // Stops when the form ends before a whole 32-bit length.
        if (offset + 4 > form.size())
            break;
        uint32_t length = 0;
        // Copied with memcpy because the length can lie at an odd address; this reads it in the
        // byte order of the host.
        std::memcpy(&length, &form[offset], 4);
        // A length that reaches past the end of the form ends the search, and the values found so
        // far are returned.
        if (offset + 4 + length > form.size())
            break;
        values.emplace_back(form.begin() + long(offset + 4), form.begin() + long(offset + 4 + length));
    }
    return values;
}

class StoredLists : public testing::Test {
protected:
    void SetUp() override
    {
        const auto form = ReadFileBytes(std::string(LEAF_SOURCE_DIR) + "/resources/TfrmMain.dfm");
        // Both frame lists have the same property name, so size tells them apart: 2197380 bytes
        // for the leaves against 394754 for the logos.
        for (auto& value : BinaryProperties(form, "FrameList.Data"))
            (value.size() > 1000000 ? Leaves : Logos) = std::move(value);
        // An empty sequence list is stored as its two count bytes; anything longer belongs to the
        // leaves.
        for (auto& value : BinaryProperties(form, "SequenceList.Data"))
            (value.size() > 2 ? LeafSequences : LogoSequences) = std::move(value);
    }

    // A value that is not found leaves its vector empty, which the size checks at the start of the
    // tests catch.
    std::vector<uint8_t> Leaves, Logos, LeafSequences, LogoSequences;
};

TEST_F(StoredLists, LogosFrameList)
{
    // The size adds up: 2 bytes of count, 3 records of 90, 4 more bytes, and a bitmap of 1078 +
    // 1124 * 350 bytes, where 1124 is the width 1122 padded to a multiple of four.
    ASSERT_EQ(Logos.size(), 394754u);
    TBytesStream stream(Logos);
    TFrameList list(clBlack);
    list.ReadData(stream);
    EXPECT_EQ(stream.Position(), int64_t(Logos.size()));
    ASSERT_EQ(list.Count(), 3);
    const struct {
        const char* Name;
        int Left, Width, Height;
    } frames[] = { { "ster", 0, 357, 350 }, { "etiket", 357, 269, 335 }, { "bar", 626, 496, 186 } };
    // The frames touch: 0 + 357 = 357, 357 + 269 = 626, and 626 + 496 = 1122 is the strip's width.
    // The tallest frame gives its height of 350.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Frames(i).Name().Text(), frames[i].Name);
        EXPECT_EQ(list.Frames(i).Rect(), Bounds(frames[i].Left, 0, frames[i].Width, frames[i].Height));
    }
    EXPECT_EQ(list.Bitmap().Width(), 1122);
    EXPECT_EQ(list.Bitmap().Height(), 350);
    ASSERT_NE(list.Bitmap().StoredIndexes(), nullptr);
    EXPECT_EQ(list.Bitmap().StoredIndexes()->Palette().size(), 256u);
    // Start of the BMP inside the block, at byte 276. From there, byte 28 holds the bits per pixel
    // and bytes 10 and 11 the low half of the pixel offset.
    const size_t bmp = 2 + 3 * 90 + 4;
    EXPECT_EQ(Logos[bmp + 28], 8);
    EXPECT_EQ(Logos[bmp + 10] | (Logos[bmp + 11] << 8), 1078);
    EXPECT_EQ(WriteBlock(list), Logos);
}

TEST_F(StoredLists, LeavesFrameList)
{
    ASSERT_EQ(Leaves.size(), 2197380u);
    TBytesStream stream(Leaves);
    TFrameList list(clBlue);
    list.ReadData(stream);
    EXPECT_EQ(stream.Position(), int64_t(Leaves.size()));
    ASSERT_EQ(list.Count(), 80);
    int left = 0;
    for (int group = 1; group <= 5; ++group) {
        // Each group of 16 frames begins with number 30, goes on with 02 to 28 in steps of two,
        // and ends with a name that has no number.
        std::vector<std::string> numbers { "30" };
        for (int n = 2; n <= 28; n += 2)
            numbers.push_back((n < 10 ? "0" : "") + std::to_string(n));
        numbers.push_back("");
        // Three names break the even numbering. The list is rebuilt for each group, so a changed
        // number does not carry over to the next.
        for (auto& n : numbers) {
            if (group == 2 && n == "18")
                n = "19";
            if (group == 4 && (n == "12" || n == "16"))
                n = n == "12" ? "11" : "15";
        }
        for (int i = 0; i < 16; ++i) {
            // Groups are stored one after another: group 5 with i = 15 is frame 79, the last of
            // 80.
            const TFrame& frame = list.Frames((group - 1) * 16 + i);
            EXPECT_EQ(frame.Name().Text(), "blad" + std::to_string(group) + "_" + numbers[i]);
            EXPECT_EQ(frame.Left(), left);
            EXPECT_EQ(frame.Top(), 0);
            left += frame.Width();
        }
    }
    // The running sum of the widths ends at the strip's full width, so there are no gaps between
    // the frames.
    EXPECT_EQ(left, 10085);
    const TFrame& smallest = list.Frames(list.IndexOf("blad2_22"));
    EXPECT_EQ(smallest.Width(), 42);
    EXPECT_EQ(smallest.Height(), 98);
    int32_t maxWidth = 0, maxHeight = 0;
    list.GetMaxFrameSize(maxWidth, maxHeight);
    EXPECT_EQ(maxWidth, 224);
    EXPECT_EQ(maxHeight, 217);
    EXPECT_EQ(list.Frames(list.IndexOf("blad5_06")).Rect().Width(), 224);
    EXPECT_EQ(list.Bitmap().Width(), 10085);
    EXPECT_EQ(list.Bitmap().Height(), 217);
    ASSERT_NE(list.Bitmap().StoredIndexes(), nullptr);
    EXPECT_EQ(list.Bitmap().StoredIndexes()->Palette().at(252), clBlue);
    // Once the list is read, the bitmap behind TempBitmap() measures at least 447 by 433, twice
    // the largest frame less one in each direction.
    EXPECT_GE(TempBitmap()->Width(), 2 * 224 - 1);
    EXPECT_GE(TempBitmap()->Height(), 2 * 217 - 1);
    EXPECT_EQ(WriteBlock(list), Leaves);
}

TEST_F(StoredLists, SequenceLists)
{
    EXPECT_EQ(LogoSequences, (std::vector<uint8_t> { 0, 0 }));
    ASSERT_EQ(LeafSequences.size(), 7857u);

    TTestSprite sprite("1.1e");
    // The frames must be loaded into the sprite before the steps are checked, because FrameIndex
    // looks the names up there; without them it would give -1 for each step.
    TBytesStream frames(Leaves);
    sprite.Frames.ReadData(frames);
    TBytesStream stream(LeafSequences);
    TSequenceList list(&sprite);
    list.ReadData(stream);
    EXPECT_EQ(stream.Position(), 7857);
    ASSERT_EQ(list.Count(), 5);
    const char* names[] = { "WAAI4", "WAAI1", "WAAI2", "WAAI3", "WAAI5" };
    // Moves of steps 1 and 16 of each sequence.
    const int first[5][2] = { { 1, 1 }, { -1, 0 }, { -1, 1 }, { 2, 1 }, { -1, 0 } };
    const int last[5][2] = { { -31, -8 }, { 53, 1 }, { 34, 23 }, { 26, 73 }, { 11, -24 } };
    const TReal48 tenth(0.1L);
    for (int s = 0; s < 5; ++s) {
        const TSequence& sequence = list.Sequences(s);
        EXPECT_EQ(sequence.Name().Text(), names[s]);
        EXPECT_EQ(std::string(sequence.Name().Bytes().begin() + 6, sequence.Name().Bytes().begin() + 13), "equence");
        ASSERT_EQ(sequence.Count(), 16);
        EXPECT_EQ(sequence.FrameRefs(0).DX(), first[s][0]);
        EXPECT_EQ(sequence.FrameRefs(0).DY(), first[s][1]);
        EXPECT_EQ(sequence.FrameRefs(15).DX(), last[s][0]);
        EXPECT_EQ(sequence.FrameRefs(15).DY(), last[s][1]);
        // The digit comes from the sequence name and not from s, since the first stored sequence
        // is WAAI4.
        const std::string group(1, names[s][4]);
        EXPECT_EQ(sequence.FrameRefs(0).Name().Text(), "blad" + group + "_");
        EXPECT_EQ(sequence.FrameRefs(15).Name().Text(), "blad" + group + "_30");
        // The moves differ from step to step, but all 80 steps share the time of 0.1 s, have no DZ
        // and name an existing frame.
        for (int i = 0; i < 16; ++i) {
            const TFrameRef& step = sequence.FrameRefs(i);
            EXPECT_EQ(step.Time(), tenth);
            EXPECT_EQ(step.DZ(), 0);
            EXPECT_NE(step.FrameIndex(), -1) << step.Name().Text();
        }
    }
    EXPECT_EQ(WriteBlock(list), LeafSequences);
}

} // namespace
