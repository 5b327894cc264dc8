// Keyboard focus, the active window, the foreground window and mouse capture.
#include "platform/ui/WindowState.h"

#include <algorithm>

// Keeps the focus, active and capture handles in the shared state from WS() and tells windows of
// focus and activation changes by SendMessage. A handler may change that state, so the new value
// is stored before the messages go out and tested again before the new window is told. SetFocus
// activates the window's top-level first; SetActiveWindow takes the focus from the one it leaves.
HWND SetFocus(HWND window)
{
    auto& s = WS();
    HWND old = s.Focus;
    if (window == old)
        return old;
    if (window) {
        auto* rec = FindRecord(window);
        if (!rec || rec->Destroying)
            return 0;
        HWND top = GetAncestorTopLevel(window);
        if (top != s.Active) {
            SetActiveWindow(top);
            // Handlers run by the activation may have given window the focus already, or moved it
            // elsewhere, so old is read again to send WM_KILLFOCUS to the present holder.
            if (s.Focus == window)
                return old;
            old = s.Focus;
        }
    }
    s.Focus = window;
    if (old && FindRecord(old))
        SendMessage(old, WM_KILLFOCUS, window, 0);
    if (window && s.Focus == window && FindRecord(window))
        SendMessage(window, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus()
{
    return WS().Focus;
}

HWND SetActiveWindow(HWND window)
{
    auto& s = WS();
    HWND old = s.Active;
    if (window == old)
        return old;
    auto* rec = FindRecord(window);
    if (window && (!rec || rec->IsChild()))
        return 0;
    s.Active = window;
    if (old && FindRecord(old)) {
        if (s.Focus && GetAncestorTopLevel(s.Focus) == old) {
            HWND f = s.Focus;
            s.Focus = 0;
            SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(window));
    }
    if (window && s.Active == window) {
        // TopLevels runs from bottom to top with topmost windows at the end: activating A in [A,
        // B, T], T topmost, gives [B, A, T].
        auto& z = s.TopLevels;
        if (!z.empty() && z.back() != window && rec->Visible()) {
            bool topmost = (rec->ExStyle & WS_EX_TOPMOST) != 0;
            z.erase(std::remove(z.begin(), z.end(), window), z.end());
            auto at = z.end();
            if (!topmost)
                at = std::find_if(z.begin(), z.end(), [](HWND h) {
                    auto* r = FindRecord(h);
                    return r && (r->ExStyle & WS_EX_TOPMOST);
                });
            z.insert(at, window);
            WindowBackend().RaiseNativeWindow(window);
        }
        WindowBackend().SetForegroundWindow(window);
        SendMessage(window, WM_ACTIVATE, WA_ACTIVE, LPARAM(old));
    }
    return old;
}

HWND GetActiveWindow()
{
    return WS().Active;
}

HWND GetForegroundWindow()
{
    return WindowBackend().ForegroundWindow();
}

bool SetForegroundWindow(HWND window)
{
    if (!IsWindow(window) || window == DesktopHandle)
        return false;
    if (FindRecord(window))
        SetActiveWindow(GetAncestorTopLevel(window));
    // Needed even after SetActiveWindow, which returns early when the window is already active.
    WindowBackend().SetForegroundWindow(window);
    return true;
}

HWND SetCapture(HWND window)
{
    HWND old = WS().Capture;
    // A handle without a record clears the capture.
    WS().Capture = FindRecord(window) ? window : 0;
    return old;
}

bool ReleaseCapture()
{
    WS().Capture = 0;
    return true;
}

HWND GetCapture()
{
    return WS().Capture;
}

int16_t GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // The high bit makes the result negative while the key is down.
    return WS().Keys[size_t(virtualKey)] ? int16_t(0x8000) : 0;
}
