#include "leafsaver/saverpreview.h"

#include "leafsaver/savercmdline.h"
#include "platform/sys/Random.h"
#include "platform/ui/WindowSystem.h"
#include "resources/Resources.h"

#include <exception>

std::array<TIcon, 5> PreviewIcons;
std::array<TPoint, 5> PreviewPos;
HWND PreviewWindowHandle = 0;

namespace {

// The icons live in the program itself; an index it does not have, or an icon that does not
// read, draws nothing.
TIcon LoadProgramIcon(int index)
{
    auto bytes = FindIconByIndex(index);
    if (bytes.empty())
        return {};
    try {
        return TIcon::FromIcoBytes(bytes);
    } catch (const std::exception&) {
        return {};
    }
}

void PreviewTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    if (id == PreviewTimerId)
        InvalidateRect(window, nullptr, true);
}

void EndPreview(HWND window)
{
    KillTimer(window, PreviewTimerId);
    PostQuitMessage(0);
}

} // namespace

void PaintPreview(HDC dc)
{
    for (int i = 0; i < 5; ++i) {
        if (!PreviewIcons[i].Empty())
            DrawIcon(dc, PreviewPos[i].X, PreviewPos[i].Y, PreviewIcons[i]);
        PreviewPos[i].X -= PreviewStep(i);
        if (PreviewPos[i].X < 0) {
            PreviewPos[i].X = PreviewAreaWidth;
            PreviewPos[i].Y = Random(PreviewAreaHeight);
        }
    }
}

LRESULT PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        SetTimer(window, PreviewTimerId, PreviewTimerPeriod, PreviewTimerProc);
        Randomize();
        for (int i = 0; i < 5; ++i) {
            PreviewIcons[i] = LoadProgramIcon(i + 1);
            PreviewPos[i].X = Random(PreviewAreaWidth);
            PreviewPos[i].Y = Random(PreviewAreaHeight);
        }
        return 0;
    case WM_DESTROY:
    case WM_CLOSE:
        // WM_CLOSE leaves the window alone: the process ends with the loop.
        EndPreview(window);
        return 0;
    case WM_KEYDOWN:
        // Only the free-standing window gets input (the child is disabled): Escape or a click
        // close it as WM_CLOSE does.
        if (wParam == VK_ESCAPE)
            EndPreview(window);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        EndPreview(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, ps);
        if (dc)
            PaintPreview(dc);
        EndPaint(window, ps);
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void RunPreviewWindow(bool popup)
{
    WNDCLASS wc;
    wc.style = popup ? 0 : CS_PARENTDC;
    wc.lpfnWndProc = PreviewWndProc;
    wc.hCursor = IDC_ARROW;
    wc.hbrBackground = COLORREF(0);
    wc.lpszClassName = PreviewClassName;
    if (!RegisterClass(wc))
        return;

    TRect rect { 0, 0, PreviewAreaWidth, PreviewAreaHeight };
    // The free-standing window is an application window without a frame: a window manager
    // keeps it and can close it (WM_CLOSE).
    DWORD style = WS_POPUP;
    DWORD exStyle = WS_EX_APPWINDOW;
    HWND parent = 0;
    if (!popup) {
        TRect host;
        if (!GetWindowRect(ParentWindow, host))
            return;
        rect = { 0, 0, host.Right - host.Left, host.Bottom - host.Top };
        style = WS_CHILD | WS_VISIBLE | WS_DISABLED;
        exStyle = 0;
        parent = ParentWindow;
    }
    HWND window = CreateWindowEx(
        exStyle, PreviewClassName, PreviewWindowName, style, 0, 0, rect.Width(), rect.Height(), parent);
    if (!window)
        return;
    PreviewWindowHandle = window;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    MSG msg;
    while (GetMessage(msg, 0, 0, 0) != 0) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    PreviewWindowHandle = 0;
}
