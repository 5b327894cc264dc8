// Input from the backend turned into messages: keys to an open menu, else the focus window
// (or the active window), mouse messages in client coordinates to an open menu, else the
// capture window or the window under the pointer, with double-clicks for classes that ask
// for them.
#include "platform/ui/BackendEvents.h"
#include "platform/ui/WindowState.h"

#include <cstdlib>

namespace {

constexpr DWORD DoubleClickTime = 500;
constexpr int DoubleClickDistance = 4;

// Reads the buttons and modifiers as they are now. BackendMouse updates AsyncKeys first, so a
// press reports its own button as held and a release no longer does.
WPARAM MouseKeyFlags()
{
    auto& k = WS().AsyncKeys;
    WPARAM f = 0;
    if (k[VK_LBUTTON])
        f |= MK_LBUTTON;
    if (k[VK_RBUTTON])
        f |= MK_RBUTTON;
    if (k[VK_MBUTTON])
        f |= MK_MBUTTON;
    if (k[VK_SHIFT])
        f |= MK_SHIFT;
    if (k[VK_CONTROL])
        f |= MK_CONTROL;
    return f;
}

// Walks from the window up to its top-level window; one disabled window on the way blocks
// everything below it. The walk ends at the first window that is not a child, so a disabled owner
// does not count.
bool AcceptsInput(HWND window)
{
    for (auto* rec = FindRecord(window); rec; rec = rec->IsChild() ? FindRecord(rec->Parent) : nullptr)
        if (!rec->Enabled())
            return false;
    return window != 0;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t ch = 0)
{
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = WindowBackend().TickCount();
    m.Char = ch;
    WS().Posted.push_back(m);
}

} // namespace

void BackendKey(WORD virtualKey, bool down, uint32_t ch)
{
    auto& s = WS();
    // Read before the new state overwrites it: a press of a key already down is an auto-repeat,
    // reported in bit 30 below.
    bool wasDown = s.AsyncKeys[virtualKey & 0xFF];
    s.AsyncKeys[virtualKey & 0xFF] = down;
    HWND target = s.InputGrab ? s.InputGrab : s.Focus ? s.Focus : s.Active;
    // Keys look only at the enabled state of the top-level window, while the mouse checks each
    // level from the target up.
    if (!target || !AcceptsInput(GetAncestorTopLevel(target))) {
        // No message will carry this change, so it goes straight into Keys and the two key tables
        // agree.
        s.Keys[virtualKey & 0xFF] = down;
        return;
    }
    bool alt = s.AsyncKeys[VK_MENU];
    // Alt with Ctrl counts as an ordinary key. Alt itself is named separately because on its
    // release the table already says it is up.
    bool sys = (alt && !s.AsyncKeys[VK_CONTROL]) || virtualKey == VK_MENU;
    LPARAM l = 1;
    if (alt)
        l |= KF_ALTDOWN_BIT;
    if (wasDown)
        l |= LPARAM(1) << 30;
    // A release sets bit 31 (going up) and bit 30 (was down); the character travels with presses
    // only.
    if (!down)
        l |= LPARAM(uint32_t(1) << 31) | (LPARAM(1) << 30);
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    Post(target, message, virtualKey, l, down ? ch : 0);
}

void BackendMouse(TMouseAction action, TMouseKey key, TPoint screen)
{
    auto& s = WS();
    WORD vk = key == TMouseKey::Left ? VK_LBUTTON : key == TMouseKey::Right ? VK_RBUTTON : VK_MBUTTON;
    if (action == TMouseAction::Down)
        s.AsyncKeys[vk] = true;
    else if (action == TMouseAction::Up)
        s.AsyncKeys[vk] = false;
    HWND target = s.InputGrab ? s.InputGrab : s.Capture ? s.Capture : WindowFromPoint(screen);
    if (!target || !AcceptsInput(target)) {
        s.Keys[vk] = s.AsyncKeys[vk];
        return;
    }
    // The target may be the grabbing or capturing window with the pointer outside it, so client
    // coordinates can be negative or beyond its size.
    TPoint client = screen;
    ScreenToClient(target, client);
    LPARAM l = MAKELPARAM(client.X, client.Y);
    if (action == TMouseAction::Move) {
        Post(target, WM_MOUSEMOVE, MouseKeyFlags(), l);
        return;
    }
    UINT base = key == TMouseKey::Left ? WM_LBUTTONDOWN : key == TMouseKey::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    // The messages of a button are consecutive: WM_LBUTTONDOWN is 0x201, its release 0x202 and its
    // double-click 0x203, hence base + 1 here and base + 2 below.
    if (action == TMouseAction::Up) {
        Post(target, base + 1, MouseKeyFlags(), l);
        return;
    }
    HWND top = GetAncestorTopLevel(target);
    // Windows with WS_EX_NOACTIVATE, such as the open menu, take the press without becoming
    // active.
    if (top && top != s.Active && !(GetWindowLongPtr(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
        SetActiveWindow(top);
    // Activation can run window procedures, which may destroy the target, so its record is looked
    // up only after it.
    if (!FindRecord(target))
        return;
    DWORD now = WindowBackend().TickCount();
    UINT message = base;
    auto* rec = FindRecord(target);
    if ((rec->ClassStyle & CS_DBLCLKS) && s.LastDownMessage == base && s.LastDownWindow == target
        && now - s.LastDownTime <= DoubleClickTime && std::abs(screen.X - s.LastDownPos.X) <= DoubleClickDistance
        && std::abs(screen.Y - s.LastDownPos.Y) <= DoubleClickDistance) {
        message = base + 2;
        // Forgetting the first press makes a third quick press start a new pair instead of
        // counting as another double-click.
        s.LastDownMessage = 0;
    } else {
        s.LastDownMessage = base;
        s.LastDownWindow = target;
        s.LastDownTime = now;
        s.LastDownPos = screen;
    }
    Post(target, message, MouseKeyFlags(), l);
}

void BackendCloseRequest(HWND window)
{
    if (FindRecord(window))
        PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void BackendWindowMoved(HWND window, const TRect& windowRect)
{
    auto* rec = FindRecord(window);
    // A rectangle that is already recorded ends here, so an echo of a known position sends no
    // messages.
    if (!rec || rec->IsChild() || rec->Rect == windowRect)
        return;
    bool resized = rec->Rect.Width() != windowRect.Width() || rec->Rect.Height() != windowRect.Height();
    rec->Rect = windowRect;
    TRect client;
    GetClientRect(window, client);
    if (resized) {
        // The backing bitmap gets its new size before WM_SIZE, so a handler that draws at once has
        // the whole client area. The record is not used after the first SendMessage, because a
        // handler may destroy the window.
        rec->Backing->SetSize(client.Width(), client.Height());
        InvalidateTree(*rec, client, true);
    }
    SendMessage(window, WM_MOVE, 0, MAKELPARAM(windowRect.Left, windowRect.Top));
    if (resized)
        SendMessage(window, WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
}

// Answers from the pixels kept in the backing bitmap, without a WM_PAINT. The rectangle is clipped
// first, as the backend may report an area larger than the bitmap.
void BackendExpose(HWND window, const TRect& clientRect)
{
    auto* rec = FindRecord(window);
    if (!rec || rec->IsChild())
        return;
    TRect r = IntersectRect(clientRect, { 0, 0, rec->Backing->Width(), rec->Backing->Height() });
    if (!r.IsEmpty())
        WindowBackend().PushRect(window, *rec->Backing, r);
}

// Clears each input role the window holds, so that later events are not routed to a dead handle
// and a press on it cannot become half of a double-click.
void ForgetWindowInInput(HWND window)
{
    auto& s = WS();
    if (s.Focus == window)
        s.Focus = 0;
    if (s.Active == window)
        s.Active = 0;
    if (s.Capture == window)
        s.Capture = 0;
    if (s.InputGrab == window)
        s.InputGrab = 0;
    if (s.LastDownWindow == window)
        s.LastDownWindow = 0;
}
