// saverpreview: the small moving picture of the screensaver. Five leaf icons drift from right
// to left over black, icon i by 2·i + 3 pixels every 100 ms, through a 152 × 112 area: inside
// a host window of another program (a child that fills the host and takes no input), or in a
// free-standing 152 × 112 frameless window at the top-left corner of the screen for trying it
// out. The preview ends when its window is destroyed (the host destroys it) or gets WM_CLOSE;
// the free-standing one, a frameless application window (WS_EX_APPWINDOW) that a window
// manager keeps and can close, also on Escape and on a click.
#pragma once

#include "platform/gdi/Icon.h"
#include "platform/ui/Types.h"

#include <array>

constexpr int PreviewAreaWidth = 152;
constexpr int PreviewAreaHeight = 112;
constexpr UINT_PTR PreviewTimerId = 1;
constexpr UINT PreviewTimerPeriod = 100;
inline constexpr const char* PreviewClassName = "ZephraPreviewClass";
inline constexpr const char* PreviewWindowName = "ZephraSaver";

// Icons 1 to 5 of the program (the leaf icons 101 to 105) and their top-left corners in
// client coordinates; index 0 here is icon 1.
extern std::array<TIcon, 5> PreviewIcons;
extern std::array<TPoint, 5> PreviewPos;
// The preview window while RunPreviewWindow runs, else 0.
extern HWND PreviewWindowHandle;

// Pixels icon index i (0-based) moves left per tick.
constexpr int PreviewStep(int i)
{
    return 2 * (i + 1) + 3;
}

// Draws each icon where it is, then moves it; an icon whose x falls below 0 comes back at
// x = 152 with a new random height.
void PaintPreview(HDC dc);

// The window procedure of "ZephraPreviewClass".
LRESULT PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Popup false: a child of ParentWindow sized to its window rectangle; true: the test window.
// Returns when the window's loop ends, or at once when the class or window cannot be made.
void RunPreviewWindow(bool popup);
