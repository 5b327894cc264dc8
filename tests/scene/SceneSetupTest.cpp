/*
 * Follows a scene from creation through the first show and the first timer tick to a landed leaf,
 * reading the form's state after each stage. PosList offers the drop positions, LeafList gives
 * access to a leaf in flight, and LeafPosList records where it came to rest. The landing tests cut
 * PosList down to one entry and reseed the generator, so target and sequence are known before the
 * clock moves. Both must happen after StartScene, which fills the list and sets a seed of its own.
 */
#include "SceneFixture.h"

#include "leafsaver/scene/DropGrid.h"
#include "platform/ui/SystemParameters.h"
#include "platform/forms/Timer.h"
#include "platform/sys/Random.h"
#include "sprite/Spritbox.h"
#include "sprite/Spriteob.h"

#include <algorithm>
#include <tuple>

namespace {

using Points = std::vector<std::tuple<int, int>>;

// Sorted, so that a comparison covers which positions exist and how often, but not their order.
Points GridOf(int w, int h)
{
    Points all;
    for (const TPoint& p : DropGridPoints(w, h))
        all.emplace_back(p.X, p.Y);
    std::sort(all.begin(), all.end());
    return all;
}

TEST_F(SceneTest, CreationPlacesTheScreenSizedTopmostWindowWithTheFullGrid)
{
    StartScene(1024, 768);
    EXPECT_EQ(Form->Caption(), "Tarnwick Autumn");
    EXPECT_EQ(GetWindowText(Form->Handle()), "Tarnwick Autumn");
    EXPECT_TRUE(ScreenSaverRunning());
    EXPECT_FALSE(Screen->CursorVisible());
    EXPECT_EQ(Form->FormStyle, TFormStyle::fsStayOnTop);
    TRect r;
    ASSERT_TRUE(GetWindowRect(Form->Handle(), r));
    EXPECT_EQ(r, Rect(0, 0, 1024, 768));
    EXPECT_EQ(Form->LeafList->Count(), 0);
    EXPECT_EQ(Form->LeafPosList->Count(), 0);
    Points free;
    for (int i = 0; i < Form->PosList->Count(); ++i)
        free.emplace_back(Form->PosList->Items(i).X, Form->PosList->Items(i).Y);
    std::sort(free.begin(), free.end());
    EXPECT_EQ(free, GridOf(1024, 768));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(Form->Masks[size_t(i)], nullptr);
        EXPECT_EQ(Form->Masks[size_t(i)]->Width(), 600);
        EXPECT_EQ(Form->Masks[size_t(i)]->Height(), 400);
    }
}

TEST_F(SceneTest, FirstShowCapturesTheDesktopAndStartsCoveringOnce)
{
    StartScene(640, 480);
    // A reference, so the check after the second show reads the form's bitmap and not a copy taken
    // here.
    TBitmap& bg = Background();
    ASSERT_EQ(bg.Width(), 640);
    ASSERT_EQ(bg.Height(), 480);
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(bg.GetPixel(x, y), DesktopPixel(x, y)) << x << "," << y;
    EXPECT_TRUE(Form->Covering);
    EXPECT_EQ(Form->LogoIndex, 0);
    EXPECT_TRUE(Form->timerNextLeaf->Enabled());
    EXPECT_EQ(Form->timerNextLeaf->Interval(), 1000u);
    // Once painted, the screen shows the capture, not the scene's black.
    Screen->Pump();
    const TBitmap shot = Screen->Screenshot();
    EXPECT_EQ(shot.GetPixel(321, 123), DesktopPixel(321, 123));

    // A later show neither captures again nor restarts anything.
    Screen->Desktop().SetPixel(10, 10, clWhite);
    Form->Hide();
    // A restart would leave a trace: a second capture would bring in the white pixel, and covering
    // anew would enable the timer switched off here.
    Form->timerNextLeaf->SetEnabled(false);
    Form->Show();
    EXPECT_EQ(bg.GetPixel(10, 10), DesktopPixel(10, 10));
    EXPECT_FALSE(Form->timerNextLeaf->Enabled());
}

TEST_F(SceneTest, FirstTickLaunchesOneLeafAndShortensTheInterval)
{
    StartScene(1024, 768);
    // One millisecond short of the 1000 ms interval nothing may fly; the next millisecond
    // completes it.
    Advance(999);
    EXPECT_EQ(Form->FlyingCount(), 0);
    Advance(1);
    EXPECT_EQ(Form->FlyingCount(), 1);
    EXPECT_EQ(Form->PosList->Count(), 220);
    EXPECT_EQ(Form->timerNextLeaf->Interval(), 950u);
    EXPECT_EQ(Form->LeafList->Items(0).Sprite->Tag, 1);
    EXPECT_TRUE(Form->LeafList->Items(0).Sprite->Visible());
}

// A seed whose next draws give the sequence "WAAIn".
uint32_t SeedForSequence(int n)
{
    // The search has no upper bound, so n must be 1 to 5: Random(5) yields 0 to 4. The trial draw
    // moves RandSeed on, which is why callers assign the returned seed again.
    for (uint32_t seed = 1;; ++seed) {
        RandSeed = seed;
        if (Random(5) + 1 == n)
            return seed;
    }
}

TEST_F(SceneTest, FirstColumnLandingOfWaai5IsBakedAtMinus109AndRecordedAtMinus108)
{
    StartScene(1024, 768);
    Form->PosList->Clear();
    Form->PosList->Insert(0, std::make_unique<TPos>(0, 90));
    TBitmap before = Background();
    RandSeed = SeedForSequence(5);
    Advance(1000);
    ASSERT_EQ(Form->FlyingCount(), 1);
    const TLeaf& leaf = Form->LeafList->Items(0);
    EXPECT_EQ(leaf.TargetX, -108);
    // Half of the frame's height of 211 is 105 in whole numbers, so the leaf is centred on the
    // drop position's 90 and its top lies at -15, above the screen.
    EXPECT_EQ(leaf.TargetY, 90 - 105);
    EXPECT_EQ(leaf.Sprite->SequenceName(), "WAAI5");
    EXPECT_EQ(leaf.Sprite->X(), -109); // started at the target, moved by (-1, 0)
    Advance(100);
    ASSERT_EQ(Form->FlyingCount(), 0);
    ASSERT_EQ(Form->LeafPosList->Count(), 1);
    const TLeafPos& p = Form->LeafPosList->Items(0);
    EXPECT_EQ(p.X, -108);
    EXPECT_EQ(p.Y, -15);
    EXPECT_EQ(p.FrameName, "blad5_02");
    EXPECT_EQ(p.Width, 220);
    EXPECT_EQ(p.Height, 211);

    TBitmap expected = before;
    Form->spriteBladeren->SetCurrentFrame("blad5_02");
    // Drawn at the sprite's own X of -109, not at the recorded -108; one pixel of difference would
    // break the comparison below.
    Form->spriteBladeren->DrawTransparentTo(expected.Canvas(), -109, -15);
    int changed = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            ASSERT_EQ(Background().GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
            // Without this count the comparison would also pass if neither picture had received a
            // leaf.
            changed += expected.GetPixel(x, y) != before.GetPixel(x, y);
        }
    EXPECT_GT(changed, 1000);
    // The screen shows the baked leaf once the sprite is hidden.
    const TBitmap shot = Screen->Screenshot();
    // The part of the leaf on the screen: -15 + 211 = 196 rows and -109 + 220 = 111 columns.
    for (int y = 0; y < 196; y += 3)
        for (int x = 0; x < 111; x += 3)
            ASSERT_EQ(shot.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
}

TEST_F(SceneTest, CoverLandingRestsCentredOnItsDropPosition)
{
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("WAAI" + std::to_string(n));
        StartScene(1024, 768);
        Form->PosList->Clear();
        Form->PosList->Insert(0, std::make_unique<TPos>(510, 390));
        RandSeed = SeedForSequence(n);
        Advance(1000);
        ASSERT_EQ(Form->FlyingCount(), 1);
        // At most 20 seconds of virtual time, so a leaf that never lands fails the count below
        // instead of hanging the test.
        for (int i = 0; i < 200 && Form->FlyingCount() > 0; ++i)
            Advance(100);
        ASSERT_EQ(Form->LeafPosList->Count(), 1);
        const TLeafPos& p = Form->LeafPosList->Items(0);
        EXPECT_EQ(p.FrameName, "blad" + std::to_string(n) + "_");
        EXPECT_EQ(p.SequenceName, "WAAI" + std::to_string(n));
        // Whole-number halves, as in the placement: a frame 211 high must rest at Y 390 - 105 =
        // 285.
        EXPECT_EQ(p.X + p.Width / 2, 510);
        EXPECT_EQ(p.Y + p.Height / 2, 390);
        TearDown();
    }
}

} // namespace
