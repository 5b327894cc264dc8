/*
 * Checks how a frame list is read from and written to its stored block: a 16-bit count, one
 * 90-byte record per frame, a 32-bit picture size and the strip as a BMP. Blocks are assembled by
 * hand or written by a list, read back, and compared byte for byte. Damaged blocks go through one
 * helper that reports the error together with what the list held afterwards. The lists share one
 * scratch bitmap, so the fixture checks after each test that no user of it remains.
 */
#include "SpriteFixtures.h"

#include "platform/core/Stream.h"
#include "sprite/Sprframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace fixtures;

namespace {

// Side by side the frames make a strip 9 + 7 + 5 = 21 wide and 6 high, the height of the tallest;
// the tests below rely on 21 x 6.
const std::vector<FrameSpec> ThreeSmall = { { "a", 9, 6 }, { "bb", 7, 4 }, { "ccc", 5, 6 } };

// The stored form of ThreeSmall, built byte by byte.
std::vector<uint8_t> HandMadeBlock(const std::string& leftover = "")
{
    // The left edges 0, 9 and 16 are running sums of the widths. Only the first record carries the
    // leftover bytes, and the picture size must come directly before the picture.
    std::vector<uint8_t> block;
    PutI16(block, 3);
    PutFrameRecord(block, "a", 0, 0, 9, 6, 0, leftover);
    PutFrameRecord(block, "bb", 9, 0, 7, 4);
    PutFrameRecord(block, "ccc", 16, 0, 5, 6);
    const auto bmp = HandMadeBmp(MakeStrip(ThreeSmall));
    PutU32(block, uint32_t(bmp.size()));
    block.insert(block.end(), bmp.begin(), bmp.end());
    return block;
}

class FrameStreamTest : public testing::Test {
protected:
    // Lists local to a test body are destroyed before this runs, so a count other than zero means
    // that a user of the shared bitmap was not released.
    void TearDown() override { EXPECT_EQ(TempBitmapUsers(), 0); }
};

TEST_F(FrameStreamTest, ReadsAStoredBlockAndWritesTheSameBytes)
{
    const auto block = HandMadeBlock();
    TMemoryStream stream(block);
    TFrameList list(clBlue);
    list.ReadData(stream);
    EXPECT_EQ(stream.Position(), int64_t(block.size()));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.HasStrip());
    EXPECT_EQ(list.Frames(1).Name().Text(), "bb");
    EXPECT_EQ(list.Frames(1).Rect(), Bounds(9, 0, 7, 4));
    EXPECT_EQ(list.Bitmap().Width(), 21);
    EXPECT_EQ(list.Bitmap().Height(), 6);
    EXPECT_EQ(list.Bitmap().PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_TRUE(list.Mask().Monochrome());
    EXPECT_EQ(list.Mask().Width(), 21);
    EXPECT_EQ(list.Mask().Height(), 6);
    // Keyed: the blue pixels of frame "a" are black and transparent.
    const TBitmap strip = MakeStrip(ThreeSmall);
    // The blue columns come from a separately made, unkeyed strip, because in the list's own
    // bitmap they have already turned black. The assertion below keeps the loop from passing with
    // nothing to check.
    std::vector<int> blue;
    for (int x = 0; x < 9; ++x)
        if (strip.ScanLine(0)[x] == IndexBlue)
            blue.push_back(x);
    ASSERT_FALSE(blue.empty());
    for (int x : blue) {
        EXPECT_EQ(list.Bitmap().GetPixel(x, 0), clBlack);
        EXPECT_EQ(list.Mask().GetPixel(x, 0), clWhite);
    }
    // TempBitmap fits the union of two overlapping copies of the largest frame.
    EXPECT_GE(TempBitmap()->Width(), 17);
    EXPECT_GE(TempBitmap()->Height(), 11);

    // In memory the blue pixels are black, yet the block must hold them as blue, so writing has to
    // put the key colour back and then key the strip again.
    EXPECT_EQ(WriteBlock(list), block);
    // Keyed again once written.
    EXPECT_EQ(list.TransparentColor(), clBlue);
    EXPECT_EQ(list.Bitmap().GetPixel(blue[0], 0), clBlack);
}

TEST_F(FrameStreamTest, WriteReadWriteGivesEqualBytes)
{
    // Black is the delicate key: it is also the colour that keyed pixels are given.
    for (COLORREF color : { clBlack, clBlue, clRed }) {
        auto list = MakeList({ { "only", 11, 5 } }, color);
        const auto first = WriteBlock(*list);
        TMemoryStream stream(first);
        TFrameList reread(color);
        reread.ReadData(stream);
        EXPECT_EQ(WriteBlock(reread), first);
        EXPECT_EQ(stream.Position(), int64_t(first.size()));
    }
}

TEST_F(FrameStreamTest, LeftoverNameBytesTravel)
{
    // The name field is wider than the name. Lookups must see just "a", while the bytes behind it
    // have to survive reading and writing, or the block would not come back equal.
    const auto block = HandMadeBlock("eftover");
    TMemoryStream stream(block);
    TFrameList list(clBlue);
    list.ReadData(stream);
    EXPECT_EQ(list.Frames(0).Name().Text(), "a");
    EXPECT_EQ(list.IndexOf("a"), 0);
    EXPECT_EQ(list.Frames(0).Name().Bytes()[2], 'e');
    EXPECT_EQ(WriteBlock(list), block);
}

TEST_F(FrameStreamTest, EmptyBlocks)
{
    TFrameList list;
    list.Bitmap().SetSize(3, 2);
    // Six zero bytes are what an empty list writes: a count of 0 and a picture size of 0. Reading
    // stops after the count, so the position ends at 2 and the size field is left unread.
    const std::vector<uint8_t> six(6, 0);
    TMemoryStream stream(six);
    list.ReadData(stream);
    EXPECT_EQ(stream.Position(), 2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.HasStrip());
    EXPECT_EQ(list.Bitmap().Width(), 3); // untouched
    EXPECT_EQ(list.Mask().Width(), 0);

    TFrameList fresh(clBlue);
    EXPECT_EQ(WriteBlock(fresh), six);

    // A negative count reads as no frames and no strip, whatever follows.
    std::vector<uint8_t> negative;
    PutI16(negative, -1);
    PutFrameRecord(negative, "x", 0, 0, 1, 1);
    TMemoryStream negativeStream(negative);
    TFrameList other;
    other.ReadData(negativeStream);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(negativeStream.Position(), 2);

    // Count 1 with an empty strip picture, and a frame that is empty too (a larger one is
    // refused, see below).
    std::vector<uint8_t> noStrip;
    // With a count above zero the size field is read even when it is 0. The 0 x 0 frame passes the
    // size check since it does not exceed the empty strip.
    PutI16(noStrip, 1);
    PutFrameRecord(noStrip, "x", 0, 0, 0, 0);
    PutU32(noStrip, 0);
    TMemoryStream noStripStream(noStrip);
    TFrameList withoutPicture(clBlue);
    withoutPicture.ReadData(noStripStream);
    EXPECT_EQ(withoutPicture.Count(), 1);
    EXPECT_TRUE(withoutPicture.Bitmap().Empty());
    EXPECT_TRUE(withoutPicture.Mask().Empty());
    EXPECT_EQ(WriteBlock(withoutPicture), noStrip);
}

// Reads a block that must fail; returns the error text and the list's frame count.
struct Failure {
    std::string Message;
    // Frames the list still held after the error, that is, those whose records were read
    // completely.
    int32_t Frames;
    bool MaskBuilt;
};

// Only the named error type is caught; another type leaves the helper and fails the test. The list
// is declared outside the try block so that its state can still be examined in the handler. If
// nothing is thrown, a failure is recorded and an empty result returned.
template <typename Error> Failure ReadFailing(const std::vector<uint8_t>& block)
{
    TBytesStream stream(block);
    TFrameList list(clBlue);
    try {
        list.ReadData(stream);
    } catch (const Error& e) {
        return { e.what(), list.Count(), !list.Mask().Empty() };
    }
    ADD_FAILURE() << "no error for a block of " << block.size() << " bytes";
    return {};
}

TEST_F(FrameStreamTest, TestByteNotZeroInTheSecondRecord)
{
    std::vector<uint8_t> block;
    PutI16(block, 3);
    PutFrameRecord(block, "a", 0, 0, 9, 6);
    PutFrameRecord(block, "bb", 9, 0, 7, 4, 1);
    PutFrameRecord(block, "ccc", 16, 0, 5, 6);
    const Failure failure = ReadFailing<EFrame>(block);
    EXPECT_EQ(failure.Message, "Frame.ReadData: TestByte not equal to zero");
    // The first record stays in the list; the one with the bad byte is not added, and the third is
    // not reached.
    EXPECT_EQ(failure.Frames, 1);
    EXPECT_FALSE(failure.MaskBuilt);
}

TEST_F(FrameStreamTest, EveryCutShortBlockIsAReadError)
{
    const auto block = HandMadeBlock();
    for (size_t size = 0; size < block.size(); ++size) {
        const std::vector<uint8_t> cut(block.begin(), block.begin() + long(size));
        const Failure failure = ReadFailing<EReadError>(cut);
        EXPECT_EQ(failure.Message, "Stream read error") << size;
        // After the 2-byte count each 90 bytes complete a record: 91 bytes give 0 frames, 92 give
        // 1, 272 give 3. The cap of 3 covers cuts inside the picture, and the test for size below
        // 2 keeps the unsigned subtraction from wrapping.
        const int32_t complete = size < 2 ? 0 : int32_t(std::min<size_t>((size - 2) / 90, 3));
        EXPECT_EQ(failure.Frames, complete) << size;
        EXPECT_FALSE(failure.MaskBuilt) << size;
    }
}

TEST_F(FrameStreamTest, BadStripPictures)
{
    auto block = HandMadeBlock();
    // The picture starts at 276. Offset 1 is the second letter of the "BM" signature, and offset
    // 14 is the low byte of the info header's size, normally 40.
    const size_t bmp = 2 + 3 * 90 + 4;
    auto badMagic = block;
    badMagic[bmp + 1] = 'X';
    auto badHeader = block;
    badHeader[bmp + 14] = 41;
    for (const auto& bad : { badMagic, badHeader }) {
        const Failure failure = ReadFailing<EInvalidGraphic>(bad);
        EXPECT_EQ(failure.Message, "Bitmap image is not valid");
        EXPECT_EQ(failure.Frames, 3);
        EXPECT_FALSE(failure.MaskBuilt);
    }
    // A strip size beyond the end of the block.
    auto longSize = block;
    // Offset 275 is the high byte of the little-endian size, so the picture claims at least
    // 0x7F000000 bytes.
    longSize[2 + 3 * 90 + 3] = 0x7F;
    EXPECT_EQ(ReadFailing<EReadError>(longSize).Message, "Stream read error");
}

// The scratch bitmap grows to twice a frame's size: a record claiming a frame larger than the
// strip that follows (a few bytes asking for hundreds of megabytes) is refused, and the scratch
// bitmap, kept alive here by another list, has not grown for it.
TEST_F(FrameStreamTest, FrameLargerThanTheStripIsRefusedBeforeTheScratchBitmapGrows)
{
    auto keeper = MakeList({ { "small", 3, 2 } }, clBlue);
    ASSERT_NE(TempBitmap(), nullptr);
    const int64_t scratchBefore = int64_t(TempBitmap()->Width()) * TempBitmap()->Height();

    struct Case {
        const char* Name;
        int Width, Height;
        bool WithStrip;
    };
    // The first two cases exceed the 21 x 6 strip by a single pixel in one direction, so width and
    // height must each be checked. Without a strip even 4 x 4 is too large.
    for (const Case& c : { Case { "wider", 22, 6, true }, Case { "higher", 9, 7, true },
             Case { "huge", 4096, 4096, true }, Case { "no strip", 4, 4, false } }) {
        std::vector<uint8_t> block;
        PutI16(block, 2);
        PutFrameRecord(block, "a", 0, 0, 9, 6);
        PutFrameRecord(block, "big", 0, 0, c.Width, c.Height);
        if (c.WithStrip) {
            const auto bmp = HandMadeBmp(MakeStrip(ThreeSmall)); // 21 x 6
            PutU32(block, uint32_t(bmp.size()));
            block.insert(block.end(), bmp.begin(), bmp.end());
        } else {
            PutU32(block, 0);
        }
        const Failure failure = ReadFailing<EFrame>(block);
        EXPECT_EQ(failure.Message, "Frame.ReadData: frame larger than the strip") << c.Name;
        EXPECT_FALSE(failure.MaskBuilt) << c.Name;
        // The area must be unchanged even though an acceptable 9 x 6 frame was read ahead of the
        // big one.
        EXPECT_EQ(int64_t(TempBitmap()->Width()) * TempBitmap()->Height(), scratchBefore) << c.Name;
    }

    // A frame exactly as large as the strip reads.
    std::vector<uint8_t> block;
    PutI16(block, 1);
    PutFrameRecord(block, "all", 0, 0, 21, 6);
    const auto bmp = HandMadeBmp(MakeStrip(ThreeSmall));
    PutU32(block, uint32_t(bmp.size()));
    block.insert(block.end(), bmp.begin(), bmp.end());
    TBytesStream stream(block);
    TFrameList list(clBlue);
    list.ReadData(stream);
    EXPECT_EQ(list.Count(), 1);
    // The bound is 2 * 21 - 1, for two copies of the full-width frame overlapping by one pixel.
    EXPECT_GE(TempBitmap()->Width(), 41);
}

TEST_F(FrameStreamTest, HugeCountEndsAtTheEndOfTheBlock)
{
    std::vector<uint8_t> block;
    // This is the largest 16-bit count. The read must end when the second record is missing,
    // keeping the one frame that was complete.
    PutI16(block, 32767);
    PutFrameRecord(block, "a", 0, 0, 9, 6);
    const Failure failure = ReadFailing<EReadError>(block);
    EXPECT_EQ(failure.Frames, 1);
}

// A stream that takes only its first Limit bytes.
class TShortStream : public TMemoryStream {
public:
    explicit TShortStream(size_t limit)
        : Limit(limit)
    {
    }
    // Stores what still fits and passes on the base class's result for the shortened count. With a
    // limit of 100 and 92 bytes held, a 90-byte write is cut to 8. The comparison guards the
    // unsigned subtraction against wrapping.
    size_t Write(const void* buffer, size_t count) override
    {
        const size_t room = Limit > Bytes().size() ? Limit - Bytes().size() : 0;
        return TMemoryStream::Write(buffer, std::min(count, room));
    }
    size_t Limit;
};

TEST_F(FrameStreamTest, AFailedWriteLeavesTheStripKeyed)
{
    auto list = MakeList(ThreeSmall, clBlue);
    const TRect all = Bounds(0, 0, 21, 6);
    const auto keyed = Pixels(list->Bitmap(), all);
    const auto mask = Pixels(list->Mask(), all);
    // The limits fail the write at different stages: 0 at the count, 100 inside the second record,
    // which spans 92 to 181, and 300 inside the picture, which starts at 276. The same list is
    // used throughout, so each attempt also starts from the state the previous failure left.
    for (size_t limit : { size_t(0), size_t(100), size_t(300) }) {
        TShortStream stream(limit);
        EXPECT_THROW(list->WriteData(stream), EWriteError) << limit;
        EXPECT_EQ(list->TransparentColor(), clBlue);
        EXPECT_EQ(Pixels(list->Bitmap(), all), keyed) << limit;
        EXPECT_EQ(Pixels(list->Mask(), all), mask) << limit;
    }
}

// Eighty frames in five groups of sixteen over a 10085 × 217 strip, 8 bits per pixel.
std::vector<FrameSpec> LeafLayout()
{
    std::vector<FrameSpec> frames;
    const char* numbers[]
        = { "30", "02", "04", "06", "08", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "" };
    for (int group = 1; group <= 5; ++group)
        for (int i = 0; i < 16; ++i) {
            const int n = (group - 1) * 16 + i;
            // Heights vary from 98 to 98 + 118 = 216, so the strip's 217 comes solely from the
            // frame changed below.
            frames.push_back({ "blad" + std::to_string(group) + "_" + numbers[i], 126, 98 + (n * 29) % 119 });
        }
    // The other 79 frames take 79 * 126 = 9954 columns, leaving 131 for the last.
    frames.back().Width = 10085 - 79 * 126;
    frames[5].Height = 217;
    return frames;
}

TEST_F(FrameStreamTest, LeafSizedBlockRoundTripsExactly)
{
    const auto layout = LeafLayout();
    auto list = MakeList(layout, clBlue);
    ASSERT_EQ(list->Bitmap().Width(), 10085);
    ASSERT_EQ(list->Bitmap().Height(), 217);
    const auto block = WriteBlock(*list);
    // Rows are padded to a multiple of 4, so 10085 pixels take 10088 bytes; 217 rows and 1078
    // bytes of headers and colour table make 2,190,174.
    ASSERT_EQ(block.size(), 2197380u); // 2 + 80·90 + 4 + 2,190,174
    const size_t bmp = 2 + 80 * 90 + 4;
    EXPECT_EQ(block[bmp], 'B');
    EXPECT_EQ(block[bmp + 10] | (block[bmp + 11] << 8), 1078); // pixel rows after a 256-colour table
    EXPECT_EQ(block[bmp + 28], 8); // bits per pixel

    TBytesStream stream(block);
    TFrameList reread(clBlue);
    reread.ReadData(stream);
    EXPECT_EQ(stream.Position(), int64_t(block.size()));
    EXPECT_EQ(reread.Count(), 80);
    // This name is also the start of the group's other fifteen names at 64 to 78, so a prefix
    // match would return 64 instead.
    EXPECT_EQ(reread.IndexOf("blad5_"), 79);
    EXPECT_EQ(WriteBlock(reread), block);
}

} // namespace
