/*
 * Exercises sequences and their steps in memory: naming, lookup, resolving a step to a frame, and
 * assignment. SpriteWithSequence supplies most tests with a sprite, three frames and one sequence
 * of four steps. A step stores a frame name, not an index, and finds the frame through its sprite
 * at the time of the call, so renaming frames or changing the sprite changes the result. The error
 * cases fix both the exception types and several message texts.
 */
#include "SpriteFixtures.h"

#include "sprite/Sprsqnce.h"

#include <gtest/gtest.h>

#include <string>

using namespace fixtures;

namespace {

// Shared step time; comparing it with == checks the stored value without going through a decimal
// conversion.
const TReal48 Tenth(0.1L);

// A sprite with frames "blad1_", "blad1_02", "blad1_04" and a sequence "WAAI1" over them.
struct SpriteWithSequence {
    // Sprite has to be declared before Sequences, which takes its address on construction and is
    // destroyed first.
    TTestSprite Sprite { "1.1e" };
    TSequenceList Sequences { &Sprite };

    SpriteWithSequence()
    {
        Sprite.Frames.AddFrame("blad1_", 0, 0, 4, 4);
        Sprite.Frames.AddFrame("blad1_02", 4, 0, 4, 4);
        Sprite.Frames.AddFrame("blad1_04", 8, 0, 4, 4);
        auto sequence = std::make_unique<TSequence>(&Sprite);
        sequence->Name().Set("WAAI1");
        // The steps name the frames in another order than the frame list holds them, so a step
        // index cannot pass for a frame index: steps 0, 1 and 2 resolve to frames 1, 2 and 0, and
        // step 3 to none.
        sequence->AddStep("blad1_02", -1, 0, 0, Tenth);
        sequence->AddStep("blad1_04", 76, -39, 2, Tenth);
        sequence->AddStep("blad1_", 88, -35, 0, TReal48(0.25L));
        sequence->AddStep("missing", 5, 6, 7, Tenth);
        Sequences.Add(std::move(sequence));
    }
};

TEST(Sequence, NewSequenceNameAndRenameLeftovers)
{
    TSequence sequence(nullptr);
    EXPECT_EQ(sequence.Name().Text(), "New Sequence");
    // The twelve characters of the default name fill bytes 1 to 12, so byte 13 is the first unused
    // one.
    EXPECT_EQ(sequence.Name().Bytes()[13], 0);
    EXPECT_TRUE(sequence.Spare().IsZero());
    sequence.Name().Set("WAAI4");
    EXPECT_EQ(sequence.Name().Text(), "WAAI4");
    // "WAAI4" overwrites bytes 1 to 5 only. Bytes 6 to 12 still hold the tail of "New Sequence",
    // and the written block below carries them as well.
    EXPECT_EQ(std::string(sequence.Name().Bytes().begin() + 6, sequence.Name().Bytes().begin() + 13), "equence");

    TSequenceList list(nullptr);
    auto owned = std::make_unique<TSequence>(nullptr);
    owned->Name().Set("WAAI4");
    list.Add(std::move(owned));
    const auto block = WriteBlock(list);
    ASSERT_EQ(block.size(), 2u + 81 + 2);
    EXPECT_EQ(std::string(block.begin() + 2, block.begin() + 2 + 13), "\x05WAAI4equence");
}

TEST(Sequence, LookupsExactForStepsCaseInsensitiveForSequences)
{
    SpriteWithSequence s;
    EXPECT_EQ(s.Sequences.IndexOf("WAAI1"), 0);
    EXPECT_EQ(s.Sequences.IndexOf("waai1"), 0);
    EXPECT_EQ(s.Sequences.IndexOf("wAaI1"), 0);
    // Blanks count: a trailing space makes it another name.
    EXPECT_EQ(s.Sequences.IndexOf("WAAI1 "), -1);
    EXPECT_EQ(s.Sequences.IndexOf("WAAI2"), -1);
    const TSequence& sequence = s.Sequences.Sequences(0);
    EXPECT_EQ(sequence.IndexOf("blad1_02"), 0);
    EXPECT_EQ(sequence.IndexOf("BLAD1_02"), -1);
    EXPECT_EQ(sequence.IndexOf("blad1_"), 2);
    // Comparing addresses shows that the lookup returns the stored sequence and not a copy.
    EXPECT_EQ(&s.Sequences.SequenceByName("waai1"), &sequence);
}

TEST(Sequence, SequenceByNameNotFound)
{
    SpriteWithSequence s;
    // The message quotes at most 80 characters of the name, so 100 letters come out as 80. An
    // empty name leaves two spaces in a row.
    const struct {
        std::string Name;
        std::string Message;
    } cases[] = {
        { "WAAI9", "SequenceByName: WAAI9 not found" },
        { "", "SequenceByName:  not found" },
        { std::string(100, 'z'), "SequenceByName: " + std::string(80, 'z') + " not found" },
    };
    for (const auto& c : cases) {
        try {
            s.Sequences.SequenceByName(c.Name);
            ADD_FAILURE() << c.Name;
        } catch (const ESprite& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
}

TEST(Sequence, GetStepResolvesFramesByNameOnEveryCall)
{
    SpriteWithSequence s;
    const TSequence& sequence = s.Sequences.Sequences(0);
    // The 99s and the time of 1.0 show that GetStep writes each output, even where the result is
    // zero.
    int32_t frame = 99, dx = 99, dy = 99, dz = 99;
    TReal48 time(1.0L);

    // Index -1 is allowed and stands for the state before playing: the frame of step 0, with no
    // move and no time.
    sequence.GetStep(-1, frame, dx, dy, dz, time);
    EXPECT_EQ(frame, 1); // step 0 shows "blad1_02"
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(dz, 0);
    EXPECT_TRUE(time.IsZero());

    sequence.GetStep(1, frame, dx, dy, dz, time);
    EXPECT_EQ(frame, 2);
    EXPECT_EQ(dx, 76);
    EXPECT_EQ(dy, -39);
    EXPECT_EQ(dz, 2);
    EXPECT_EQ(time, Tenth);

    // A name without a frame gives index -1 here without an exception, while Frame() on the same
    // step throws.
    sequence.GetStep(3, frame, dx, dy, dz, time);
    EXPECT_EQ(frame, -1); // "missing" is no frame
    EXPECT_THROW(sequence.FrameRefs(3).Frame(), EListError);
    EXPECT_EQ(&sequence.FrameRefs(2).Frame(), &s.Sprite.Frames.Frames(0));

    // Renaming a frame changes what the step resolves to.
    s.Sprite.Frames.Frames(0).Name().Set("renamed");
    sequence.GetStep(2, frame, dx, dy, dz, time);
    EXPECT_EQ(frame, -1);

    // Four steps allow the indexes -1 to 3. In an empty sequence -1 fails too, as there is no step
    // 0 to take the frame from.
    EXPECT_THROW(sequence.GetStep(4, frame, dx, dy, dz, time), EListError);
    EXPECT_THROW(sequence.GetStep(-2, frame, dx, dy, dz, time), EListError);
    TSequence empty(&s.Sprite);
    EXPECT_THROW(empty.GetStep(-1, frame, dx, dy, dz, time), EListError);
    EXPECT_THROW(s.Sequences.Sequences(1), EListError);
}

TEST(Sequence, StepsNeedASprite)
{
    TFrameRef orphan(nullptr);
    EXPECT_THROW(orphan.FrameIndex(), EInvalidCast);
    EXPECT_THROW(orphan.Frame(), EInvalidCast);
    // A plain TVSprite is not enough; the step's lookup fails with the same exception as for a
    // null sprite.
    TVSprite notASprite;
    TFrameRef step(&notASprite);
    try {
        step.FrameIndex();
        ADD_FAILURE();
    } catch (const EInvalidCast& e) {
        EXPECT_STREQ(e.what(), "Invalid class typecast");
    }
}

TEST(Sequence, AssignCopiesAndPointsAtTheSourceSprite)
{
    SpriteWithSequence s;
    TTestSprite other("1.1e");
    TSequenceList copy(&other);
    // The copy starts with a sequence of its own, so the count of 1 after Assign shows that the
    // old content is replaced and not added to.
    copy.Add(std::make_unique<TSequence>(&other));
    copy.Assign(s.Sequences);
    EXPECT_EQ(copy.Sprite(), &s.Sprite);
    ASSERT_EQ(copy.Count(), 1);
    const TSequence& sequence = copy.Sequences(0);
    EXPECT_EQ(sequence.Name().Text(), "WAAI1");
    EXPECT_EQ(sequence.Sprite(), &s.Sprite);
    ASSERT_EQ(sequence.Count(), 4);
    EXPECT_EQ(sequence.FrameRefs(1).Sprite(), &s.Sprite);
    EXPECT_EQ(sequence.FrameRefs(1).FrameIndex(), 2); // resolved against the source's frames
    EXPECT_EQ(WriteBlock(copy), WriteBlock(s.Sequences));
    // Independent steps.
    s.Sequences.Sequences(0).FrameRefs(1).SetMove(1, 1, 1);
    EXPECT_EQ(sequence.FrameRefs(1).DX(), 76);

    try {
        // Source and target types must match. The message names the source type first, then the
        // target.
        copy.Assign(s.Sequences.Sequences(0));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TSequence to a TSequenceList");
    }
    TFrameRef step(nullptr);
    EXPECT_THROW(step.Assign(copy), EConvertError);
}

} // namespace
