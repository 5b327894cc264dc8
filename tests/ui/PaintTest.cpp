// Painting: erase with the class brush, parents before children, canvases clipped to their
// window, and the pixels reaching the screen.
#include "tests/ui/UiFixture.h"

namespace {
void Paint(HWND h, COLORREF color)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, ps);
    dc->BrushColor = color;
    dc->FillRect(Rect(-50, -50, 500, 500)); // far outside: the canvas clips it
    EndPaint(h, ps);
}
} // namespace

TEST_F(UiTest, InvalidateWithEraseErasesWithTheClassBrushThenPaints)
{
    HWND w = Popup(10, 10, 40, 30);
    Screen->Pump();
    TRect pending;
    EXPECT_FALSE(GetUpdateRect(w, pending));
    Seen.clear();
    TRect part = Rect(5, 5, 15, 15);
    InvalidateRect(w, &part, true);
    std::vector<TRect> painted;
    Answers[WM_PAINT] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        BeginPaint(h, ps);
        painted.push_back(ps.rcPaint);
        EndPaint(h, ps);
        return 0;
    };
    Screen->Pump();
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT> { WM_PAINT, WM_ERASEBKGND }));
    EXPECT_EQ(painted, (std::vector<TRect> { part }));
    TBitmap shot = Screen->Screenshot();
    EXPECT_EQ(shot.GetPixel(10, 10), clSilver);
    EXPECT_EQ(shot.GetPixel(9, 10), clTeal) << "the desktop outside the borderless popup";
    // Without erase no WM_ERASEBKGND comes.
    Seen.clear();
    InvalidateRect(w, nullptr, false);
    Screen->Pump();
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT> { WM_PAINT }));
}

TEST_F(UiTest, ParentPaintsBeforeChildrenAndEachCanvasIsClippedToItsWindow)
{
    HWND top = Popup(0, 0, 100, 100);
    HWND child = Child(top, 20, 20, 30, 30);
    HWND grandchild = Child(child, 20, 20, 30, 30); // sticks out of its parent by 20 pixels
    Answers[WM_PAINT] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        Paint(h, h == top ? clWhite : h == child ? clRed : clBlue);
        return 0;
    };
    Screen->Pump();
    std::vector<HWND> painted;
    for (auto& s : SeenOf(WM_PAINT))
        painted.push_back(s.Window);
    EXPECT_EQ(painted, (std::vector<HWND> { top, child, grandchild }));
    TBitmap shot = Screen->Screenshot();
    EXPECT_EQ(shot.GetPixel(19, 19), clWhite);
    EXPECT_EQ(shot.GetPixel(20, 20), clRed);
    EXPECT_EQ(shot.GetPixel(40, 40), clBlue);
    EXPECT_EQ(shot.GetPixel(49, 49), clBlue);
    EXPECT_EQ(shot.GetPixel(50, 50), clWhite) << "the grandchild is clipped to its parent";
    // Invalidating the child alone repaints it and its child, not the top.
    Seen.clear();
    InvalidateRect(child, nullptr, false);
    Screen->Pump();
    painted.clear();
    for (auto& s : SeenOf(WM_PAINT))
        painted.push_back(s.Window);
    EXPECT_EQ(painted, (std::vector<HWND> { child, grandchild }));
}

TEST_F(UiTest, WindowCanvasDrawsOutsidePaintAndPushesToTheScreen)
{
    HWND top = Popup(100, 100, 50, 50);
    Screen->Pump();
    HDC dc = GetDC(top);
    dc->SetPixel(3, 4, clLime);
    dc->SetPixel(60, 4, clLime); // outside the window: clipped
    ReleaseDC(top, dc);
    TBitmap shot = Screen->Screenshot();
    EXPECT_EQ(shot.GetPixel(103, 104), clLime);
    EXPECT_EQ(shot.GetPixel(160, 104), clTeal);
    auto canvas = CreateWindowCanvas(top, Rect(10, 10, 20, 20));
    canvas->BrushColor = clRed;
    canvas->FillRect(Rect(0, 0, 100, 100));
    shot = Screen->Screenshot();
    EXPECT_EQ(shot.GetPixel(110, 110), clRed);
    EXPECT_EQ(shot.GetPixel(119, 119), clRed);
    EXPECT_EQ(shot.GetPixel(120, 120), clSilver);
}

TEST_F(UiTest, DesktopDcHoldsWhatTheScreenShows)
{
    Screen->Desktop().SetPixel(7, 8, clFuchsia);
    Popup(100, 100, 20, 20);
    Screen->Pump();
    HDC dc = GetDC(GetDesktopWindow());
    EXPECT_EQ(dc->GetPixel(7, 8), clFuchsia);
    EXPECT_EQ(dc->GetPixel(105, 105), clSilver);
    EXPECT_EQ(dc->Target()->Width(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), dc), 1);
}

// Each screen DC is a capture of its own: a later capture must not change what an earlier DC,
// still in use, holds.
TEST_F(UiTest, ScreenDcsHoldIndependentCaptures)
{
    Screen->Desktop().SetPixel(3, 4, clFuchsia);
    HDC first = GetDC(0);
    Screen->Desktop().SetPixel(3, 4, clLime);
    HDC second = GetDC(0);
    EXPECT_NE(first->Target(), second->Target());
    EXPECT_EQ(first->GetPixel(3, 4), clFuchsia);
    EXPECT_EQ(second->GetPixel(3, 4), clLime);
    EXPECT_EQ(ReleaseDC(0, second), 1);
    EXPECT_EQ(first->GetPixel(3, 4), clFuchsia);
    EXPECT_EQ(ReleaseDC(0, first), 1);
}

// A window shown before anything was drawn into it covers the desktop (black), even though its
// pixels are only made when it is first shown.
TEST_F(UiTest, ShownWindowCoversTheDesktopBeforeItsFirstPaint)
{
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            Screen->Desktop().SetPixel(x, y, clFuchsia);
    HWND w = Popup(10, 10, 30, 30, WS_POPUP);
    EXPECT_EQ(Screen->Screenshot().GetPixel(20, 20), clFuchsia);
    ShowWindow(w, SW_SHOW);
    TBitmap shot = Screen->Screenshot();
    EXPECT_EQ(shot.GetPixel(20, 20), clBlack);
    EXPECT_EQ(shot.GetPixel(45, 45), clFuchsia);
}

TEST_F(UiTest, HidingAChildRepaintsWhatWasUnderIt)
{
    HWND top = Popup(0, 0, 100, 100);
    HWND child = Child(top, 10, 10, 20, 20);
    Answers[WM_ERASEBKGND] = [&](HWND h, WPARAM w, LPARAM) -> LRESULT {
        auto* c = reinterpret_cast<TCanvas*>(w);
        c->BrushColor = h == top ? clWhite : clRed;
        c->FillRect(Rect(0, 0, 100, 100));
        return 1;
    };
    Screen->Pump();
    EXPECT_EQ(Screen->Screenshot().GetPixel(15, 15), clRed);
    ShowWindow(child, SW_HIDE);
    Screen->Pump();
    EXPECT_EQ(Screen->Screenshot().GetPixel(15, 15), clWhite);
}
