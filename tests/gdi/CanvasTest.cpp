/*
 * Checks drawing through a canvas by comparing whole pictures, single pixels and the areas passed
 * to OnChanged. A window canvas takes logical coordinates, shifts them by its origin and clips
 * them to its bounds, while the reported areas are in device coordinates of the bitmap below.
 * Rectangles exclude their right and bottom edges throughout.
 */
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Bitmap.h"
#include "tests/gdi/PixelRows.h"

#include <gtest/gtest.h>

#include <functional>

// The window is 4 × 3 in logical pixels. Logical x 4 is device x 5, just past the bounds, and x -1
// is device x 0, which the bitmap has but the window may not touch. Neither call reports a change.
// Reads obey the bounds and the clip too, and give CLR_INVALID outside.
TEST(Canvas, PixelsThroughOriginAndClip)
{
    TBitmap screen(6, 4);
    TCanvas window(&screen, { 1, 1 }, Rect(1, 1, 5, 4));
    std::vector<TRect> changes;
    window.OnChanged = [&](const TRect& r) { changes.push_back(r); };
    window.SetPixel(0, 0, clRed);
    window.SetPixel(4, 0, clRed); // past the bounds
    window.SetPixel(-1, 0, clRed);
    EXPECT_EQ(screen.GetPixel(1, 1), clRed);
    EXPECT_EQ(Rows(screen), (TRows { "kkkkkk", "krkkkk", "kkkkkk", "kkkkkk" }));
    EXPECT_EQ(changes, (std::vector<TRect> { Rect(1, 1, 2, 2) }));
    EXPECT_EQ(window.GetPixel(0, 0), clRed);
    EXPECT_EQ(window.GetPixel(4, 0), CLR_INVALID);
    window.SelectClipRect(Rect(1, 1, 3, 3));
    EXPECT_EQ(window.GetPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(window.GetPixel(1, 1), clBlack);
}

// The steps draw on top of each other, so their order matters. FillRect and FrameRect use the
// brush; Rectangle draws its outline with the pen and fills the inside with the brush.
TEST(Canvas, FillFrameRectangleAndLines)
{
    TBitmap b(6, 5);
    TCanvas& c = b.Canvas();
    c.BrushColor = clBlue;
    c.FillRect(Rect(1, 1, 4, 3));
    EXPECT_EQ(Rows(b), (TRows { "kkkkkk", "kbbbkk", "kbbbkk", "kkkkkk", "kkkkkk" }));
    c.BrushColor = clRed;
    c.FrameRect(Rect(0, 0, 6, 5));
    EXPECT_EQ(Rows(b), (TRows { "rrrrrr", "rbbbkr", "rbbbkr", "rkkkkr", "rrrrrr" }));
    c.PenColor = clYellow;
    c.BrushColor = clWhite;
    c.Rectangle(Rect(1, 1, 5, 4));
    EXPECT_EQ(Rows(b), (TRows { "rrrrrr", "ryyyyr", "rywwyr", "ryyyyr", "rrrrrr" }));
    c.PenColor = clLime;
    c.MoveTo(0, 4);
    c.LineTo(4, 0); // end point excluded
    EXPECT_EQ(Rows(b), (TRows { "rrrrrr", "ryygyr", "rygwyr", "rgyyyr", "grrrrr" }));
    // Runs leftwards over x 5, 4 and 3; x 2 is already green from the diagonal.
    c.MoveTo(5, 2);
    c.LineTo(2, 2);
    EXPECT_EQ(Rows(b)[2], "rygggg");
}

TEST(Canvas, FillOnPalettisedAndMonochromeUsesNearestEntry)
{
    TBitmap indexed(2, 1, TPixelFormat::pf8bit);
    indexed.SetPalette({ clBlack, clRed, clBlue });
    indexed.Canvas().BrushColor = RGB(20, 20, 240);
    indexed.Canvas().FillRect(Rect(0, 0, 2, 1));
    EXPECT_EQ(indexed.ScanLine(0)[0], 2);
    TBitmap mono(2, 1, TPixelFormat::pf1bit);
    // Silver is closer to white than to black, so the pixel is set.
    mono.Canvas().BrushColor = clSilver;
    mono.Canvas().FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(Rows(mono), (TRows { "#." }));
}

// Every drawing operation reports the device area it changed once, clipped; nothing when it
// changed nothing.
TEST(Canvas, EachOperationReportsItsChangeOnce)
{
    TBitmap screen(12, 8);
    TBitmap sprite(3, 3);
    TCanvas window(&screen, { 2, 1 }, Rect(2, 1, 10, 7));
    std::vector<TRect> changes;
    window.OnChanged = [&](const TRect& r) { changes.push_back(r); };
    struct Case {
        const char* Name;
        std::function<void()> Draw;
        std::vector<TRect> Expected;
    };
    // The order counts: the last case relies on the pen standing at (3, 0), where the line case
    // left it, which makes its line empty. Expected areas are shifted by (2, 1) and cut at the
    // bounds: the fill keeps logical (0, 0)-(2, 2), which is device (2, 1)-(4, 3).
    const Case cases[] = {
        { "fill", [&] { window.FillRect(Rect(-5, -5, 2, 2)); }, { Rect(2, 1, 4, 3) } },
        { "frame", [&] { window.FrameRect(Rect(1, 1, 4, 5)); }, { Rect(3, 2, 6, 6) } },
        { "rectangle", [&] { window.Rectangle(Rect(6, 4, 20, 20)); }, { Rect(8, 5, 10, 7) } },
        { "line",
            [&] {
                // Logical x -1 is clipped and the end point is left out, so x 0 to 2 remain.
                window.MoveTo(-1, 0);
                window.LineTo(3, 0);
            },
            { Rect(2, 1, 5, 2) } },
        { "draw", [&] { window.Draw(7, 5, sprite); }, { Rect(9, 6, 10, 7) } },
        { "stretch", [&] { window.StretchDraw(Rect(4, 0, 0, 4), sprite); }, { Rect(2, 1, 6, 5) } },
        { "outside", [&] { window.FillRect(Rect(20, 20, 30, 30)); }, {} },
        { "empty line", [&] { window.LineTo(3, 0); }, {} },
    };
    for (const Case& c : cases) {
        changes.clear();
        c.Draw();
        EXPECT_EQ(changes, c.Expected) << c.Name;
    }
}
