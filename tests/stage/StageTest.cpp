// The stage: depth order, composing redraws, the full repaint, perspective and the host rules.
#include "platform/forms/Panel.h"
#include "tests/stage/StageFixture.h"

#include <limits>

using namespace stage;

namespace {

// A sprite of the stage's own interface only: a fixed size and a record of its drawing.
class TProbe : public TVSprite {
public:
    explicit TProbe(int32_t z, int32_t width = 10, int32_t height = 10)
        : Size { width, height }
    {
        // The stage sorts by depth when a sprite is added, so the depth has to be set before that.
        SetZ(z);
    }
    int32_t GetWidth() const override { return Size.X; }
    int32_t GetHeight() const override { return Size.Y; }
    void DrawScaled(TCanvas&, int32_t x, int32_t y, const TRect& origin, long double scale) override
    {
        // The origin is added to the position, so the record tells where the probe's corner lands
        // on the canvas it is given.
        Drawn.push_back({ x + origin.Left, y + origin.Top });
        Scales.push_back(scale);
    }
    TPoint Size;
    std::vector<TPoint> Drawn;
    std::vector<long double> Scales;
};

// Registers probes for the length of a test, and takes them out however the test ends.
class TRegistration {
public:
    TRegistration(TSpriteBox& box, std::initializer_list<TVSprite*> sprites)
        : FBox(box)
        , FSprites(sprites)
    {
        for (auto* s : FSprites)
            FBox.AddSprite(s);
    }
    // The tests declare their probes before the registration, so they are destroyed after it. The
    // stage thus lets go of the pointers before the probes die, even when an ASSERT leaves the
    // test early.
    ~TRegistration()
    {
        for (auto* s : FSprites)
            FBox.RemoveSprite(s);
    }

private:
    TSpriteBox& FBox;
    std::vector<TVSprite*> FSprites;
};

std::vector<int32_t> DepthsOf(const TSpriteBox& box)
{
    std::vector<int32_t> z;
    // Index 0 is the sprite farthest back, so a correct list gives depths that never rise.
    for (int32_t i = 0; i < box.SpriteCount(); ++i)
        z.push_back(box.Sprites(i)->Z());
    return z;
}

} // namespace

TEST_F(StageTest, SpritesAreKeptBackToFrontByDepthAndEqualDepthsKeepTheirOrder)
{
    TProbe a(5), b(1), c(3), d(3);
    Box->AddSprite(&a);
    Box->AddSprite(&b);
    Box->AddSprite(&c);
    EXPECT_EQ(DepthsOf(*Box), (std::vector<int32_t> { 5, 3, 1 }));
    Box->AddSprite(&d);
    EXPECT_EQ(DepthsOf(*Box), (std::vector<int32_t> { 5, 3, 3, 1 }));
    EXPECT_EQ(Box->Sprites(2), &d) << "a newcomer is drawn over sprites of its own depth";

    // The new depth alone does not tell the stage anything in this test; SpriteZChanged is the
    // call that moves the probe, here from the last place to the first.
    b.SetZ(9);
    Box->SpriteZChanged(&b);
    EXPECT_EQ(Box->Sprites(0), &b);
    EXPECT_EQ(DepthsOf(*Box), (std::vector<int32_t> { 9, 5, 3, 3 }));

    // Moving to a neighbour's depth does not pass the neighbour.
    d.SetZ(5);
    // The order before the call is b, a, c, d. The probe passes c, whose depth is 3, and stops
    // behind a in the list, so it is drawn over a.
    Box->SpriteZChanged(&d);
    EXPECT_EQ(DepthsOf(*Box), (std::vector<int32_t> { 9, 5, 5, 3 }));
    EXPECT_EQ(Box->Sprites(1), &a);
    EXPECT_EQ(Box->Sprites(2), &d);

    Box->RemoveSprite(&a);
    // Removing a sprite that is no longer registered does nothing: the count falls from 4 to 3 and
    // not to 2.
    Box->RemoveSprite(&a);
    EXPECT_EQ(Box->SpriteCount(), 3);
    EXPECT_THROW(Box->Sprites(3), EListError);
    // The probes end with this function while the stage lives until TearDown, so none may stay
    // registered.
    for (auto* p : { &b, &c, &d })
        Box->RemoveSprite(p);
}

TEST_F(StageTest, RegisteringDrawsNothing)
{
    TProbe a(0);
    // Made visible so that an empty record cannot be put down to the probe being hidden.
    a.SetVisible(true);
    Box->AddSprite(&a);
    Box->SpriteZChanged(&a);
    Box->RemoveSprite(&a);
    EXPECT_TRUE(a.Drawn.empty());
}

TEST_F(StageTest, RedrawShowsTheSmallerDepthOnTopOverTheBackground)
{
    TSprite* back = NewSprite();
    TSprite* front = NewSprite();
    back->MoveTo(30, 40, 7, 0, true); // red
    front->MoveTo(50, 50, 2, 1, true); // green
    // Red covers (30, 40, 70, 70) and green (50, 50, 90, 80). They share (50, 50, 70, 70), where
    // (60, 60) shows which of them was drawn last.
    Box->RedrawRect(Rect(0, 0, 120, 100), 0);

    EXPECT_EQ(OnStage(35, 45), clRed);
    EXPECT_EQ(OnStage(60, 60), clLime) << "the sprite of depth 2 lies over the one of depth 7";
    EXPECT_EQ(OnStage(89, 79), clLime);
    EXPECT_EQ(OnStage(5, 5), BackgroundAt(5, 5));
    EXPECT_EQ(OnStage(95, 60), BackgroundAt(95, 60));

    // The same after the back sprite is brought forward.
    back->SetZ(1);
    Box->RedrawRect(Rect(0, 0, 120, 100), 0);
    // Depth 1 is now smaller than the other sprite's 2, so the shared area turns red.
    EXPECT_EQ(OnStage(60, 60), clRed);
}

TEST_F(StageTest, RedrawLeavesOutInvisibleSpritesAndThoseThatDoNotMeetTheRectangle)
{
    TProbe hidden(0), away(0), inside(0);
    hidden.SetVisible(false);
    away.SetVisible(true);
    away.SetX(100);
    inside.SetVisible(true);
    inside.SetX(15);
    NewSprite(); // its frames make TempBitmap exist
    TRegistration registered(*Box, { &hidden, &away, &inside });
    // The rectangle spans columns 10 to 29. The probe at 100 misses it, and the one at 15 is drawn
    // at 15 - 10 = 5.
    Box->RedrawRect(Rect(10, 0, 30, 20), 0);
    EXPECT_TRUE(hidden.Drawn.empty());
    EXPECT_TRUE(away.Drawn.empty());
    ASSERT_EQ(inside.Drawn.size(), 1u);
    EXPECT_EQ(inside.Drawn[0], (TPoint { 5, 0 })) << "drawn in TempBitmap relative to the rectangle";
}

TEST_F(StageTest, NothingIsDrawnOutsideTheStage)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(-20, -10, 0, 0, true); // red, partly off the stage's top-left
    TSprite* other = NewSprite();
    // The 40 × 30 frame starts at (185, 145) and runs 25 pixels past both the right and the bottom
    // edge of the stage.
    other->MoveTo(StageWidth - 15, StageHeight - 5, 0, 1, true); // off the bottom-right

    EXPECT_EQ(OnStage(0, 0), clRed);
    EXPECT_EQ(OnStage(StageWidth - 1, StageHeight - 1), clLime);
    // The points lie one pixel outside the left, top, right and bottom edges, next to the corners
    // where the two sprites hang over. Silver there means that the form's own colour was left
    // alone.
    for (TPoint p : { TPoint { StageLeft - 1, StageTop }, TPoint { StageLeft, StageTop - 1 },
             TPoint { StageLeft + StageWidth, StageTop + StageHeight - 1 },
             TPoint { StageLeft + StageWidth - 1, StageTop + StageHeight } })
        EXPECT_EQ(OnForm(p.X, p.Y), clSilver) << p.X << "," << p.Y;

    // Even a rectangle reaching far outside is cut to the stage.
    Box->RedrawRect(Rect(-50, -50, StageWidth + 50, StageHeight + 50), 0);
    EXPECT_EQ(OnForm(StageLeft - 1, StageTop - 1), clSilver);
    EXPECT_EQ(OnForm(StageLeft + StageWidth, StageTop), clSilver);
    EXPECT_EQ(OnStage(100, 100), BackgroundAt(100, 100));
}

TEST_F(StageTest, ARedrawLargerThanTempBitmapIsComposedInPieces)
{
    TSprite* sprite = NewSprite(); // 40 × 30 frames: TempBitmap is 79 × 59
    sprite->MoveTo(70, 50, 0, 0, true); // across the first piece's right and bottom edges
    // 79 is 40 + 39, the width of the union of two 40 wide frames that share one column. The 200 ×
    // 150 redraw below is larger than that both ways, so it cannot be composed in one go.
    ASSERT_EQ(TempBitmap()->Width(), 79);
    // A strip left out between two pieces would stay fuchsia and fail the comparison below.
    Form->Canvas().BrushColor = clFuchsia;
    Form->Canvas().FillRect(Rect(0, 0, 300, 200));
    Box->RedrawRect(Rect(0, 0, StageWidth, StageHeight), 0);
    // The sampled columns 78 and 81 lie on either side of the first seam at 79, and the sprite
    // spans it from 70 to 109, so a piece drawn with a wrong offset shows up.
    for (int y = 0; y < StageHeight; y += 3)
        for (int x = 0; x < StageWidth; x += 3) {
            const bool onSprite = x >= 70 && x < 110 && y >= 50 && y < 80;
            ASSERT_EQ(OnStage(x, y), onSprite ? clRed : BackgroundAt(x, y)) << x << "," << y;
        }
}

TEST_F(StageTest, EmptyBackgroundShowsBlackUnderTheSprites)
{
    // With no picture to copy, the redraw must still clear the area. (12, 12) lies in the frame's
    // hole and shows what is underneath.
    Box->Picture().Clear();
    TSprite* sprite = NewSprite();
    sprite->MoveTo(10, 10, 0, 2, true); // yellow with a transparent left square
    EXPECT_EQ(OnStage(12, 12), clBlack);
    EXPECT_EQ(OnStage(25, 12), clYellow);
}

TEST_F(StageTest, AStageWithoutSpritesRedrawsItsBackground)
{
    NewSprite(); // frames make TempBitmap exist
    Form->Canvas().BrushColor = clFuchsia;
    Form->Canvas().FillRect(Rect(0, 0, 300, 200));
    // Right and bottom edges are exclusive: (24, 15) is the last pixel redrawn, while columns 25
    // and 4 keep the marker colour.
    Box->RedrawRect(Rect(5, 6, 25, 16), 0);
    EXPECT_EQ(OnStage(5, 6), BackgroundAt(5, 6));
    EXPECT_EQ(OnStage(24, 15), BackgroundAt(24, 15));
    EXPECT_EQ(OnStage(25, 15), clFuchsia);
    EXPECT_EQ(OnStage(4, 6), clFuchsia);
}

TEST_F(StageTest, FullRepaintDrawsBackgroundThenVisibleSprites)
{
    TSprite* sprite = NewSprite();
    sprite->MoveTo(30, 40, 0, 0, true);
    TSprite* hidden = NewSprite();
    hidden->MoveTo(100, 40, 0, 1, false);
    // This wipes out what the moves have drawn directly, so the right colours below can only come
    // from the repaint.
    Form->Canvas().BrushColor = clFuchsia;
    Form->Canvas().FillRect(Rect(0, 0, 300, 200));

    Form->Invalidate();
    // Invalidate only marks the form as needing a repaint; the paint itself is carried out while
    // the messages are pumped.
    Screen->Pump();
    EXPECT_EQ(OnStage(31, 41), clRed);
    EXPECT_EQ(OnStage(101, 41), BackgroundAt(101, 41));
    EXPECT_EQ(OnStage(0, 0), BackgroundAt(0, 0));
    // Beside the stage the marker has given way to silver, so the form has repainted its own
    // background too.
    EXPECT_EQ(OnForm(StageLeft - 1, StageTop), clSilver);
}

TEST_F(StageTest, AStageOnAPanelDrawsNoSprites)
{
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(0, 0, 300, 200);
    Box->SetParent(panel);
    EXPECT_EQ(Box->HostCanvas(), nullptr);
    // The sprite's frames make TempBitmap exist, so the missing host canvas is the one reason left
    // for the probe not being drawn.
    NewSprite();
    TProbe probe(0);
    probe.SetVisible(true);
    TRegistration registered(*Box, { &probe });
    Box->RedrawRect(Rect(0, 0, 50, 50), 0);
    Form->Invalidate();
    Screen->Pump();
    EXPECT_TRUE(probe.Drawn.empty());
}

TEST_F(StageTest, ClipBracketRestoresTheHostClipAndIgnoresNesting)
{
    TCanvas* host = Box->HostCanvas();
    ASSERT_NE(host, nullptr);
    // An unusual rectangle, so that its return can be told from a clip that was merely reset.
    host->SelectClipRect(Rect(1, 2, 3, 4));
    Box->ClipToStage();
    EXPECT_EQ(host->ClipBox(), Rect(StageLeft, StageTop, StageLeft + StageWidth, StageTop + StageHeight));
    // The second call must not save the stage's clip over the host's, or the restore below would
    // bring back the wrong one. The bracket does not count: one RestoreClip closes it, and a
    // further one changes nothing.
    Box->ClipToStage();
    Box->RestoreClip();
    EXPECT_EQ(host->ClipBox(), Rect(1, 2, 3, 4));
    Box->RestoreClip();
    EXPECT_EQ(host->ClipBox(), Rect(1, 2, 3, 4));
}

TEST_F(StageTest, DestroyingTheStageFirstClearsItsSprites)
{
    TSprite* a = NewSprite();
    TSprite* b = NewSprite();
    // The form owns the sprites, so they outlive the stage here and must not keep a pointer to it.
    Box->Free();
    // The fixture's pointer would dangle after Free.
    Box = nullptr;
    EXPECT_EQ(a->SpriteBox(), nullptr);
    EXPECT_EQ(b->SpriteBox(), nullptr);
}

TEST(ThreeD, ProjectionTable)
{
    struct Case {
        int32_t XDis, YDis, ZDis, DiaF, X, Y, Z;
        int32_t PX, PY;
        long double Scale;
    };
    const int32_t big = 100000;
    // A coordinate is projected as (X - XDis) · DiaF / (Z + ZDis) + XDis, and the scale is DiaF /
    // (Z + ZDis). In the third row x gives (50 - 10) · 100 / 200 + 10 = 30 and y gives (40 - 20) ·
    // 100 / 200 + 20 = 30.
    const Case cases[] = {
        { 0, 0, 100, 100, 50, 40, 0, 50, 40, 1.0L },
        { 0, 0, 100, 100, 50, 40, 100, 25, 20, 0.5L },
        { 10, 20, 100, 100, 50, 40, 100, 30, 30, 0.5L },
        // Quotients truncate toward zero: -7 / 2 is -3, not -4.
        { 0, 0, 1, 1, -7, 7, 1, -3, 3, 0.5L },
        // The product wraps at 32 bits: 100000 · 100000 mod 2^32 = 1410065408.
        { 0, 0, 0, big, big, 0, 1, 1410065408, 0, big },
        { 0, 0, 0, big, -big, 0, 1, -1410065408, 0, big },
    };
    for (const auto& c : cases) {
        TThreeD t;
        t.XDis = c.XDis;
        t.YDis = c.YDis;
        t.ZDis = c.ZDis;
        t.DiaF = c.DiaF;
        const auto p = t.Project(c.X, c.Y, c.Z);
        EXPECT_EQ(p.X, c.PX) << c.X << "," << c.Y << "," << c.Z;
        EXPECT_EQ(p.Y, c.PY) << c.X << "," << c.Y << "," << c.Z;
        EXPECT_EQ(p.Scale, c.Scale);
    }
    TThreeD zero;
    // ZDis and the depth add up to -5 + 5 = 0, which is reported as an exception of its own type.
    zero.ZDis = -5;
    EXPECT_THROW(zero.Project(1, 1, 5), EDivByZero);
    // The one quotient that does not fit does not trap.
    TThreeD edge;
    edge.DiaF = 1;
    // The divisor is 0 - 1 = -1, and the smallest int32_t divided by -1 would be 2^31, one more
    // than the type can hold. The result stays at the smallest value.
    edge.ZDis = -1;
    EXPECT_EQ(edge.Project(std::numeric_limits<int32_t>::min(), 0, 0).X, std::numeric_limits<int32_t>::min());
}

TEST(ThreeD, LengthsRoundHalvesToEven)
{
    // 2.5 goes down to 2 and 3.5 goes up to 4, since a half goes to the even neighbour. Rounding
    // halves up would give 3 for the first.
    EXPECT_EQ(ScaleLength(5, 0.5L), 2);
    EXPECT_EQ(ScaleLength(7, 0.5L), 4);
    EXPECT_EQ(ScaleLength(40, 0.5L), 20);
}

TEST_F(StageTest, PerspectivePlacesAndScalesSprites)
{
    Box->ThreeD().Enabled = true;
    Box->ThreeD().ZDis = 100;
    Box->ThreeD().DiaF = 100;
    TProbe near(0, 40, 30), far(100, 40, 30);
    near.SetVisible(true);
    near.SetX(50);
    near.SetY(40);
    far.SetVisible(true);
    far.SetX(50);
    far.SetY(40);
    NewSprite();
    TRegistration registered(*Box, { &near, &far });
    // NoProjection makes the rectangle count as stage coordinates. It is 59 × 44 and fits
    // TempBitmap, so the probes are drawn once. The near one shows at (50, 40), which is (30, 25)
    // from the rectangle's corner; the far one is projected to (25, 20), which is (5, 5) from it.
    Box->RedrawRect(Rect(20, 15, 79, 59), NoProjection);
    ASSERT_EQ(near.Drawn.size(), 1u);
    ASSERT_EQ(far.Drawn.size(), 1u);
    EXPECT_EQ(near.Drawn[0], (TPoint { 30, 25 }));
    EXPECT_EQ(near.Scales[0], 1.0L);
    EXPECT_EQ(far.Drawn[0], (TPoint { 5, 5 }));
    EXPECT_EQ(far.Scales[0], 0.5L);

    // A far sprite whose projected rectangle (25, 20, 45, 35) misses the redraw is left out.
    Box->RedrawRect(Rect(46, 15, 100, 59), NoProjection);
    EXPECT_EQ(far.Drawn.size(), 1u);
    // The near probe starts at column 50 and still meets the rectangle, so its record grows.
    EXPECT_EQ(near.Drawn.size(), 2u);
}

TEST_F(StageTest, PerspectiveProjectsTheRedrawRectangleUnlessToldNotTo)
{
    NewSprite(); // TempBitmap
    Box->ThreeD().Enabled = true;
    Box->ThreeD().ZDis = 100;
    Box->ThreeD().DiaF = 100;
    // With the whole form in one colour, the pixels that change afterwards are exactly those the
    // redraw has touched.
    auto paintMarker = [&] {
        Form->Canvas().BrushColor = clFuchsia;
        Form->Canvas().FillRect(Rect(0, 0, 300, 200));
    };
    paintMarker();
    Box->RedrawRect(Rect(100, 80, 140, 120), 100); // shows (50, 40, 70, 60)
    EXPECT_EQ(OnStage(50, 40), BackgroundAt(50, 40));
    EXPECT_EQ(OnStage(69, 59), BackgroundAt(69, 59));
    EXPECT_EQ(OnStage(70, 59), clFuchsia);
    EXPECT_EQ(OnStage(100, 80), clFuchsia);

    // Painted again so that the first redraw's area at (50, 40) cannot pass for a result of the
    // second.
    paintMarker();
    Box->RedrawRect(Rect(100, 80, 140, 120), NoProjection);
    EXPECT_EQ(OnStage(100, 80), BackgroundAt(100, 80));
    EXPECT_EQ(OnStage(50, 40), clFuchsia);
}

TEST_F(StageTest, PerspectiveWithAZeroDivisorReportsDivisionByZero)
{
    NewSprite();
    Box->ThreeD().Enabled = true;
    // Together with the depth of 3 passed below this gives a divisor of zero, so projecting the
    // rectangle already fails.
    Box->ThreeD().ZDis = -3;
    Box->ThreeD().DiaF = 100;
    EXPECT_THROW(Box->RedrawRect(Rect(0, 0, 10, 10), 3), EDivByZero);
    // The clip bracket was not left open.
    EXPECT_NO_THROW(Box->RedrawRect(Rect(0, 0, 10, 10), NoProjection));
}
