/*
 * Runs the whole scene on simulated time and checks its bookkeeping and drawing. A drop position
 * moves from the free list to a falling leaf and then to a landed record; the reveal lifts landed
 * leaves inside the logo and puts their positions back in the free list. The timer's ticks drive
 * this, with Covering telling which way it goes. The other tests set up the lists by hand to check
 * one lift, the repainted patch and two error paths.
 */
#include "SceneFixture.h"

#include "leafsaver/scene/DropGrid.h"
#include "leafsaver/scene/LogoMask.h"
#include "platform/forms/Timer.h"
#include "platform/sys/Random.h"
#include "sprite/Spritbox.h"
#include "sprite/Spriteob.h"

#include <algorithm>
#include <tuple>

namespace {

using Points = std::vector<std::tuple<int, int>>;

// Takes the size from step 0 of the sequence, because a leaf in flight shows other frames of other
// sizes.
TPoint RestingSize(TfrmMain& form, const std::string& sequence)
{
    const TFrame& f = form.spriteBladeren->SequenceList().SequenceByName(sequence).FrameRefs(0).Frame();
    return { f.Width(), f.Height() };
}

// Every drop position as the scene accounts for it: free, target of a falling leaf, or landed.
Points Accounted(TfrmMain& form)
{
    Points all;
    for (int i = 0; i < form.PosList->Count(); ++i)
        all.emplace_back(form.PosList->Items(i).X, form.PosList->Items(i).Y);
    // Falling leaves count only while covering. During the reveal a lifted leaf's position is
    // already back in the free list, so counting the flying leaf too would give it twice.
    if (form.Covering)
        for (int i = 0; i < form.LeafList->Count(); ++i) {
            const TLeaf& leaf = form.LeafList->Items(i);
            const TPoint size = RestingSize(form, leaf.Sprite->SequenceName());
            // Targets are top left corners, and adding half the resting size recovers the grid
            // point. For a 216 × 211 frame on (0, 90) the corner is (−108, −15), and adding 108
            // and 105 gives (0, 90) again.
            all.emplace_back(leaf.TargetX + size.X / 2, leaf.TargetY + size.Y / 2);
        }
    for (int i = 0; i < form.LeafPosList->Count(); ++i) {
        const TLeafPos& p = form.LeafPosList->Items(i);
        const TPoint size = RestingSize(form, p.SequenceName);
        all.emplace_back(p.X + size.X / 2, p.Y + size.Y / 2);
    }
    std::sort(all.begin(), all.end());
    return all;
}

TEST_F(SceneTest, EveryPositionIsAccountedForOnceThroughCoverRevealCover)
{
    StartScene(1024, 768);
    Points grid;
    for (const TPoint& p : DropGridPoints(1024, 768))
        grid.emplace_back(p.X, p.Y);
    std::sort(grid.begin(), grid.end());

    int ticks = 0;
    int violations = 0;
    // The scene's own handler is kept and called first, so the books are checked after every tick
    // has finished its changes.
    auto tick = Form->timerNextLeaf->OnTimer;
    Form->timerNextLeaf->OnTimer = [&](TObject* sender) {
        tick(sender);
        ++ticks;
        // Every mismatch is counted, but only the first two are reported, to keep a lasting error
        // from flooding the output.
        if (Accounted(*Form) != grid && ++violations < 3)
            ADD_FAILURE() << "after tick " << ticks;
    };

    enum { FirstCover, Reveal, SecondCover, Done } phase = FirstCover;
    int lifted = 0;
    int firstLogo = -1;
    uint32_t elapsed = 0;
    // The limit of 50 simulated minutes turns a scene that never completes its cycle into a
    // failure at the ASSERT below.
    while (phase != Done && elapsed < 3'000'000) {
        Advance(100);
        elapsed += 100;
        const bool covered = Form->PosList->Count() == 0 && Form->FlyingCount() == 0;
        if (phase == FirstCover && !Form->Covering) {
            phase = Reveal;
            firstLogo = Form->LogoIndex;
        } else if (phase == Reveal && Form->Covering) {
            // Read at the moment covering resumes: the positions without a landed leaf are then
            // those the reveal emptied.
            lifted = int(grid.size()) - Form->LeafPosList->Count();
            phase = SecondCover;
        } else if (phase == SecondCover && covered)
            phase = Done;
    }
    ASSERT_EQ(phase, Done) << "after " << elapsed << " ms";
    EXPECT_EQ(violations, 0);
    EXPECT_NE(firstLogo, 0) << "the star is never the first logo";
    EXPECT_GT(lifted, 10) << "the reveal should lift the leaves inside the logo";
    EXPECT_EQ(Form->LeafPosList->Count(), int(grid.size()));
    EXPECT_GE(Form->timerNextLeaf->Interval(), 96u);
    EXPECT_LE(Form->timerNextLeaf->Interval(), 5249u);
}

TEST_F(SceneTest, RevealLiftsTheNewestLeafInsideTheLogoFirst)
{
    StartScene(1024, 768);
    // With no free position left there is nothing to drop, so the scene turns to the reveal at its
    // next launch.
    Form->PosList->Clear();
    auto add = [&](int cx, int cy, const char* frame, const char* sequence) {
        const TPoint size = RestingSize(*Form, sequence);
        Form->LeafPosList->Add(
            std::make_unique<TLeafPos>(cx - size.X / 2, cy - size.Y / 2, size.X, size.Y, frame, sequence));
    };
    add(512, 384, "blad1_", "WAAI1"); // inside every logo
    add(480, 400, "blad2_", "WAAI2"); // inside every logo, newer
    add(30, 30, "blad3_", "WAAI3"); // newest, outside every logo
    // The scene picks the logo itself, so the three positions must suit every mask for the result
    // not to depend on the choice.
    for (TBitmap* mask : Form->Masks) {
        ASSERT_TRUE(InsideLogo(*mask, 512, 384, 1024, 768));
        ASSERT_TRUE(InsideLogo(*mask, 480, 400, 1024, 768));
        ASSERT_FALSE(InsideLogo(*mask, 30, 30, 1024, 768));
    }
    Advance(1000);
    EXPECT_FALSE(Form->Covering);
    ASSERT_EQ(Form->FlyingCount(), 1);
    EXPECT_EQ(Form->LeafList->Items(0).Sprite->SequenceName(), "WAAI2");
    ASSERT_EQ(Form->LeafPosList->Count(), 2);
    EXPECT_EQ(Form->LeafPosList->Items(0).FrameName, "blad1_");
    EXPECT_EQ(Form->LeafPosList->Items(1).FrameName, "blad3_");
    ASSERT_EQ(Form->PosList->Count(), 1);
    EXPECT_EQ(Form->PosList->Items(0).X, 480);
    EXPECT_EQ(Form->PosList->Items(0).Y, 400);
    // The lifted leaf ends its flight beyond the margin and leaves no record.
    Form->timerNextLeaf->SetEnabled(false);
    // The launch timer is off, so no second leaf can take off while this one gets up to 200 × 50
    // ms = 10 s to leave.
    for (int i = 0; i < 200 && Form->FlyingCount() > 0; ++i)
        Advance(50);
    EXPECT_EQ(Form->FlyingCount(), 0);
    EXPECT_EQ(Form->LeafPosList->Count(), 2);
}

// What a frame looks like on its own: drawn on a plain key colour.
TBitmap Rendered(TSprite& sprite, const std::string& frame, bool opaque, COLORREF key)
{
    // The frame must be set first because the bitmap takes its size from the sprite. The sprite is
    // left on this frame afterwards.
    sprite.SetCurrentFrame(frame);
    TBitmap b(sprite.Width(), sprite.Height());
    // Pixels that still have the key colour after a transparent draw are those the frame does not
    // cover.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixel(x, y, key);
    if (opaque)
        sprite.DrawOpaqueTo(b.Canvas(), 0, 0);
    else
        sprite.DrawTransparentTo(b.Canvas(), 0, 0);
    return b;
}

TEST_F(SceneTest, LiftedPatchShowsTextureLogoAndNeighbour)
{
    StartScene(1024, 768);
    constexpr COLORREF key = RGB(1, 2, 3);
    Form->LogoIndex = 2; // "bar", 496 × 186, centred at (264, 291)
    Form->LeafPosList->Add(std::make_unique<TLeafPos>(280, 280, 140, 98, "blad1_", "WAAI1")); // neighbour
    Form->LeafPosList->Add(std::make_unique<TLeafPos>(200, 250, 140, 98, "blad1_", "WAAI1")); // lifted
    // The copy has to be taken before LiftLeaf repaints the background, as the last check compares
    // against it.
    const TBitmap before = Background();
    const TBitmap neighbour = Rendered(*Form->spriteBladeren, "blad1_", false, key);
    const TBitmap logo = Rendered(*Form->spriteLogos, "bar", true, key);
    TBitmap& texture = Form->bmpBack->Picture().Bitmap();

    auto p = Form->LiftLeaf(1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->X, 200);
    EXPECT_EQ(Form->LeafPosList->Count(), 1);
    const TBitmap& bg = Background();

    int textureSeen = 0, logoSeen = 0, neighbourSeen = 0;
    for (int y = 250; y < 348; ++y)
        for (int x = 200; x < 340; ++x) {
            // The neighbour lies on top, then the logo, then the texture, so the layers are tested
            // in that order. Where the neighbour is see-through its pixel is the key, and the
            // choice falls to the layers below.
            const bool inNeighbour = x >= 280 && y >= 280 && neighbour.GetPixel(x - 280, y - 280) != key;
            COLORREF want;
            if (inNeighbour) {
                want = neighbour.GetPixel(x - 280, y - 280);
                ++neighbourSeen;
            } else if (x >= 264 && y >= 291) {
                want = logo.GetPixel(x - 264, y - 291);
                ++logoSeen;
            } else {
                // The texture starts at the patch's own corner, not at the screen's: row 250 shows
                // texture row 0, where tiling from the screen's top would give row 50.
                want = texture.GetPixel((x - 200) % 100, (y - 250) % 100);
                ++textureSeen;
            }
            ASSERT_EQ(bg.GetPixel(x, y), want) << x << "," << y;
        }
    // The counts make sure each layer really appeared in the patch, so the pixel comparison
    // covered all three.
    EXPECT_GT(textureSeen, 1000);
    EXPECT_GT(logoSeen, 100);
    EXPECT_GT(neighbourSeen, 100);
    // Outside the patch nothing changed, the neighbour's part there included.
    for (int y = 230; y < 400; ++y)
        for (int x = 180; x < 440; ++x) {
            if (!(x >= 200 && x < 340 && y >= 250 && y < 348)) {
                ASSERT_EQ(bg.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
            }
        }
}

TEST_F(SceneTest, ALiveLeafSpriteThatIsNoLeafIsAnError)
{
    StartScene(640, 480);
    TSprite* stray = TSprite::CreateCopy(*Form->spriteBladeren);
    stray->Tag = 1;
    try {
        // Moving the sprite makes the scene look up its leaf, and the error must come out of SetX
        // itself. The message is Dutch for "Leaf does not exist".
        stray->SetX(stray->X() + 5);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Leaf bestaat niet");
    }
    // The move is counted even though it ended in the error.
    EXPECT_EQ(Form->MoveCount, 1);
}

TEST_F(SceneTest, ALandedLeafWithAForeignFrameStopsTheLaunches)
{
    StartScene(1024, 768);
    Form->PosList->Clear();
    // The frame blad2_ does not belong to WAAI1. The leaf is centred on (512, 384), inside the
    // logo, so the reveal is sure to choose it.
    Form->LeafPosList->Add(std::make_unique<TLeafPos>(512 - 70, 384 - 49, 140, 98, "blad2_", "WAAI1"));
    Form->SetCovering(false);
    try {
        // The handler is called directly, so its exception reaches the catch below without passing
        // through the message loop.
        Form->timerNextLeafTimer(Form->timerNextLeaf);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Frame not found");
    }
    EXPECT_FALSE(Form->timerNextLeaf->Enabled());
    EXPECT_EQ(Form->FlyingCount(), 0);
    // The position went back to the free list before the error: still accounted for once.
    EXPECT_EQ(Form->PosList->Count(), 1);
    EXPECT_EQ(Form->LeafPosList->Count(), 0);
}

} // namespace
