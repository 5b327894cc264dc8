/*
 * Checks frame lists: named rectangles on a shared image strip, with a mask strip that marks
 * transparent pixels. Keying finds the pixels of the transparent colour inside the frames, marks
 * them in the mask and blackens them; drawing, removing, copying and writing then work from that
 * keyed pair. Expected pixels come from an unkeyed strip or from a slow per-pixel model. A strip
 * assigned by hand is keyed by calling KeyLoadedStrip, while one read from a stream waits for its
 * first use. Live frames also share one temporary bitmap, whose user count the fixture checks
 * around each test.
 */
#include "SpriteFixtures.h"

#include "platform/core/Stream.h"
#include "platform/gdi/Canvas.h"
#include "sprite/Sprframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// Frames and lists declared in a test body are destroyed before TearDown runs, so a count above
// zero there means a frame outlived its owner. The check in SetUp is fatal: a test does not run on
// top of a count left by an earlier one.
class FrameTest : public testing::Test {
protected:
    // Every test starts and ends without live frames, so TempBitmap's lifetime is visible.
    void SetUp() override { ASSERT_EQ(TempBitmapUsers(), 0); }
    void TearDown() override { EXPECT_EQ(TempBitmapUsers(), 0); }
};

// White in the mask means transparent. Opaque pixels, and pixels that lie in no frame, must both
// read as not white.
bool MaskBit(const TFrameList& list, int x, int y)
{
    return list.Mask().GetPixel(x, y) == clWhite;
}

// Lookup is case-sensitive, counts trailing spaces and returns -1 when nothing matches. Two frames
// may share a name; the later one at index 2 is then out of reach by name.
TEST_F(FrameTest, IndexOfIsExactAndFirstMatchWins)
{
    TFrameList list;
    list.AddFrame("ster", 0, 0, 1, 1);
    list.AddFrame("bar", 1, 0, 1, 1);
    list.AddFrame("ster", 2, 0, 1, 1);
    list.AddFrame(std::string(100, 'q'), 3, 0, 1, 1);
    EXPECT_EQ(list.IndexOf("ster"), 0);
    EXPECT_EQ(list.IndexOf("Ster"), -1);
    EXPECT_EQ(list.IndexOf("ster "), -1);
    EXPECT_EQ(list.IndexOf("bar"), 1);
    EXPECT_EQ(list.IndexOf(""), -1);
    EXPECT_EQ(list.Frames(3).Name().Text(), std::string(80, 'q'));
    // Stored names and search keys are both cut to 80 characters, so 100 and 80 q's find the same
    // frame, while 79 differ in length and find nothing.
    EXPECT_EQ(list.IndexOf(std::string(100, 'q')), 3);
    EXPECT_EQ(list.IndexOf(std::string(80, 'q')), 3);
    EXPECT_EQ(list.IndexOf(std::string(79, 'q')), -1);
}

TEST_F(FrameTest, FramesOutsideTheListRaiseTheListError)
{
    TFrameList list;
    list.AddFrame("a", 0, 0, 1, 1);
    EXPECT_NO_THROW(list.Frames(0));
    // The list holds one frame, so 1 is the first index past the end and -1 the last one before
    // the start.
    for (int bad : { -1, 1, 100 }) {
        try {
            list.Frames(bad);
            ADD_FAILURE() << bad;
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds");
        }
    }
}

TEST_F(FrameTest, GetMaxFrameSizeTakesEachDimensionOnItsOwn)
{
    TFrameList list;
    // Starting from -5 shows that the results are overwritten: an empty list must give 0 × 0 and
    // not leave the caller's values standing.
    int32_t w = -5, h = -5;
    list.GetMaxFrameSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    list.AddFrame("ster", 0, 0, 357, 350);
    list.AddFrame("etiket", 357, 0, 269, 335);
    list.AddFrame("bar", 626, 0, 496, 186);
    list.GetMaxFrameSize(w, h);
    // The width comes from "bar" and the height from "ster"; no single frame measures 496 × 350.
    EXPECT_EQ(w, 496);
    EXPECT_EQ(h, 350);
}

// The bitmap is created with the first frame and freed with the last, and the frames between share
// it. An empty list does not create it, so a caller may use TempBitmap() only while some frame is
// alive.
TEST_F(FrameTest, TempBitmapLivesWithTheFrames)
{
    EXPECT_EQ(TempBitmap(), nullptr);
    TFrameList list;
    {
        TFrame frame(&list);
        EXPECT_EQ(TempBitmapUsers(), 1);
        ASSERT_NE(TempBitmap(), nullptr);
        EXPECT_EQ(TempBitmap()->Width(), 0);
        EXPECT_EQ(TempBitmap()->Height(), 0);
        EXPECT_FALSE(TempBitmap()->Monochrome());
        EXPECT_EQ(frame.Left(), -1);
        EXPECT_EQ(frame.Top(), -1);
        EXPECT_EQ(frame.Width(), 0);
        EXPECT_TRUE(frame.Name().Empty());
        // The size serves as a marker: if the second frame had replaced the bitmap, or its
        // destruction had freed it, the width would no longer read 40.
        TempBitmap()->SetSize(40, 40);
        {
            TFrame second(&list);
            EXPECT_EQ(TempBitmapUsers(), 2);
        }
        EXPECT_EQ(TempBitmap()->Width(), 40); // still the same bitmap
    }
    EXPECT_EQ(TempBitmap(), nullptr);
    TFrame again(&list);
    ASSERT_NE(TempBitmap(), nullptr);
    EXPECT_EQ(TempBitmap()->Width(), 0); // a new one
}

TEST_F(FrameTest, CreatingAFrameWithoutAListFails)
{
    try {
        TFrame frame(nullptr);
        ADD_FAILURE();
    } catch (const EFrame& e) {
        EXPECT_STREQ(e.what(), "Creation of frame failed. Framelist cannot be nil");
    }
    // A constructor that throws never gets its destructor run, so a user counted before the list
    // is checked would stay counted for good and keep the bitmap alive.
    EXPECT_EQ(TempBitmapUsers(), 0);
    EXPECT_EQ(TempBitmap(), nullptr);
}

// Each dimension is raised to twice the frame's size less one if it is smaller than that, and is
// otherwise left alone. Width and height are decided separately.
TEST_F(FrameTest, ResizeTempBitmapOnlyGrows)
{
    TFrameList list;
    TFrame frame(&list);
    TempBitmap()->SetSize(150, 120);
    frame.SetRect(0, 0, 100, 50);
    frame.ResizeTempBitmap();
    // 2 · 100 - 1 = 199 exceeds 150, so the width grows; 2 · 50 - 1 = 99 is below 120, so the
    // height stays.
    EXPECT_EQ(TempBitmap()->Width(), 199);
    EXPECT_EQ(TempBitmap()->Height(), 120);
    frame.SetRect(0, 0, 10, 70);
    frame.ResizeTempBitmap();
    EXPECT_EQ(TempBitmap()->Width(), 199);
    // 2 · 70 - 1 = 139 now exceeds 120, while the width needed for 10 is just 19 and does not
    // shrink the bitmap.
    EXPECT_EQ(TempBitmap()->Height(), 139);
    // A negative size asks for less than nothing and must neither shrink the bitmap nor fail.
    frame.SetRect(0, 0, -30, -30);
    frame.ResizeTempBitmap();
    EXPECT_EQ(TempBitmap()->Width(), 199);
    // A frame no strip of ours can hold does not make us allocate gigabytes.
    frame.SetRect(0, 0, 32767, 32767);
    // Doubling 32767 asks for 65533 in each direction, over four billion pixels. The request has
    // to fail before the old bitmap is given up, which the unchanged width of 199 confirms.
    EXPECT_THROW(frame.ResizeTempBitmap(), EOutOfResources);
    EXPECT_EQ(TempBitmap()->Width(), 199);
}

TEST_F(FrameTest, FrameAssignCopiesNameAndRectangleButNotTheList)
{
    TFrameList a, b;
    TFrame& source = a.AddFrame("blad1_02", 10, 0, 20, 30);
    TFrame& target = b.AddFrame("a much longer name", 0, 0, 1, 1);
    target.Assign(source);
    EXPECT_EQ(target.Name().Text(), "blad1_02");
    // The new name fills bytes 1 to 8 and the length sits in byte 0, so byte 9 is the first one
    // left untouched. Copying the whole name buffer would overwrite it.
    EXPECT_EQ(target.Name().Bytes()[9], 'o'); // the 9th character of the old name stays behind
    // The target keeps its own list; taking over the source's would tie it to a list that may be
    // destroyed first.
    EXPECT_EQ(target.FrameList(), &b);
    EXPECT_EQ(target.Rect(), Bounds(10, 0, 20, 30));
    try {
        target.Assign(a);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TFrameList to a TFrame");
    }
}

// --- keying ---

const std::vector<FrameSpec> ThreeSmall = { { "a", 9, 6 }, { "b", 7, 4 }, { "c", 5, 6 } };

// Blackening a black pixel changes nothing, so with this key the image must come out equal to the
// unkeyed strip and just the mask carries the result.
TEST_F(FrameTest, BlackKeyOnlyBuildsTheMask)
{
    auto list = MakeList(ThreeSmall, clBlack);
    const TBitmap strip = MakeStrip(ThreeSmall);
    const auto palette = TestPalette();
    for (int y = 0; y < strip.Height(); ++y)
        for (int x = 0; x < strip.Width(); ++x) {
            const COLORREF plain = palette[strip.ScanLine(y)[x]];
            EXPECT_EQ(list->Bitmap().GetPixel(x, y), plain);
            // The frames are 9, 7 and 5 wide, so "b" covers columns 9 to 15. It is 4 high in a
            // strip of 6, which leaves rows 4 and 5 of those columns in no frame; keying must pass
            // over them even where the colour matches.
            const bool insideFrame = !(x >= 9 && x < 16 && y >= 4);
            EXPECT_EQ(MaskBit(*list, x, y), insideFrame && plain == clBlack) << x << "," << y;
        }
}

TEST_F(FrameTest, KeyingBlueBlackensTransparentPixelsInsideFramesOnly)
{
    auto list = MakeList(ThreeSmall, clBlue);
    const TBitmap strip = MakeStrip(ThreeSmall);
    const auto palette = TestPalette();
    int keyed = 0;
    for (int y = 0; y < strip.Height(); ++y)
        for (int x = 0; x < strip.Width(); ++x) {
            const COLORREF plain = palette[strip.ScanLine(y)[x]];
            const bool insideFrame = !(x >= 9 && x < 16 && y >= 4);
            const bool transparent = insideFrame && plain == clBlue;
            keyed += transparent;
            EXPECT_EQ(MaskBit(*list, x, y), transparent) << x << "," << y;
            EXPECT_EQ(list->Bitmap().GetPixel(x, y), transparent ? clBlack : plain) << x << "," << y;
        }
    // Guards against a strip without blue inside its frames, with which the comparisons above
    // would pass without testing any keying.
    EXPECT_GT(keyed, 3);
}

// Blackened pixels have lost their colour, and the mask is the sole record of which ones they
// were. Changing the key therefore has to give the old colour back to the masked pixels before it
// looks for the new one.
TEST_F(FrameTest, RekeyingFromBlueToRedAndBack)
{
    auto list = MakeList(ThreeSmall, clBlue);
    const TRect all = Bounds(0, 0, list->Bitmap().Width(), list->Bitmap().Height());
    const auto keyedBlue = Pixels(list->Bitmap(), all);
    const auto maskBlue = Pixels(list->Mask(), all);

    list->SetTransparentColor(clRed);
    EXPECT_EQ(list->TransparentColor(), clRed);
    const TBitmap strip = MakeStrip(ThreeSmall);
    const auto palette = TestPalette();
    for (int y = 0; y < strip.Height(); ++y)
        for (int x = 0; x < strip.Width(); ++x) {
            const COLORREF plain = palette[strip.ScanLine(y)[x]];
            const bool insideFrame = !(x >= 9 && x < 16 && y >= 4);
            const bool transparent = insideFrame && plain == clRed;
            EXPECT_EQ(MaskBit(*list, x, y), transparent) << x << "," << y;
            // The expected colour comes from the unkeyed strip, so pixels that were blackened for
            // blue must be blue again here and not black.
            EXPECT_EQ(list->Bitmap().GetPixel(x, y), transparent ? clBlack : plain) << x << "," << y;
        }

    list->SetTransparentColor(clBlue);
    // Going back must reproduce both strips exactly, which fails if the red pixels are not
    // restored or if a pixel that was black from the start is taken for a keyed one.
    EXPECT_EQ(Pixels(list->Bitmap(), all), keyedBlue);
    EXPECT_EQ(Pixels(list->Mask(), all), maskBlue);
}

// Setting the current colour again must not lose the mask: a pass that searched the blackened
// strip for blue without restoring it first would find none and mark everything opaque.
TEST_F(FrameTest, SettingTheSameColourChangesNothing)
{
    for (COLORREF color : { clBlue, clBlack }) {
        auto list = MakeList(ThreeSmall, color);
        const TRect all = Bounds(0, 0, list->Bitmap().Width(), list->Bitmap().Height());
        const auto pixels = Pixels(list->Bitmap(), all);
        const auto mask = Pixels(list->Mask(), all);
        list->SetTransparentColor(color);
        EXPECT_EQ(Pixels(list->Bitmap(), all), pixels);
        EXPECT_EQ(Pixels(list->Mask(), all), mask);
    }
}

TEST_F(FrameTest, KeyingClipsFramesThatReachOutsideTheStrip)
{
    TFrameList list(clBlue);
    list.AddFrame("inside", 0, 0, 4, 4);
    // Covers columns 4 to 43 and rows -3 to 36 on an 8 × 4 strip, so keying may touch no more than
    // columns 4 to 7 and rows 0 to 3 of it.
    list.AddFrame("outside", 4, -3, 40, 40);
    TBitmap strip(8, 4, TPixelFormat::pf8bit);
    strip.SetPalette(TestPalette());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            strip.ScanLine(y)[x] = (x + y) % 2 ? IndexBlue : 7;
    list.Bitmap().Assign(strip);
    list.KeyLoadedStrip();
    EXPECT_EQ(list.Bitmap().GetPixel(5, 0), clBlack);
    EXPECT_TRUE(MaskBit(list, 5, 0));
    EXPECT_TRUE(MaskBit(list, 7, 3) == false && MaskBit(list, 6, 3));
    list.SetTransparentColor(clRed);
    // Restoring the old colour must clip in the same way as the first keying did.
    EXPECT_EQ(list.Bitmap().GetPixel(5, 0), clBlue);
    EXPECT_FALSE(MaskBit(list, 5, 0));
    EXPECT_EQ(list.Bitmap().Width(), 8);
    EXPECT_EQ(list.Mask().Width(), 8);
}

// Keying one pixel at a time, as the rule says: a pixel inside a frame whose colour (after the
// old colour is given back to pixels the mask had as transparent) is the key colour is marked
// transparent and, unless the key is black, blackened. Frames are applied in order.
struct TKeyedStrip {
    std::vector<uint32_t> Pixels; // 0x00RRGGBB
    std::vector<bool> Mask;
};

// Works in place and relies on the mask of the previous pass. After loading there is no earlier
// key, so nothing is restored. Where frames overlap, order matters: on loading with blue, the
// first frame masks and blackens a blue pixel, and the second then sees black, which is not the
// key, and clears the mask again.
void KeyByRule(TKeyedStrip& strip, int width, int height, const std::vector<TRect>& frames, COLORREF old,
    COLORREF color, bool justLoaded)
{
    // A COLORREF has red in its lowest byte while these pixels have blue there, so both colours
    // are converted before they are compared or stored. An old key of black needs no restoring,
    // because its pixels were never changed.
    const uint32_t key = ColorToPixel(color), restore = old != 0 && !justLoaded ? ColorToPixel(old) : 0;
    for (const TRect& frame : frames)
        for (int y = std::max(frame.Top, 0); y < std::min(frame.Bottom, height); ++y)
            for (int x = std::max(frame.Left, 0); x < std::min(frame.Right, width); ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                // A masked pixel was set to 0 by a key other than black, so OR puts back exactly
                // the old colour.
                uint32_t pixel = strip.Pixels[i] | (strip.Mask[i] ? restore : 0);
                // Just the lower 24 bits decide the match. The top byte survives in a pixel that
                // is not blackened and is cleared along with the colour in one that is.
                strip.Mask[i] = (pixel & 0xFFFFFF) == key;
                if (strip.Mask[i] && color != 0)
                    pixel = 0;
                strip.Pixels[i] = pixel;
            }
}

// Counts mismatches and reports the totals, so that one misplaced edge does not print a failure
// for each pixel. The raw 32 bits are compared, top byte included, which requires a 32-bit strip.
void ExpectStrip(const TFrameList& list, const TKeyedStrip& expected, int width, int height)
{
    int wrongPixels = 0, wrongBits = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(list.Bitmap().ScanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            wrongPixels += row[x] != expected.Pixels[i];
            wrongBits += MaskBit(list, x, y) != expected.Mask[i];
        }
    }
    EXPECT_EQ(wrongPixels, 0);
    EXPECT_EQ(wrongBits, 0);
}

// Frames at every alignment to the mask's bytes, of widths below, at and above eight pixels,
// some reaching out of the strip: keying as loaded, then re-keying to other colours, gives
// what keying pixel by pixel gives.
TEST_F(FrameTest, KeyingMatchesThePixelRuleAtEveryAlignment)
{
    // The fixed seed makes a failing round repeat on the next run; the trace names the round.
    std::mt19937 random(20261214);
    const COLORREF colors[] = { clBlue, clRed, clBlack, clLime };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int width = 40 + int(random() % 60), height = 3 + int(random() % 6);
        TFrameList list(colors[random() % 4]);
        std::vector<TRect> frames;
        for (int f = 0; f < 6; ++f) {
            // Left runs from -2 to width - 3 and the width from 1 to 30, so frames can stick out
            // on either side, overlap one another and start at any bit of a mask byte.
            const int left = int(random() % unsigned(width)) - 2, w = 1 + int(random() % 30);
            const int top = int(random() % unsigned(height)) - 1, h = 1 + int(random() % unsigned(height));
            list.AddFrame("f" + std::to_string(f), left, top, w, h);
            frames.push_back(Bounds(left, top, w, h));
        }
        // Few colours, so that every key colour is common.
        TKeyedStrip expected { std::vector<uint32_t>(size_t(width) * size_t(height)),
            std::vector<bool>(size_t(width) * size_t(height)) };
        TBitmap strip(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // About a third of the pixels get a nonzero top byte, which must not keep them
                // from matching the key.
                const uint32_t pixel = ColorToPixel(colors[random() % 4]) | (random() % 3 == 0 ? 0x01000000u : 0);
                reinterpret_cast<uint32_t*>(strip.ScanLine(y))[x] = pixel;
                expected.Pixels[size_t(y) * size_t(width) + size_t(x)] = pixel;
            }
        list.Bitmap().Assign(strip);
        list.KeyLoadedStrip();
        // The list has just been loaded, so the model starts with an empty mask and no old colour
        // to give back.
        KeyByRule(expected, width, height, frames, 0, list.TransparentColor(), true);
        ExpectStrip(list, expected, width, height);
        for (int rekey = 0; rekey < 3; ++rekey) {
            // The old colour is read before SetTransparentColor replaces it, since the model needs
            // it for restoring. The next colour may equal the old one, which covers re-keying to
            // the same colour too.
            const COLORREF old = list.TransparentColor(), next = colors[random() % 4];
            list.SetTransparentColor(next);
            KeyByRule(expected, width, height, frames, old, next, false);
            ExpectStrip(list, expected, width, height);
        }
    }
}

// --- drawing ---

// An opaque or transparent draw of frame index onto a lime 24 × 24 bitmap at (3, 3).
TBitmap DrawFrame(TFrame& frame, bool mirrorX, bool mirrorY, bool transparent, long double scale)
{
    TBitmap target(24, 24);
    // Lime marks what the draw left alone, so a test can tell painted pixels from background ones.
    target.Canvas().BrushColor = clLime;
    target.Canvas().FillRect(Bounds(0, 0, 24, 24));
    frame.PlotEx(target.Canvas(), 3, 3, mirrorX, mirrorY, transparent, TReal48(scale));
    return target;
}

// Frames are drawn at (3, 3), so row 3 is the top row of the drawn frame. A frame pixel that is
// itself lime would not be counted, so that row of the frame must have none.
int ChangedColumns(const TBitmap& target, int row)
{
    int count = 0;
    for (int x = 0; x < target.Width(); ++x)
        count += target.GetPixel(x, row) != clLime;
    return count;
}

TEST_F(FrameTest, PlotExScalesWithHalvesToEven)
{
    auto list = MakeList({ { "five", 5, 4 }, { "seven", 7, 4 } }, clBlack);
    // 5 · 0.5 = 2.5 goes down to 2 and 7 · 0.5 = 3.5 goes up to 4: a half goes to the even
    // neighbour. Rounding halves up would give 3 for the first, and cutting off would give 3 for
    // the second.
    EXPECT_EQ(ChangedColumns(DrawFrame(list->Frames(0), false, false, false, 0.5L), 3), 2);
    EXPECT_EQ(ChangedColumns(DrawFrame(list->Frames(1), false, false, false, 0.5L), 3), 4);
    EXPECT_EQ(ChangedColumns(DrawFrame(list->Frames(1), false, false, false, 1.0L), 3), 7);
    EXPECT_EQ(ChangedColumns(DrawFrame(list->Frames(1), false, false, false, 2.0L), 3), 14);
    // A scale of zero draws nothing and does not fail.
    EXPECT_EQ(ChangedColumns(DrawFrame(list->Frames(1), false, false, false, 0.0L), 3), 0);
}

TEST_F(FrameTest, PlotExOpaqueAndMirrored)
{
    auto list = MakeList(ThreeSmall, clBlue);
    TFrame& frame = list->Frames(1); // 7 × 4 at Left 9
    const TBitmap plain = DrawFrame(frame, false, false, false, 1.0L);
    const TBitmap mirroredX = DrawFrame(frame, true, false, false, 1.0L);
    const TBitmap mirroredY = DrawFrame(frame, false, true, false, 1.0L);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) {
            const COLORREF source = list->Bitmap().GetPixel(9 + x, y);
            EXPECT_EQ(plain.GetPixel(3 + x, 3 + y), source);
            // The frame fills columns 3 to 9 whether mirrored or not: source column 0 lands on 9
            // and column 6 on 3. Mirroring must not shift it by one, which the lime checks at
            // column 10 would catch.
            EXPECT_EQ(mirroredX.GetPixel(3 + 6 - x, 3 + y), source);
            EXPECT_EQ(mirroredY.GetPixel(3 + x, 3 + 3 - y), source);
        }
    EXPECT_EQ(plain.GetPixel(2, 3), clLime);
    EXPECT_EQ(plain.GetPixel(10, 3), clLime);
    EXPECT_EQ(mirroredX.GetPixel(10, 3), clLime);
    TBitmap target(8, 8);
    // A raster operation left behind by an earlier draw must not affect an opaque one. Plot sets
    // SRCCOPY itself and leaves it set, so callers can't count on their own CopyMode surviving.
    target.Canvas().CopyMode = SRCAND;
    frame.Plot(target.Canvas(), 0, 0, false);
    EXPECT_EQ(target.Canvas().CopyMode, SRCCOPY);
    EXPECT_EQ(target.GetPixel(6, 3), list->Bitmap().GetPixel(15, 3));
}

TEST_F(FrameTest, PlotExTransparentKeepsTheBackgroundWhereTheFrameIsTransparent)
{
    auto list = MakeList(ThreeSmall, clBlue);
    TFrame& frame = list->Frames(0); // 9 × 6 at Left 0
    const TBitmap strip = MakeStrip(ThreeSmall);
    const auto palette = TestPalette();
    for (bool mirror : { false, true }) {
        TBitmap target(24, 24);
        target.Canvas().BrushColor = clLime;
        target.Canvas().FillRect(Bounds(0, 0, 24, 24));
        // GDI uses the text and background colours when it copies a monochrome bitmap to a colour
        // one. Unless the draw sets its own, yellow and navy would tint the result, and the
        // caller's text colour has to be back afterwards.
        target.Canvas().TextColor = clYellow; // drawing must not depend on these
        target.Canvas().BackColor = clNavy;
        frame.PlotEx(target.Canvas(), 3, 3, mirror, false, true, TReal48(1.0L));
        // The image is combined with OR at the end. Keyed pixels are black and add no bits, so the
        // background shows through there; this is why keying has to blacken them.
        EXPECT_EQ(target.Canvas().CopyMode, SRCPAINT);
        EXPECT_EQ(target.Canvas().TextColor, clYellow);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                // The original colour is looked up in the unkeyed strip, because the list's own
                // bitmap has black where blue was. Mirrored, source column 0 lands on 3 + 8 = 11.
                const COLORREF source = palette[strip.ScanLine(y)[x]];
                const int dx = mirror ? 3 + 8 - x : 3 + x;
                EXPECT_EQ(target.GetPixel(dx, 3 + y), source == clBlue ? clLime : source) << x << "," << y;
            }
    }
}

// --- removing and clearing ---

TEST_F(FrameTest, RemovingTheMiddleOfThreeFramesClosesTheGap)
{
    auto list = MakeList({ { "ster", 357, 350 }, { "etiket", 269, 335 }, { "bar", 496, 186 } }, clBlack);
    // 357 + 269 = 626: each frame starts where the one before it ends, and the whole strip is 1122
    // wide.
    EXPECT_EQ(list->Frames(2).Left(), 626);
    const auto firstBefore = Pixels(list->Bitmap(), Bounds(0, 0, 357, 350));
    // Takes the full 350 rows although "bar" is 186 high, so the area below the frame has to move
    // along with it.
    const auto thirdBefore = Pixels(list->Bitmap(), Bounds(626, 0, 496, 350));
    const auto thirdMaskBefore = Pixels(list->Mask(), Bounds(626, 0, 496, 350));

    list->Delete(1);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Frames(0).Left(), 0);
    EXPECT_EQ(list->Frames(1).Name().Text(), "bar");
    // The last frame moves left by the removed 269 columns, from 626 to 357. Its rectangle, the
    // image and the mask must all shift by the same amount, or it would draw with another frame's
    // pixels or transparency.
    EXPECT_EQ(list->Frames(1).Left(), 357);
    EXPECT_EQ(list->Bitmap().Width(), 1122 - 269);
    EXPECT_EQ(list->Mask().Width(), 1122 - 269);
    EXPECT_EQ(list->Bitmap().Height(), 350);
    EXPECT_EQ(Pixels(list->Bitmap(), Bounds(0, 0, 357, 350)), firstBefore);
    EXPECT_EQ(Pixels(list->Bitmap(), Bounds(357, 0, 496, 350)), thirdBefore);
    EXPECT_EQ(Pixels(list->Mask(), Bounds(357, 0, 496, 350)), thirdMaskBefore);
    EXPECT_EQ(TempBitmapUsers(), 2);
}

TEST_F(FrameTest, RemovedColumnsAreWrittenBackInTheStoredFormat)
{
    auto list = MakeList({ { "a", 5, 3 }, { "b", 6, 3 }, { "c", 7, 3 } }, clBlue);
    list->Delete(0);
    // With "a" gone, 6 + 7 = 13 columns are left.
    const auto before = Pixels(list->Bitmap(), Bounds(0, 0, 13, 3));
    const auto block = WriteBlock(*list);
    // Writing must leave the strip in memory as it was, still keyed.
    EXPECT_EQ(Pixels(list->Bitmap(), Bounds(0, 0, 13, 3)), before);
    TMemoryStream stream(block);
    TFrameList reread(clBlue);
    reread.ReadData(stream);
    EXPECT_EQ(Pixels(reread.Bitmap(), Bounds(0, 0, 13, 3)), before);
    ASSERT_NE(reread.Bitmap().StoredIndexes(), nullptr);
    // Reading and writing again gives the same bytes, so saving a file repeatedly does not alter
    // it.
    EXPECT_EQ(WriteBlock(reread), block);
    // The pixel rows come last, one byte per pixel: 13 columns padded to 16, times 3 rows.
    EXPECT_EQ(block.size(), 2 + 2 * 90 + 4 + 1078 + 16 * 3u);
}

// A strip read from a stream is keyed on its first use, and every way to it sees the keyed strip
// that reading used to leave: the lazy keying changes when the work is done, not what is seen.
TEST_F(FrameTest, AStripReadIsKeyedOnFirstUseWhicheverWayItIsReached)
{
    auto original = MakeList(ThreeSmall, clBlue);
    const auto block = WriteBlock(*original);
    const TRect all = Bounds(0, 0, original->Bitmap().Width(), original->Bitmap().Height());
    const auto keyedImage = Pixels(original->Bitmap(), all);
    const auto keyedMask = Pixels(original->Mask(), all);

    // One way to reach the strip, with a name for the failure trace. Each runs on a freshly read
    // list, since the first use ends the pending state.
    struct Case {
        const char* Way;
        std::function<void(TFrameList&)> Use;
    };
    const Case cases[] = {
        { "Bitmap", [](TFrameList& l) { l.Bitmap(); } },
        { "Mask", [](TFrameList& l) { l.Mask(); } },
        { "Canvas", [](TFrameList& l) { l.Canvas(); } },
        { "copied",
            [](TFrameList& l) {
                TFrameList copy(clBlue);
                copy.Assign(l);
            } },
        { "written", [](TFrameList& l) { WriteBlock(l); } },
        { "same colour set", [](TFrameList& l) { l.SetTransparentColor(clBlue); } },
        { "plotted",
            [](TFrameList& l) {
                TBitmap target(20, 20);
                l.Frames(0).Plot(target.Canvas(), 0, 0, true);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Way);
        TMemoryStream stream(block);
        TFrameList read(clBlue);
        read.ReadData(stream);
        EXPECT_TRUE(read.StripKeyPending());
        int32_t maxWidth = 0;
        int32_t maxHeight = 0;
        read.GetMaxFrameSize(maxWidth, maxHeight);
        EXPECT_EQ(read.IndexOf("b"), 1);
        EXPECT_TRUE(read.StripKeyPending()) << "frame records alone need no strip";
        c.Use(read);
        // Has to come before the pixel comparisons: these call Bitmap() and Mask(), which would
        // key the strip themselves and hide a way that failed to.
        EXPECT_FALSE(read.StripKeyPending());
        EXPECT_EQ(Pixels(read.Bitmap(), all), keyedImage);
        EXPECT_EQ(Pixels(read.Mask(), all), keyedMask);
    }

    // Removing a frame before the strip was used takes the keyed columns out.
    TMemoryStream stream(block);
    TFrameList read(clBlue);
    read.ReadData(stream);
    // The original was keyed before its frame was removed, while the other list still has its
    // keying pending. Both orders must end in the same strips.
    original->Delete(0);
    read.Delete(0);
    const TRect rest = Bounds(0, 0, original->Bitmap().Width(), original->Bitmap().Height());
    EXPECT_EQ(Pixels(read.Bitmap(), rest), Pixels(original->Bitmap(), rest));
    EXPECT_EQ(Pixels(read.Mask(), rest), Pixels(original->Mask(), rest));
}

// A list without frames keeps whatever its bitmap holds. With frames, clearing brings both strips
// down to 0 × 0, lowers the clearing flag again and frees the temporary bitmap with the last
// frame.
TEST_F(FrameTest, ClearEmptiesBothStripsOnlyWhenThereAreFrames)
{
    TFrameList empty;
    empty.Bitmap().SetSize(10, 10);
    empty.Clear();
    EXPECT_EQ(empty.Bitmap().Width(), 10);

    auto list = MakeList(ThreeSmall, clBlue);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Bitmap().Width(), 0);
    EXPECT_EQ(list->Bitmap().Height(), 0);
    EXPECT_EQ(list->Mask().Width(), 0);
    EXPECT_EQ(list->Mask().Height(), 0);
    EXPECT_FALSE(list->Clearing());
    EXPECT_EQ(TempBitmap(), nullptr);
}

TEST_F(FrameTest, ListAssignCopiesColourStripsAndFrames)
{
    auto source = MakeList(ThreeSmall, clBlue);
    TFrameList copy(clRed);
    // This frame and the red key must both be gone after the assignment: it replaces the content
    // and does not append to it.
    copy.AddFrame("old", 0, 0, 2, 2);
    copy.Assign(*source);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.TransparentColor(), clBlue);
    EXPECT_EQ(copy.Frames(2).Name().Text(), "c");
    EXPECT_EQ(copy.Frames(2).Rect(), source->Frames(2).Rect());
    // The copied frames must point to their new list, because the source is destroyed below.
    EXPECT_EQ(copy.Frames(2).FrameList(), &copy);
    const TRect all = Bounds(0, 0, 21, 6);
    EXPECT_EQ(Pixels(copy.Bitmap(), all), Pixels(source->Bitmap(), all));
    EXPECT_EQ(Pixels(copy.Mask(), all), Pixels(source->Mask(), all));
    EXPECT_EQ(WriteBlock(copy), WriteBlock(*source));
    source.reset(); // the copy owns its own strips and frames
    EXPECT_EQ(copy.Frames(0).Name().Text(), "a");
    // Just the three copied frames are left; the source's three and the old one have given up
    // their shares.
    EXPECT_EQ(TempBitmapUsers(), 3);

    TFrame frame(&copy);
    try {
        copy.Assign(frame);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TFrame to a TFrameList");
    }
}

} // namespace
