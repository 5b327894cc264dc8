/*
 * Checks the binary form of TSequenceList against blocks put together byte by byte. SmallBlock and
 * PutStep lay out the expected bytes, a stream feeds them to ReadData, and the tests then compare
 * the stream position, the fields read, or the bytes that WriteBlock gets back from the list. The
 * sprite passed to the list takes part in reading, because its version text decides whether a step
 * carries a DZ value. Damaged input is covered too: negative counts and blocks cut at each
 * possible length.
 */
#include "SpriteFixtures.h"

#include "platform/core/Stream.h"
#include "sprite/Sprsqnce.h"

#include <gtest/gtest.h>

#include <string>

using namespace fixtures;

namespace {

// The six stored bytes of a step's time; the first test expects them to read as TReal48(0.1L).
const uint8_t TenthBytes[6] = { 0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C };

// One step record is 81 name bytes, two or three 16-bit moves and 6 time bytes, so 93 bytes with
// DZ and 91 without. Without DZ the dz argument is dropped.
void PutStep(std::vector<uint8_t>& out, const std::string& name, int dx, int dy, int dz, bool withDZ,
    const std::string& leftover = "")
{
    PutName(out, name, leftover);
    PutI16(out, int16_t(dx));
    PutI16(out, int16_t(dy));
    if (withDZ)
        PutI16(out, int16_t(dz));
    out.insert(out.end(), TenthBytes, TenthBytes + 6);
}

// Two sequences of two steps each, in the older or newer step form.
std::vector<uint8_t> SmallBlock(bool withDZ, const std::string& stepLeftover = "")
{
    // A 16-bit count precedes the sequences, and another follows each sequence name. The newer
    // form takes 2 + 2 * (81 + 2 + 2 * 93) = 540 bytes, the older 532. Only the first step gets
    // stepLeftover; both sequence names carry "equence" behind their five characters.
    std::vector<uint8_t> block;
    PutI16(block, 2);
    PutName(block, "WAAI4", "equence");
    PutI16(block, 2);
    PutStep(block, "blad4_", 1, 1, 3, withDZ, stepLeftover);
    PutStep(block, "blad4_02", -9, -25, -4, withDZ);
    PutName(block, "WAAI1", "equence");
    PutI16(block, 2);
    PutStep(block, "blad1_", -1, 0, 5, withDZ);
    PutStep(block, "blad1_02", 76, -39, 6, withDZ);
    return block;
}

TEST(SequenceStream, ReadsAndWritesTheSameBytes)
{
    TTestSprite sprite("1.1e");
    const auto block = SmallBlock(true);
    TMemoryStream stream(block);
    TSequenceList list(&sprite);
    list.ReadData(stream);
    // A reader that took the wrong step form would stop at another position, so this catches a
    // layout mismatch even where the fields look right.
    EXPECT_EQ(stream.Position(), int64_t(block.size()));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Sequences(1).Name().Text(), "WAAI1");
    EXPECT_EQ(list.Sequences(1).Sprite(), &sprite);
    const TFrameRef& step = list.Sequences(1).FrameRefs(1);
    EXPECT_EQ(step.Name().Text(), "blad1_02");
    EXPECT_EQ(step.DX(), 76);
    EXPECT_EQ(step.DY(), -39);
    EXPECT_EQ(step.DZ(), 6);
    EXPECT_EQ(step.Sprite(), &sprite);
    EXPECT_EQ(step.Time().ToLongDouble(), TReal48(0.1L).ToLongDouble());
    EXPECT_EQ(WriteBlock(list), block);
}

TEST(SequenceStream, EmptyList)
{
    TSequenceList list(nullptr);
    // An empty list is just its 16-bit count of zero, and neither direction needs a sprite for it.
    EXPECT_EQ(WriteBlock(list), (std::vector<uint8_t> { 0, 0 }));
    const std::vector<uint8_t> zero { 0, 0 };
    TMemoryStream stream(zero);
    list.ReadData(stream);
    EXPECT_EQ(list.Count(), 0);
}

TEST(SequenceStream, VersionTextDecidesTheStepForm)
{
    // The versions compare as text, character by character, with the change at "1.1b": "2" is
    // newer although it is shorter, and "1.1B" is older because capitals sort before small
    // letters.
    const struct {
        const char* Version;
        bool WithDZ;
    } cases[] = {
        { "", false },
        { "1.1", false }, // a proper prefix is smaller
        { "1.1a", false },
        { "1.0z", false },
        { "1.1B", false }, // capital B sorts below b
        { "1.1b", true },
        { "1.1e", true },
        { "1.1b0", true },
        { "1.2", true },
        { "2", true },
    };
    for (const auto& c : cases) {
        TTestSprite sprite(c.Version);
        const auto block = SmallBlock(c.WithDZ);
        EXPECT_EQ(block.size(), 2 + 2 * (81 + 2 + 2 * (c.WithDZ ? 93u : 91u)));
        TMemoryStream stream(block);
        TSequenceList list(&sprite);
        list.ReadData(stream);
        EXPECT_EQ(stream.Position(), int64_t(block.size())) << c.Version;
        ASSERT_EQ(list.Count(), 2) << c.Version;
        EXPECT_EQ(list.Sequences(0).FrameRefs(1).DY(), -25) << c.Version;
        // Step 1 of the first sequence was built with dz -4. The older form has no place for it,
        // so it reads as 0.
        EXPECT_EQ(list.Sequences(0).FrameRefs(1).DZ(), c.WithDZ ? -4 : 0) << c.Version;
        // The writer always writes the newer form.
        EXPECT_EQ(WriteBlock(list).size(), SmallBlock(true).size()) << c.Version;
    }
    // Without a sprite the text is empty: the older form.
    TSequenceList orphan(nullptr);
    const auto older = SmallBlock(false);
    TMemoryStream stream(older);
    orphan.ReadData(stream);
    EXPECT_EQ(stream.Position(), int64_t(older.size()));
}

TEST(SequenceStream, StepNamesDropLeftoversSequenceNamesKeepThem)
{
    TTestSprite sprite("1.1e");
    // "blad4_" fills bytes 1 to 6 behind the length byte, so the junk starts at byte 7, which must
    // read as 0. "WAAI4" ends at byte 5, so its leftover starts at byte 6 and must survive.
    const auto withLeftover = SmallBlock(true, "junk");
    TMemoryStream stream(withLeftover);
    TSequenceList list(&sprite);
    list.ReadData(stream);
    EXPECT_EQ(list.Sequences(0).FrameRefs(0).Name().Text(), "blad4_");
    EXPECT_EQ(list.Sequences(0).FrameRefs(0).Name().Bytes()[7], 0);
    EXPECT_EQ(list.Sequences(0).Name().Bytes()[6], 'e');
    EXPECT_EQ(WriteBlock(list), SmallBlock(true)); // the step's leftover is zeros now
}

TEST(SequenceStream, TimesTravelUnchanged)
{
    // One sequence with one step. The time reads as zero, yet its six bytes must come back as they
    // were, so a step has to keep the stored bytes and not a converted number.
    std::vector<uint8_t> block;
    PutI16(block, 1);
    PutName(block, "S");
    PutI16(block, 1);
    PutName(block, "f");
    PutI16(block, 1);
    PutI16(block, 2);
    PutI16(block, 3);
    const uint8_t odd[6] = { 0, 1, 2, 3, 4, 0x85 }; // exponent 0 with junk behind it
    block.insert(block.end(), odd, odd + 6);
    TSequenceList list(nullptr);
    TTestSprite sprite("1.1e");
    TSequenceList withSprite(&sprite);
    TMemoryStream stream(block);
    withSprite.ReadData(stream);
    EXPECT_EQ(withSprite.Sequences(0).FrameRefs(0).Time().ToLongDouble(), 0.0L);
    EXPECT_EQ(WriteBlock(withSprite), block);
}

TEST(SequenceStream, NegativeCountsReadAsNone)
{
    // The block ends right after the count of -5, so trying to read even one step would run into
    // the end of the stream and throw.
    std::vector<uint8_t> block;
    PutI16(block, 1);
    PutName(block, "WAAI1");
    PutI16(block, -5);
    TSequenceList list(nullptr);
    TMemoryStream stream(block);
    list.ReadData(stream);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Sequences(0).Count(), 0);

    std::vector<uint8_t> negative;
    PutI16(negative, -1);
    TSequenceList empty(nullptr);
    TMemoryStream negativeStream(negative);
    empty.ReadData(negativeStream);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(SequenceStream, EveryCutShortBlockIsAReadErrorKeepingWhatWasComplete)
{
    TTestSprite sprite("1.1e");
    const auto block = SmallBlock(true);
    // Size of one whole sequence of the block: 269 bytes.
    const size_t sequenceSize = 81 + 2 + 2 * 93;
    for (size_t size = 0; size < block.size(); ++size) {
        const std::vector<uint8_t> cut(block.begin(), block.begin() + long(size));
        TBytesStream stream(cut);
        TSequenceList list(&sprite);
        try {
            list.ReadData(stream);
            ADD_FAILURE() << size;
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
        // A sequence joins the list only once its last step has been read. With 270 bytes the
        // first still lacks one, so the list is empty; from 271 to 539 bytes it holds one
        // sequence. Below 2 bytes the count itself is cut, and the test also keeps size - 2 from
        // wrapping around.
        const size_t complete = size < 2 ? 0 : (size - 2) / sequenceSize;
        EXPECT_EQ(size_t(list.Count()), complete) << size;
    }
}

// Five sequences of sixteen steps, as the leaves sprite carries them.
TEST(SequenceStream, LeafSizedListRoundTrips)
{
    TTestSprite sprite("1.1e");
    TSequenceList list(&sprite);
    for (const char* name : { "WAAI4", "WAAI1", "WAAI2", "WAAI3", "WAAI5" }) {
        auto sequence = std::make_unique<TSequence>(&sprite);
        // Set replaces the default name "New Sequence" but leaves the bytes behind the new text,
        // which is where the "equence" checked below comes from.
        sequence->Name().Set(name);
        for (int step = 0; step < 16; ++step)
            sequence->AddStep(
                std::string("blad") + name[4] + "_" + std::to_string(step), step, -step, 0, TReal48(0.1L));
        list.Add(std::move(sequence));
    }
    const auto block = WriteBlock(list);
    ASSERT_EQ(block.size(), 7857u); // 2 + 5·(81 + 2 + 16·93)
    EXPECT_EQ(std::string(block.begin() + 2, block.begin() + 15), "\x05WAAI4equence");
    TMemoryStream stream(block);
    TSequenceList reread(&sprite);
    reread.ReadData(stream);
    EXPECT_EQ(stream.Position(), 7857);
    // The list keeps the order of adding, not of the names, so "WAAI3" is at index 3 behind WAAI4,
    // WAAI1 and WAAI2.
    EXPECT_EQ(reread.IndexOf("waai3"), 3);
    EXPECT_EQ(WriteBlock(reread), block);
}

} // namespace
