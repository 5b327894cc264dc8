// The guard's own process: a full-screen window made at start and kept unmapped, a wait on the
// pipe from the scene, and, when the scene is gone without unlocking, the lock screen.
#include "leafsaver/lockguard.h"
#include "leafsaver/saverpassword.h"
#include "platform/ui/SystemParameters.h"
#include "platform/gdi/Canvas.h"
#include "platform/ui/WindowSystem.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* GuardClassName = "LeafLockGuard";
constexpr UINT WM_ASKPASSWORD = WM_USER + 1;
constexpr const char* LockedText = "The screen is locked. Press a key and type the password.";

constexpr const char* SceneEndedNote = "The screensaver ended unexpectedly.";

// True while the password dialog is up. Keys and clicks that reach the window meanwhile come back
// to Ask, and without this flag each would open another dialog.
bool Asking = false;

// After a wrong or cancelled answer nothing is posted, so the window stays and the next key or
// click asks again.
void Ask(HWND window)
{
    if (Asking)
        return;
    Asking = true;
    const bool right = VerifySaverPasswordWithoutModule(window, SceneEndedNote);
    Asking = false;
    if (right)
        PostQuitMessage(0);
}

void Paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, ps);
    if (dc) {
        TRect client;
        GetClientRect(window, client);
        dc->BrushColor = clBlack;
        dc->FillRect(client);
        dc->Font.Height = -16;
        dc->Font.Color = clWhite;
        dc->TextColor = clWhite;
        // Centred across and 120 below the middle: in a client area of 1920 by 1080, a text 400
        // wide starts at 760, 660.
        dc->TextOut((client.Width() - dc->TextWidth(LockedText)) / 2, client.Height() / 2 + 120, LockedText);
    }
    EndPaint(window, ps);
}

LRESULT GuardWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ASKPASSWORD:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        Ask(window);
        return 0;
    case WM_CLOSE:
        return 0; // only the password ends the guard
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(window);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
}

// Waits for the scene's word or its end. True when the scene is gone without unlocking.
bool SceneEndedLocked(int pipe)
{
    std::string received;
    for (;;) {
        pollfd watch { pipe, POLLIN, 0 };
        // The timeout of 200 ms lets the window's messages be handled even while the pipe stays
        // silent.
        const int ready = ::poll(&watch, 1, 200);
        PumpMessages();
        // A failed wait counts as the scene's end, so an error leads to a locked screen and not to
        // a quiet exit.
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready <= 0)
            continue;
        char buffer[32];
        const ssize_t n = ::read(pipe, buffer, sizeof buffer);
        if (n > 0) {
            // Pieces are collected because a pipe may deliver the word in parts, such as "unlo"
            // and then "cked".
            received.append(buffer, size_t(n));
            if (received.find(UnlockedWord) != std::string::npos)
                return false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Reached when read gives 0, meaning that no writer holds the pipe any more, or fails for
        // good; the word has not come in either case.
        return true;
    }
}

} // namespace

int RunLockGuard(int pipe)
{
    WNDCLASS wc;
    wc.lpfnWndProc = GuardWndProc;
    wc.hCursor = IDC_ARROW;
    wc.hbrBackground = COLORREF(0);
    wc.lpszClassName = GuardClassName;
    if (!RegisterClass(wc))
        return 1;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, GuardClassName, GuardTitle, WS_POPUP, 0, 0, width, height, 0);
    if (!window)
        return 1;
    if (!SceneEndedLocked(pipe))
        return 0;
    ::close(pipe);
    std::fprintf(
        stderr, "leafsaver: the screensaver ended without the password; the lock guard keeps the screen locked\n");
    ShowCursor(false);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
    // Posted rather than called, so the first question is asked from the loop below, with the
    // window already shown. A right password makes Ask post the quit message, for which GetMessage
    // returns 0.
    PostMessage(window, WM_ASKPASSWORD, 0, 0);
    MSG msg;
    while (GetMessage(msg, 0, 0, 0) != 0) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
    return 0;
}
