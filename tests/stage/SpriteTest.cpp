// Sprites: MoveTo and its events, the redraw routes, the property writers, stamping, drawing
// without a stage, CreateCopy and hit tests.
#include "tests/stage/StageFixture.h"

using namespace stage;

TEST_F(StageTest, NewSpriteIsInvisibleWithoutFrameAndDrawsNothing)
{
    // A fresh sprite has no current frame, which its index and both its sizes report as -1, and
    // its plot mode already holds the two flags that the stamping tests take away.
    TSprite* sprite = NewSprite();
    EXPECT_FALSE(sprite->Visible());
    EXPECT_EQ(sprite->FrameIndex(), -1);
    EXPECT_EQ(sprite->Width(), -1);
    EXPECT_EQ(sprite->Height(), -1);
    EXPECT_EQ(sprite->CurrentFrame(), "");
    EXPECT_EQ(sprite->Plotmode(), BufferBackground | PlotTransparent);
    EXPECT_EQ(sprite->About(), "1.1e");
    EXPECT_TRUE(sprite->BoundsRect().IsEmpty());
    EXPECT_FALSE(sprite->Timer().Enabled());

    // Frame and position are only stored while the sprite is hidden. Showing it therefore costs
    // one redraw, which covers the final place: (30, 0) with the 40 × 30 of frame 0.
    sprite->SetFrameIndex(0);
    sprite->SetX(30);
    EXPECT_TRUE(Box->Redraws.empty()) << "an invisible sprite asks for no redraws";
    sprite->SetVisible(true);
    ASSERT_EQ(Box->Redraws.size(), 1u);
    EXPECT_EQ(Box->Redraws[0], Bounds(30, 0, 40, 30));
    EXPECT_EQ(OnStage(30, 0), clRed);
}

TEST_F(StageTest, WritingTheCurrentPositionIsANoOpButWritingTheFrameAlwaysMoves)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(10, 20, 3, 0, true);
    int moves = 0;
    sprite->OnMove = [&](TObject*, int32_t&, int32_t&) { ++moves; };
    // The placing move above has already been recorded, so the list is emptied to leave just the
    // redraws of the writes below.
    Box->Redraws.clear();
    sprite->SetX(10);
    sprite->SetY(20);
    sprite->SetZ(3);
    sprite->SetVisible(true);
    EXPECT_EQ(moves, 0);
    EXPECT_TRUE(Box->Redraws.empty());

    // Frame 0 is the current frame, yet the write still goes through a full move: OnMove is
    // raised, and the old and new rectangles coincide, which gives a single redraw. "red" names
    // the same frame, so the write by name behaves alike.
    sprite->SetFrameIndex(0);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(Box->Redraws.size(), 1u);
    sprite->SetCurrentFrame("red");
    EXPECT_EQ(moves, 2);
}

TEST_F(StageTest, MoveEventsSeeTheOldStateAndMayChangeTheTarget)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(10, 20, 0, 0, true);
    TPoint seen {};
    // The target comes in by reference and can be changed, while X() and Y() still return the
    // position the sprite is leaving.
    sprite->OnMove = [&](TObject* sender, int32_t& x, int32_t&) {
        EXPECT_EQ(sender, sprite);
        seen = { sprite->X(), sprite->Y() };
        x += 10;
    };
    sprite->OnMove3D = [&](TObject*, int32_t&, int32_t& y, int32_t& z) {
        y -= 1;
        z = 4;
    };
    // The move starts out for (50, 20, 0). OnMove turns x into 60, OnMove3D turns y into 19 and z
    // into 4, and the sprite lands at the sum of both changes.
    sprite->SetX(50);
    EXPECT_EQ(seen, (TPoint { 10, 20 }));
    EXPECT_EQ(sprite->X(), 60);
    EXPECT_EQ(sprite->Y(), 19);
    EXPECT_EQ(sprite->Z(), 4);
    EXPECT_EQ(OnStage(60, 19), clRed);
    // Column 59 is just left of the new edge and outside the old rectangle too, so it shows that
    // the drawing starts exactly at 60.
    EXPECT_EQ(OnStage(59, 19), BackgroundAt(59, 19));
}

TEST_F(StageTest, ReleasingInsideOnMoveStopsTheMoveBeforeAnythingChanges)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(10, 20, 0, 0, true);
    Box->Redraws.clear();
    // Release puts off the destruction, so the sprite can still be read after the move returns.
    sprite->OnMove = [&](TObject*, int32_t&, int32_t&) { sprite->Release(); };
    // Position, depth, frame and visibility all differ from the current state, so a value stored
    // before the handler runs would show in the checks below.
    sprite->MoveTo(90, 90, 5, 1, false);
    EXPECT_TRUE(sprite->ReleasePending());
    EXPECT_EQ(sprite->X(), 10);
    EXPECT_EQ(sprite->Z(), 0);
    EXPECT_EQ(sprite->FrameIndex(), 0);
    EXPECT_TRUE(sprite->Visible());
    EXPECT_TRUE(Box->Redraws.empty());
}

TEST_F(StageTest, HidingFromInsideOnMoveRunsANestedMove)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(10, 20, 0, 0, true);
    int calls = 0;
    sprite->OnMove = [&](TObject*, int32_t&, int32_t&) {
        // SetVisible(false) is itself a move and raises OnMove again while the sprite still counts
        // as visible. Without the test for the first call the handler would call itself without
        // end.
        if (++calls == 1)
            sprite->SetVisible(false);
    };
    sprite->SetX(100);
    // One call comes from SetX and one from the nested SetVisible.
    EXPECT_EQ(calls, 2);
    // The outer move still applies its own values, which include the old visibility.
    EXPECT_EQ(sprite->X(), 100);
}

TEST_F(StageTest, PositionsKeepTheirLowSixteenBits)
{
    struct Case {
        int32_t Written, Read;
    };
    // Values wrap as signed 16-bit numbers: 65541 leaves 5, 32768 is the first to turn negative
    // and gives -32768, and 70000 gives 4464. A new sprite for each case keeps an earlier position
    // from turning a write into a no-op.
    for (auto c : { Case { 65536 + 5, 5 }, Case { -1, -1 }, Case { 32768, -32768 }, Case { 70000, 70000 - 65536 } }) {
        TSprite* sprite = NewSprite();
        sprite->SetX(c.Written);
        sprite->SetY(c.Written);
        sprite->SetZ(c.Written);
        EXPECT_EQ(sprite->X(), c.Read) << c.Written;
        EXPECT_EQ(sprite->Y(), c.Read) << c.Written;
        EXPECT_EQ(sprite->Z(), c.Read) << c.Written;
    }
}

TEST_F(StageTest, CurrentFrameNamesAndTheirNoOpValues)
{
    TSprite* sprite = NewSprite();
    sprite->SetCurrentFrame("yellow");
    EXPECT_EQ(sprite->FrameIndex(), 2);
    EXPECT_EQ(sprite->CurrentFrame(), "yellow");
    // Both values are accepted without an exception and keep the frame already chosen; they do not
    // clear it.
    sprite->SetCurrentFrame("None");
    sprite->SetCurrentFrame("");
    EXPECT_EQ(sprite->FrameIndex(), 2);
    // Names are matched with their case, so "Red" does not find "red". The try block is there
    // because the message is checked as well as the type.
    try {
        sprite->SetCurrentFrame("Red");
        FAIL() << "an unknown name must fail";
    } catch (const ESprite& e) {
        EXPECT_STREQ(e.what(), "Frame not found: Red");
    }
    EXPECT_EQ(sprite->FrameIndex(), 2);
    // An index of -1 is ignored in the same way as "None", unlike an index past the end of the
    // list, which throws.
    sprite->SetFrameIndex(-1);
    EXPECT_EQ(sprite->FrameIndex(), 2);
}

TEST_F(StageTest, AFrameIndexOutsideTheListFailsBeforeAnythingChanges)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(10, 20, 0, 1, true);
    Box->Redraws.clear();
    // The list holds frames 0 to 2, so 3 is the first index outside it. The position in the same
    // call is valid, and its staying at 10 shows that the index is checked before any value is
    // stored.
    EXPECT_THROW(sprite->MoveTo(50, 50, 0, 3, true), EListError);
    EXPECT_EQ(sprite->X(), 10);
    EXPECT_EQ(sprite->FrameIndex(), 1);
    EXPECT_TRUE(Box->Redraws.empty());
}

TEST_F(StageTest, OverlappingMovesRedrawTheUnionAndOthersTwoRectangles)
{
    struct Case {
        int DX, DY;
        std::vector<TRect> Expected;
    };
    // The sprite starts at (20, 30, 60, 60). Moved by (-39, 29) it covers (-19, 59, 21, 89), which
    // shares the single pixel (20, 59) with the old place and is enough for one union. Moved by
    // (40, 0) it starts at column 60, which the old rectangle excludes, so the two only touch and
    // are redrawn separately, the old place first.
    const Case cases[] = {
        { 5, 5, { Rect(20, 30, 65, 65) } },
        { -39, 29, { Rect(-19, 30, 60, 89) } },
        { 40, 0, { Rect(20, 30, 60, 60), Rect(60, 30, 100, 60) } },
        { 0, 30, { Rect(20, 30, 60, 60), Rect(20, 60, 60, 90) } },
    };
    for (const auto& c : cases) {
        TSprite* sprite = NewSprite();
        sprite->MoveTo(20, 30, 0, 0, true);
        Box->Redraws.clear();
        sprite->MoveTo(20 + c.DX, 30 + c.DY, 0, 0, true);
        EXPECT_EQ(Box->Redraws, c.Expected) << c.DX << "," << c.DY;
        // The sprite lives on with the form, so it is hidden to keep it off the stage in the next
        // case. The redraw this causes is cleared there before the measured move.
        sprite->SetVisible(false);
    }
}

TEST_F(StageTest, AMovedSpriteLeavesNoTrace)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(20, 30, 0, 0, true);
    sprite->MoveTo(25, 35, 0, 0, true);
    // (21, 31) belongs to the old place but not to the new one at (25, 35), so the union redraw
    // must have put the background back. The later move to column 100 is far enough to take the
    // route with two rectangles.
    EXPECT_EQ(OnStage(21, 31), BackgroundAt(21, 31));
    EXPECT_EQ(OnStage(25, 35), clRed);
    sprite->MoveTo(100, 35, 0, 1, true);
    EXPECT_EQ(OnStage(30, 40), BackgroundAt(30, 40));
    EXPECT_EQ(OnStage(100, 35), clLime);
    sprite->SetVisible(false);
    EXPECT_EQ(OnStage(100, 35), BackgroundAt(100, 35));
}

TEST_F(StageTest, ADepthChangeInPerspectiveRedrawsAtBothDepths)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(20, 30, 0, 0, true);
    Box->ThreeD().Enabled = true;
    Box->ThreeD().ZDis = 100;
    Box->ThreeD().DiaF = 100;
    Box->Redraws.clear();
    Box->Depths.clear();
    // The two rectangles are equal, but they are projected at different depths. With both settings
    // at 100 the scale is 100 / (100 + z), so depth 0 shows (20, 30, 60, 60) and depth 100 shows
    // (10, 15, 30, 30). One redraw at the new depth would leave the old image standing.
    sprite->SetZ(100);
    EXPECT_EQ(Box->Redraws, (std::vector<TRect> { Bounds(20, 30, 40, 30), Bounds(20, 30, 40, 30) }));
    EXPECT_EQ(Box->Depths, (std::vector<int32_t> { 0, 100 }));
    // Far away the sprite shows at half size around the vanishing point (0, 0).
    EXPECT_EQ(OnStage(10, 15), clRed);
    EXPECT_EQ(OnStage(29, 29), clRed);
    // This point lies inside the old full-size image and outside the small one, so it proves that
    // the old place was erased.
    EXPECT_EQ(OnStage(31, 31), BackgroundAt(31, 31));
}

TEST_F(StageTest, StampingLeavesACopyInTheBackgroundPicture)
{
    TSprite* sprite = NewSprite();
    // Without BufferBackground a move draws into the background picture and asks the stage for no
    // redraw. Nothing erases the first stamp, so both stay.
    sprite->SetPlotmode(PlotTransparent);
    sprite->MoveTo(20, 30, 0, 2, true); // yellow with a transparent left square
    sprite->MoveTo(60, 30, 0, 2, true);
    TBitmap& picture = Box->Picture().Bitmap();
    // (35, 35) is column 15 of the frame, to the right of its 10 columns wide hole; (22, 32) is
    // column 2, inside the hole.
    EXPECT_EQ(picture.GetPixel(35, 35), clYellow);
    EXPECT_EQ(picture.GetPixel(75, 35), clYellow);
    EXPECT_EQ(picture.GetPixel(22, 32), BackgroundAt(22, 32)) << "transparent pixels stay";
    EXPECT_TRUE(Box->Redraws.empty());

    sprite->SetPlotmode(0);
    sprite->MoveTo(100, 30, 0, 2, true);
    EXPECT_EQ(picture.GetPixel(102, 32), clBlack) << "an opaque stamp shows the keyed strip's black";
}

TEST_F(StageTest, StampingOnAStageWithoutPictureMakesABlankOne)
{
    // With the picture gone, the first stamp has to create a bitmap of the stage's size, which is
    // black wherever the stamp does not reach.
    Box->Picture().Clear();
    TSprite* sprite = NewSprite();
    sprite->SetPlotmode(PlotTransparent);
    sprite->MoveTo(20, 30, 0, 0, true);
    ASSERT_TRUE(Box->Picture().HasBitmap());
    TBitmap& picture = Box->Picture().Bitmap();
    EXPECT_EQ(picture.Width(), StageWidth);
    EXPECT_EQ(picture.Height(), StageHeight);
    EXPECT_EQ(picture.GetPixel(20, 30), clRed);
    EXPECT_EQ(picture.GetPixel(0, 0), clBlack);
}

TEST_F(StageTest, MirroringRedrawsAVisibleSpriteInPlaceAndOnlyStoresForAHiddenOne)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(20, 30, 0, 2, true); // yellow 20 × 10, transparent at its left
    EXPECT_EQ(OnStage(22, 32), BackgroundAt(22, 32));
    EXPECT_EQ(OnStage(37, 32), clYellow);
    Box->Redraws.clear();
    // Mirrored, column c of the 20 wide frame shows column 19 - c. Stage column 22 therefore shows
    // source column 17, which is yellow, and stage column 37 shows source column 2, in the hole.
    sprite->SetMirrorX(true);
    EXPECT_EQ(Box->Redraws, (std::vector<TRect> { Bounds(20, 30, 20, 10) }));
    EXPECT_EQ(OnStage(22, 32), clYellow);
    EXPECT_EQ(OnStage(37, 32), BackgroundAt(37, 32));

    sprite->SetVisible(false);
    // Hiding the sprite has caused a redraw of its own, which must not be counted against
    // SetMirrorY.
    Box->Redraws.clear();
    sprite->SetMirrorY(true);
    EXPECT_TRUE(sprite->MirrorY());
    EXPECT_TRUE(Box->Redraws.empty());
}

TEST_F(StageTest, CopiesShareTheTemplatesListsAndStartIdleAndHidden)
{
    TSprite* source = NewSprite();
    source->MoveTo(100, 50, 6, 1, true);
    source->Tag = 42;
    int sourceMoves = 0;
    source->OnMove = [&](TObject*, int32_t&, int32_t&) { ++sourceMoves; };
    Box->Redraws.clear();

    // The copy takes over position, depth, frame, Tag and handler, but not the visibility, so
    // building it draws nothing.
    TSprite* copy = TSprite::CreateCopy(*source);
    EXPECT_EQ(sourceMoves, 0) << "no event while the copy is built";
    EXPECT_EQ(copy->Owner(), Form);
    EXPECT_TRUE(copy->SharedLists());
    EXPECT_EQ(&copy->FrameList(), &source->FrameList());
    EXPECT_EQ(&copy->SequenceList(), &source->SequenceList());
    EXPECT_EQ(copy->SpriteBox(), Box);
    EXPECT_FALSE(copy->Visible());
    EXPECT_EQ(copy->FrameIndex(), 1);
    EXPECT_EQ(copy->X(), 100);
    EXPECT_EQ(copy->Y(), 50);
    EXPECT_EQ(copy->Z(), 6);
    EXPECT_EQ(copy->Tag, 42);
    EXPECT_FALSE(copy->Timer().Enabled());
    EXPECT_TRUE(Box->Redraws.empty());

    // The source goes first because it stands at the same place and would show the same green. Its
    // hiding raises the handler once and the showing of the copy raises it a second time.
    source->SetVisible(false);
    copy->SetVisible(true);
    EXPECT_EQ(OnStage(100, 50), clLime);
    EXPECT_EQ(sourceMoves, 2) << "the copy raises the template's handler";

    copy->SetVisible(false);
    // The source still draws from the shared lists, so freeing a copy must leave them intact. The
    // last redraw here would fail otherwise.
    copy->Free();
    EXPECT_EQ(source->FrameList().Count(), 3);
    source->SetFrameIndex(0);
    source->SetVisible(true);
    EXPECT_EQ(OnStage(100, 50), clRed);
}

TEST_F(StageTest, WithoutAStageTheSpriteDrawsOnItsFormAndPutsTheBackgroundBack)
{
    TSprite* sprite = NewSprite();
    // From here on positions count from the form's client area, not from the stage's corner, which
    // is why the checks use OnForm.
    sprite->SetSpriteBox(nullptr);
    Form->Canvas().BrushColor = clFuchsia;
    Form->Canvas().FillRect(Rect(0, 0, 300, 200));
    // The two colours meet at column 50, so a restored pixel shows whether it came back from the
    // right place.
    Form->Canvas().BrushColor = clAqua;
    Form->Canvas().FillRect(Rect(0, 0, 50, 200));

    sprite->MoveTo(40, 10, 0, 0, true); // red, over the aqua edge
    ASSERT_NE(sprite->BackSave(), nullptr);
    EXPECT_EQ(sprite->BackSave()->Width(), 40);
    EXPECT_EQ(OnForm(41, 11), clRed);
    // The new rectangle (45, 15, 65, 25) lies wholly inside the old one. (41, 11) is uncovered and
    // gets its aqua back, and (46, 16) falls in the hole, where the saved background must show and
    // not the red of the previous frame.
    sprite->MoveTo(45, 15, 0, 2, true); // overlapping: the union route
    EXPECT_EQ(OnForm(41, 11), clAqua);
    EXPECT_EQ(OnForm(60, 16), clYellow);
    EXPECT_EQ(OnForm(46, 16), clAqua) << "transparent pixels show what was there";
    sprite->MoveTo(200, 100, 0, 1, true); // far: the separate route
    EXPECT_EQ(OnForm(60, 16), clFuchsia);
    EXPECT_EQ(OnForm(46, 16), clAqua);
    EXPECT_EQ(OnForm(201, 101), clLime);
    sprite->SetVisible(false);
    EXPECT_EQ(OnForm(201, 101), clFuchsia);
}

TEST_F(StageTest, DrawingToOtherCanvasesUsesOnlyTheCurrentFrame)
{
    TSprite* sprite = NewSprite();
    TBitmap target(30, 20);
    target.Canvas().BrushColor = clWhite;
    target.Canvas().FillRect(Rect(0, 0, 30, 20));
    sprite->DrawTransparentTo(target.Canvas(), 0, 0);
    EXPECT_EQ(target.GetPixel(1, 1), clWhite) << "no frame, nothing drawn";
    EXPECT_EQ(sprite->CurrentMask(), nullptr);

    sprite->SetMirrorX(true);
    sprite->SetFrameIndex(2); // yellow, hidden, transparent at its left
    sprite->DrawTransparentTo(target.Canvas(), 5, 5);
    // Mirroring has no effect on these calls. (6, 6) is column 1 of the frame and stays white
    // because of the hole at the left; a mirrored draw would have put source column 18, which is
    // yellow, there.
    EXPECT_EQ(target.GetPixel(6, 6), clWhite);
    EXPECT_EQ(target.GetPixel(20, 6), clYellow);
    sprite->DrawOpaqueTo(target.Canvas(), 5, 5);
    EXPECT_EQ(target.GetPixel(6, 6), clBlack);
    EXPECT_EQ(sprite->CurrentMask(), &sprite->FrameList().Mask());
    EXPECT_TRUE(Box->Redraws.empty());
}

TEST_F(StageTest, RectangleHitsReportEachTouchedSpriteOnce)
{
    TSprite* mover = NewSprite();
    TSprite* other = NewSprite();
    TSprite* hidden = NewSprite();
    other->MoveTo(50, 50, 0, 0, true);
    // This sprite stands exactly where the other one does, so the hit list below would hold two
    // entries if hidden sprites counted.
    hidden->MoveTo(50, 50, 0, 0, false);
    std::vector<TSprite*> hits;
    mover->OnHit = [&](TObject* sender, TSprite* whom) {
        EXPECT_EQ(sender, mover);
        hits.push_back(whom);
    };
    mover->MoveTo(20, 20, 0, 0, true);
    EXPECT_TRUE(hits.empty()) << "htNone";
    mover->SetHitTest(THitTest::htRect);
    mover->MoveTo(0, 0, 0, 0, true);
    EXPECT_TRUE(hits.empty()) << "apart";
    // The mover now covers (30, 30, 70, 60) and shares (50, 50, 70, 60) with the other sprite.
    mover->MoveTo(30, 30, 0, 0, true);
    EXPECT_EQ(hits, (std::vector<TSprite*> { other }));
    hits.clear();
    other->MoveTo(31, 31, 0, 0, true);
    EXPECT_TRUE(hits.empty()) << "being touched by another's move is not reported";
}

TEST_F(StageTest, PixelHitsNeedAPixelOpaqueInBoth)
{
    TSprite* mover = NewSprite();
    TSprite* other = NewSprite();
    int hits = 0;
    mover->SetHitTest(THitTest::htPixel);
    mover->OnHit = [&](TObject*, TSprite*) { ++hits; };
    other->MoveTo(50, 50, 0, 2, true); // yellow: transparent 10 × 10 at (50, 50)
    // The mover's right column overlaps only the other's transparent square.
    mover->MoveTo(11, 45, 0, 0, true);
    // The mover covers columns 11 to 50, and the other's hole reaches from 50 to 59. Their
    // rectangles overlap, so htRect would report a hit here.
    EXPECT_EQ(hits, 0);
    // One column further it meets the other's opaque part.
    mover->MoveTo(21, 45, 0, 0, true);
    // At 21 the mover reaches column 60, the first yellow one.
    EXPECT_EQ(hits, 1);
}
