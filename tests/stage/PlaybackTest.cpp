// Sequence playback on the virtual clock: steps, repeat counts, the finish event, chaining,
// start steps, intervals, and late destruction after Release.
#include "tests/stage/StageFixture.h"

using namespace stage;

namespace {

// The position of a name here is the frame index the tests expect, so the order must match the
// frames that NewSprite makes.
const char* const FrameNames[] = { "red", "green", "yellow" };

// Hears when a component is destroyed.
class TWatcher : public TComponent {
public:
    // The watcher has no owner and lives in the test itself. Registering with the watched
    // component makes that component's destruction arrive in Notification.
    explicit TWatcher(TComponent* watched)
        : TComponent(nullptr)
    {
        FreeNotification(watched);
    }
    bool Gone = false;

protected:
    // Gone is set on removal and not reset, so a test can ask for it long after the component is
    // destroyed.
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove)
            Gone = true;
    }
};

class PlaybackTest : public StageTest {
protected:
    // Starting at (0, 0) lets the tests read X and Y directly as the sum of the offsets applied so
    // far. As each Walk step moves by a different amount, X also tells how far playback has come:
    // WalkX(14) is 120 and WalkX(15) is 136.
    void SetUp() override
    {
        StageTest::SetUp();
        Sprite = NewSprite();
        // "Walk": 16 steps of 0.1 s; step i shows frame i mod 3 and moves right by i + 1.
        TSequence& walk = AddSequence("Walk");
        for (int i = 0; i < 16; ++i)
            walk.AddStep(FrameNames[i % 3], i + 1, 0, 0, TReal48(0.1L));
        // "Hop": 3 steps that move down.
        TSequence& hop = AddSequence("Hop");
        hop.AddStep("yellow", 0, 100, 0, TReal48(0.1L));
        hop.AddStep("green", 0, 200, 0, TReal48(0.1L));
        hop.AddStep("red", 0, 300, 0, TReal48(0.1L));
        Sprite->MoveTo(0, 0, 0, 0, true);
    }

    TSequence& AddSequence(const std::string& name)
    {
        // Add returns the sequence now held by the list, so the caller can still append steps to
        // it.
        auto sequence = std::make_unique<TSequence>(Sprite);
        sequence->Name().Set(name);
        return Sprite->SequenceList().Add(std::move(sequence));
    }

    // The x reached after the steps 0 … last have been applied.
    static int WalkX(int last) { return (last + 1) * (last + 2) / 2; }

    TSprite* Sprite = nullptr;
};

} // namespace

// PlaySequence runs the first tick itself. A tick applies the offsets of the current step and then
// shows the next one, which is why X belongs to step 0 while the frame and the interval belong to
// step 1.
TEST_F(PlaybackTest, FirstStepHappensInsideTheCall)
{
    int moves = 0;
    Sprite->OnMove = [&](TObject*, int32_t&, int32_t&) { ++moves; };
    Sprite->PlaySequence("Walk", 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(Sprite->X(), 1) << "moved by step 0's offsets";
    EXPECT_EQ(Sprite->FrameIndex(), 1) << "showing step 1's frame";
    EXPECT_EQ(Sprite->StepIndex(), 1);
    EXPECT_TRUE(Sprite->Timer().Enabled());
    EXPECT_EQ(Sprite->Timer().Interval(), 100u);
    EXPECT_EQ(OnStage(1, 0), clLime);

    Screen->Advance(100);
    // Steps 0 and 1 have been applied: 1 + 2 = 3.
    EXPECT_EQ(Sprite->X(), WalkX(1));
    EXPECT_EQ(Sprite->FrameIndex(), 2);
}

// The first tick falls at 0 ms, so the sixteenth, which ends the pass, falls at 1500 ms; later
// passes end at 3100 and 4700 ms. The handler gets the count already lowered, so 3 is seen as 2,
// 1, 0, and playback stops at 0. A count of -1 stays -1.
TEST_F(PlaybackTest, RepeatCountsDecideWhenPlaybackStops)
{
    struct Case {
        int32_t Count;
        uint32_t Run;
        std::vector<int32_t> Seen;
        bool Playing;
    };
    // Pass ends come at 1500 ms and then every 1600 ms.
    const Case cases[] = {
        { 1, 1499, {}, true },
        { 1, 5000, { 0 }, false },
        { 3, 4700, { 2, 1, 0 }, false },
        { 3, 4699, { 2, 1 }, true },
        { -1, 4700, { -1, -1, -1 }, true },
    };
    for (const auto& c : cases) {
        // The case before may have left the sprite playing, so the timer is stopped and the
        // position reset first.
        Sprite->Timer().SetEnabled(false);
        Sprite->MoveTo(0, 0, 0, 0, true);
        std::vector<int32_t> seen;
        Sprite->OnFinishSequence = [&](TObject* sender, int32_t& count) {
            EXPECT_EQ(sender, Sprite);
            seen.push_back(count);
        };
        Sprite->PlaySequence("Walk", c.Count);
        Screen->Advance(c.Run);
        EXPECT_EQ(seen, c.Seen) << c.Count << " for " << c.Run;
        EXPECT_EQ(Sprite->Timer().Enabled(), c.Playing) << c.Count << " for " << c.Run;
    }
}

// The tick at 1400 ms applies step 14 and shows step 15. The one at 1500 ms ends the pass, so the
// 16 pixels of step 15 are left out and X stays at 120.
TEST_F(PlaybackTest, APassThatEndsPlaybackKeepsTheLastFrameWithoutItsOffsets)
{
    Sprite->PlaySequence("Walk", 1);
    Screen->Advance(1500);
    EXPECT_FALSE(Sprite->Timer().Enabled());
    EXPECT_EQ(Sprite->FrameIndex(), 15 % 3);
    EXPECT_EQ(Sprite->X(), WalkX(14));
    EXPECT_EQ(Sprite->StepIndex(), 0);
    Screen->Advance(1000);
    EXPECT_EQ(Sprite->X(), WalkX(14));
}

// When playback goes on, the last step's offsets do count: X is 136 after one pass and 272 after
// two.
TEST_F(PlaybackTest, EndlessPlaybackWrapsToTheFirstStepMovedByTheLastOffsets)
{
    Sprite->PlaySequence("Walk", -1);
    Screen->Advance(1500);
    EXPECT_EQ(Sprite->FrameIndex(), 0);
    EXPECT_EQ(Sprite->X(), WalkX(15));
    Screen->Advance(1600);
    EXPECT_EQ(Sprite->X(), 2 * WalkX(15));
    EXPECT_EQ(Sprite->RepeatCount(), -1);
}

TEST_F(PlaybackTest, FinishHandlerMayStopPlayback)
{
    // The count is passed by reference, and what the handler leaves in it decides: 0 ends even
    // endless playback, again without the last offsets.
    Sprite->OnFinishSequence = [](TObject*, int32_t& count) { count = 0; };
    Sprite->PlaySequence("Walk", -1);
    Screen->Advance(1500);
    EXPECT_FALSE(Sprite->Timer().Enabled());
    EXPECT_EQ(Sprite->X(), WalkX(14));
}

TEST_F(PlaybackTest, FinishHandlerMayChainAnotherSequence)
{
    int moves = 0;
    Sprite->OnMove = [&](TObject*, int32_t&, int32_t&) { ++moves; };
    Sprite->OnFinishSequence = [&](TObject*, int32_t&) {
        // The handler also runs when Hop finishes. The name check keeps it from starting Hop
        // again.
        if (Sprite->SequenceName() == "Walk")
            Sprite->PlaySequence("hop", 1);
    };
    Sprite->PlaySequence("Walk", 1);
    Screen->Advance(1400);
    // Counting restarts just before the tick that ends Walk, so that the moves of Walk are not
    // included.
    moves = 0;
    Screen->Advance(100);
    EXPECT_EQ(moves, 1) << "only the chained sequence's first step, no extra step";
    EXPECT_EQ(Sprite->SequenceName(), "Hop");
    EXPECT_EQ(Sprite->FrameIndex(), 1) << "Hop's second step";
    // Walk's last offsets must not be added once the handler has started another sequence; the
    // outer tick leaves the new state alone.
    EXPECT_EQ(Sprite->X(), WalkX(14));
    EXPECT_EQ(Sprite->Y(), 100);
    EXPECT_EQ(Sprite->RepeatCount(), 1);
    // The first of these two ticks adds 200 to the 100 already there, and the second ends the pass
    // without step 2's 300.
    Screen->Advance(200);
    EXPECT_EQ(Sprite->Y(), 300) << "Hop ends on its last frame without its offsets";
    EXPECT_EQ(Sprite->FrameIndex(), 0);
    EXPECT_FALSE(Sprite->Timer().Enabled());
}

TEST_F(PlaybackTest, NamesMayCarryAStartStepAndIgnoreCase)
{
    struct Case {
        const char* Name;
        int32_t Step;
    };
    // The expected number serves both checks, because step i moves by i + 1 and is followed by
    // step i + 1: "Walk:12" applies step 12, so X and StepIndex are 13. An empty number starts at
    // step 0.
    for (auto c : { Case { "Walk:12", 13 }, Case { "walk:", 1 }, Case { "WALK", 1 }, Case { "Walk: 7 ", 8 } }) {
        Sprite->MoveTo(0, 0, 0, 0, true);
        Sprite->PlaySequence(c.Name, -1);
        EXPECT_EQ(Sprite->SequenceName(), "Walk") << c.Name;
        EXPECT_EQ(Sprite->StepIndex(), c.Step) << c.Name;
        EXPECT_EQ(Sprite->X(), c.Step) << c.Name << ": moved by the start step's offsets";
    }
}

TEST_F(PlaybackTest, AnUnknownNameLeavesAPlayingSpriteAsItWas)
{
    Sprite->PlaySequence("Walk", -1);
    // By now steps 0, 1 and 2 have been applied, so X is 6 and the next tick is due at 300 ms.
    Screen->Advance(250);
    const int32_t step = Sprite->StepIndex();
    const int32_t x = Sprite->X();
    // The name is looked up before anything about the current playback changes, so a failed call
    // must leave name, step, count, position and timer alone.
    for (const char* name : { "Run", "Run:3", "", ":4" }) {
        EXPECT_THROW(Sprite->PlaySequence(name, 2), ESprite) << name;
        EXPECT_EQ(Sprite->SequenceName(), "Walk");
        EXPECT_EQ(Sprite->StepIndex(), step);
        EXPECT_EQ(Sprite->RepeatCount(), -1);
        EXPECT_EQ(Sprite->X(), x);
        EXPECT_TRUE(Sprite->Timer().Enabled());
    }
    try {
        Sprite->PlaySequence("Run", 1);
    } catch (const ESprite& e) {
        EXPECT_STREQ(e.what(), "SequenceByName: Run not found");
    }
    // Only 50 ms are left until the tick at 300 ms. A timer restarted by the failed calls would
    // not be due yet.
    Screen->Advance(50);
    EXPECT_EQ(Sprite->StepIndex(), step + 1) << "the timer goes on as before";
}

TEST_F(PlaybackTest, SelectSequenceNeitherPlaysNorStops)
{
    Sprite->SelectSequence("hop");
    EXPECT_EQ(Sprite->SequenceName(), "Hop");
    EXPECT_FALSE(Sprite->Timer().Enabled());
    Sprite->PlaySequence("Walk", -1);
    Screen->Advance(300);
    // An empty name deselects the sequence and sets the step back to 0, but the timer stays on.
    Sprite->SelectSequence("");
    EXPECT_EQ(Sprite->SequenceName(), "");
    EXPECT_EQ(Sprite->StepIndex(), 0);
    EXPECT_TRUE(Sprite->Timer().Enabled());
    EXPECT_THROW(Sprite->SelectSequence("Run"), ESprite);
}

TEST_F(PlaybackTest, IntervalsRoundHalvesToEven)
{
    // 0.0625 and 0.1875 are exact in binary, so the products are true halves: 62.5 goes down to 62
    // and 187.5 up to 188. Rounding halves up would give 63 for the first.
    TSequence& odd = AddSequence("Odd");
    odd.AddStep("red", 0, 0, 0, TReal48(0.0L));
    odd.AddStep("red", 0, 0, 0, TReal48(0.0625L)); // 62.5 ms
    odd.AddStep("red", 0, 0, 0, TReal48(0.1875L)); // 187.5 ms
    odd.AddStep("red", 0, 0, 0, TReal48(0.0L));
    Sprite->PlaySequence("Odd", -1);
    EXPECT_EQ(Sprite->Timer().Interval(), 62u);
    Screen->Advance(62);
    EXPECT_EQ(Sprite->Timer().Interval(), 188u);
    Screen->Advance(188);
    EXPECT_EQ(Sprite->Timer().Interval(), 0u);
    // An interval of 0 halts playback on that step, the timer still enabled.
    const int32_t step = Sprite->StepIndex();
    Screen->Advance(5000);
    EXPECT_EQ(Sprite->StepIndex(), step);
    EXPECT_TRUE(Sprite->Timer().Enabled());
}

TEST_F(PlaybackTest, AStepWithAnUnknownFrameShowsNoPicture)
{
    TSequence& ghost = AddSequence("Ghost");
    ghost.AddStep("red", 5, 0, 0, TReal48(0.1L));
    ghost.AddStep("nobody", 0, 0, 0, TReal48(0.1L));
    // The first tick moves the sprite to x = 5 and selects the unknown frame. Both the new place
    // and the old one must then show the background.
    Sprite->PlaySequence("Ghost", 1);
    EXPECT_EQ(Sprite->FrameIndex(), -1);
    EXPECT_EQ(OnStage(6, 1), BackgroundAt(6, 1));
    EXPECT_EQ(OnStage(1, 1), BackgroundAt(1, 1)) << "the old picture is erased";
}

TEST_F(PlaybackTest, StartStepsOutsideTheSequenceFailFromTheFirstTick)
{
    // Hop has steps 0 to 2. Since the first tick runs inside PlaySequence, the exception reaches
    // the caller directly.
    EXPECT_THROW(Sprite->PlaySequence("Hop:3", 1), EListError);
}

TEST_F(PlaybackTest, ReleaseFromOnMoveDrawsNothingAndTheNextTickDestroys)
{
    TWatcher watcher(Sprite);
    Sprite->PlaySequence("Walk", -1);
    // Hiding the sprite raises OnMove once more, inside the handler. The flag lets that nested
    // call return at once.
    bool hiding = false;
    Sprite->OnMove = [&](TObject*, int32_t&, int32_t&) {
        if (hiding)
            return; // the nested move of the hide
        hiding = true;
        Sprite->SetVisible(false);
        Sprite->Release();
        hiding = false;
    };
    // Forgets what the first step has drawn, so that the count below covers one tick.
    Box->Redraws.clear();
    Screen->Advance(100);
    EXPECT_FALSE(watcher.Gone);
    EXPECT_EQ(Box->Redraws.size(), 1u) << "only the nested hide redraws";
    // Release only marks the sprite here; the tick that called the handler leaves it alive, and
    // the following one destroys it.
    Screen->Advance(100);
    EXPECT_TRUE(watcher.Gone);
    EXPECT_EQ(Box->SpriteCount(), 0);
}

TEST_F(PlaybackTest, ReleaseFromTheFinishHandlerDestroysInThatTick)
{
    TWatcher watcher(Sprite);
    Sprite->OnFinishSequence = [&](TObject*, int32_t&) { Sprite->Release(); };
    Sprite->PlaySequence("Hop", -1);
    // Hop's three ticks fall at 0, 100 and 200 ms, so the finish handler runs in the last one.
    // That tick destroys the sprite itself once the handler has returned.
    Screen->Advance(200);
    EXPECT_TRUE(watcher.Gone);
    Screen->Advance(500); // the timer went with the sprite
}

// A handler that releases its sprite and then starts it again runs a tick inside the tick
// that called it; the sprite must survive until no handler of it runs (AddressSanitizer
// reports any touch of a destroyed sprite).
TEST_F(PlaybackTest, ASpriteIsNeverDestroyedUnderItsOwnHandler)
{
    TWatcher watcher(Sprite);
    Sprite->OnFinishSequence = [&](TObject*, int32_t&) {
        Sprite->Release();
        // Playing a released sprite would normally destroy it at once. Here the outer tick is
        // still running, so the destruction has to wait until that tick ends.
        Sprite->PlaySequence("Walk", 1);
        EXPECT_FALSE(watcher.Gone);
    };
    Sprite->PlaySequence("Hop", -1);
    Screen->Advance(200);
    EXPECT_TRUE(watcher.Gone);

    TSprite* second = NewSprite();
    TWatcher secondWatcher(second);
    auto sequence = std::make_unique<TSequence>(second);
    sequence->Name().Set("Step");
    sequence->AddStep("red", 1, 0, 0, TReal48(0.1L));
    sequence->AddStep("green", 1, 0, 0, TReal48(0.1L));
    second->SequenceList().Add(std::move(sequence));
    second->MoveTo(0, 0, 0, 0, true);
    second->PlaySequence("Step", -1);
    // Set only after PlaySequence, whose own first move would otherwise call it already.
    second->OnMove = [&](TObject*, int32_t&, int32_t&) {
        second->Release();
        second->PlaySequence("Step", -1);
        EXPECT_FALSE(secondWatcher.Gone);
    };
    // This time the outer call is a plain move and not a tick. The sprite outlives it, and the
    // next timer tick destroys it.
    second->SetX(50);
    EXPECT_FALSE(secondWatcher.Gone);
    Screen->Advance(100);
    EXPECT_TRUE(secondWatcher.Gone);
}

TEST_F(PlaybackTest, PlayingAReleasedSpriteDestroysItAtOnce)
{
    TWatcher watcher(Sprite);
    Sprite->Release();
    // No handler of the sprite is running, so the tick inside PlaySequence can destroy it. The
    // Sprite pointer must not be used after this line.
    Sprite->PlaySequence("Walk", 1);
    EXPECT_TRUE(watcher.Gone);
}

TEST_F(PlaybackTest, AReleasedSpriteWithoutRunningTimerLivesOn)
{
    TWatcher watcher(Sprite);
    Sprite->Release();
    // Destruction happens in a tick. With the timer off none comes, however far the clock moves.
    Screen->Advance(1000);
    EXPECT_FALSE(watcher.Gone);
    Sprite->SetX(20);
    EXPECT_EQ(Sprite->X(), 0) << "a released sprite's moves do nothing";
}

TEST_F(PlaybackTest, CopiesPlayTheSharedSequencesOnTheirOwnTimers)
{
    TSprite* copy = TSprite::CreateCopy(*Sprite);
    copy->SetY(50);
    copy->SetVisible(true);
    copy->PlaySequence("Walk", -1);
    // The copy applies step 0 in the call and step 1 here, reaching x = 3, while the original
    // neither moves nor starts its timer.
    Screen->Advance(100);
    EXPECT_EQ(copy->X(), WalkX(1));
    EXPECT_EQ(Sprite->X(), 0);
    EXPECT_FALSE(Sprite->Timer().Enabled());
    copy->SetVisible(false);
    copy->Release();
    Screen->Advance(100);
    // The sequences outlive the copy's release; both are still in the original's list.
    EXPECT_EQ(Sprite->SequenceList().Count(), 2);
}

TEST_F(PlaybackTest, AnErrorFromAHandlerEndsTheTickAndPlaybackGoesOn)
{
    Sprite->PlaySequence("Walk", -1);
    bool fail = true;
    Sprite->OnMove = [&](TObject*, int32_t&, int32_t&) {
        if (fail)
            throw ESprite("leaf lost");
    };
    // The exception does not leave Advance. It ends up in a message box, with a full stop added to
    // the text.
    Screen->Advance(100);
    ASSERT_EQ(Screen->MessageBoxes().size(), 1u);
    EXPECT_EQ(Screen->MessageBoxes()[0].Text, "leaf lost.");
    EXPECT_TRUE(Sprite->Timer().Enabled());
    EXPECT_EQ(Sprite->X(), 1) << "the failed step moved nothing";
    fail = false;
    Screen->Advance(100);
    // The failed tick still moved on from step 1 to step 2, so the next one reaches step 3, whose
    // frame is 3 mod 3 = 0.
    EXPECT_EQ(Sprite->StepIndex(), 3);
    EXPECT_EQ(Sprite->FrameIndex(), 0);
}
