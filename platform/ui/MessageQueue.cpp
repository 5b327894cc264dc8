// The message queue: sending, posting, retrieval in the window system's order, dispatch,
// the quit message and registered message numbers.
#include "platform/ui/BackendEvents.h"
#include "platform/ui/WindowState.h"

namespace {

// Window 0 accepts messages for any window, otherwise the window itself and its descendants pass.
// A range of 0 to 0 means no range; with 0x0100 to 0x0102, WM_CHAR (0x0102) passes because both
// ends are included.
bool Matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && m.hwnd != window && !IsChild(window, m.hwnd))
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return m.message >= filterMin && m.message <= filterMax;
}

// Asked before a paint or timer message is made up, since those do not lie in the posted queue. A
// range of 0x0100 to 0x0106 therefore skips both searches.
bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// Takes (or looks at) the next message in the window system's order of kinds.
bool NextMessage(MSG& msg, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    auto& s = WS();
    for (auto it = s.Posted.begin(); it != s.Posted.end(); ++it)
        if (Matches(*it, window, filterMin, filterMax)) {
            // Copied before the erase, which ends the life of the element the iterator points to.
            msg = *it;
            if (remove)
                s.Posted.erase(it);
            return true;
        }
    // Quit is kept as a flag and reported only once no posted message matches. It ignores the
    // window and the range, so a loop with a narrow filter still learns of it.
    if (s.QuitPending) {
        msg = MSG {};
        msg.message = WM_QUIT;
        msg.wParam = WPARAM(s.QuitCode);
        if (remove)
            s.QuitPending = false;
        return true;
    }
    // The remove flag is not passed on: a paint message lasts as long as its window's update
    // rectangle. Until BeginPaint or ValidateRect empties that, the same message is found again
    // and timers, which come after it, have to wait.
    if (InRange(WM_PAINT, filterMin, filterMax) && NextPaintMessage(msg, window))
        return true;
    if (InRange(WM_TIMER, filterMin, filterMax) && NextTimerMessage(msg, window, remove)) {
        // A timer message that is only looked at stays due: the next look finds it again.
        return true;
    }
    return false;
}

// The key state GetKeyState reports follows the input messages as they are taken.
void TrackKeyState(const MSG& m)
{
    auto& keys = WS().Keys;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The mask keeps the index within 0 to 255 whatever wParam a posted message carries.
        keys[m.wParam & 0xFF] = true;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        keys[m.wParam & 0xFF] = false;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        keys[VK_LBUTTON] = true;
        break;
    case WM_LBUTTONUP:
        keys[VK_LBUTTON] = false;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        keys[VK_RBUTTON] = true;
        break;
    case WM_RBUTTONUP:
        keys[VK_RBUTTON] = false;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        keys[VK_MBUTTON] = true;
        break;
    case WM_MBUTTONUP:
        keys[VK_MBUTTON] = false;
        break;
    default:
        break;
    }
}

// Runs only for messages that are really taken, so looking without removing changes neither the
// key state nor the time GetMessageTime reports.
void Stamp(MSG& msg)
{
    TrackKeyState(msg);
    auto& s = WS();
    msg.time = WindowBackend().TickCount();
    s.LastMessageTime = msg.time;
}

} // namespace

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageTimeout(window, message, wParam, lParam, DefaultSendTimeoutMs);
}

// For our own windows this is a direct call on the caller's stack, past the queue, and the timeout
// plays no part. It counts only for another program's window, which the backend serves. An unknown
// handle gives 0.
LRESULT SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs)
{
    auto* rec = FindRecord(window);
    if (!rec) {
        if (window && window != DesktopHandle && HasWindowBackend() && WindowBackend().IsForeignWindow(window))
            return WindowBackend().SendForeign(window, message, wParam, lParam, timeoutMs);
        return 0;
    }
    WNDPROC proc = rec->Proc; // a copy: the procedure may replace itself or end the window
    return proc(window, message, wParam, lParam);
}

// Window 0 is accepted and queues a message that belongs to no window. DispatchMessage drops such
// a message, so the loop that takes it has to handle it itself.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !FindRecord(window)) {
        if (window != DesktopHandle && HasWindowBackend() && WindowBackend().IsForeignWindow(window))
            return WindowBackend().PostForeign(window, message, wParam, lParam);
        return false;
    }
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // Posting also works before there is a backend; the message then keeps its default time.
    if (HasWindowBackend())
        m.time = WindowBackend().TickCount();
    WS().Posted.push_back(m);
    return true;
}

// Returns 0 for WM_QUIT and 1 for everything else, so it can be the condition of a while loop.
int GetMessage(MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    for (;;) {
        if (NextMessage(msg, window, filterMin, filterMax, true)) {
            Stamp(msg);
            return msg.message == WM_QUIT ? 0 : 1;
        }
        // Sleeps until an event or the earliest timer. Waking does not promise a message that fits
        // the filter, hence the search starts over.
        WindowBackend().WaitForEvents(EarliestTimerDue());
    }
}

bool PeekMessage(MSG& msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!NextMessage(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0))
        return false;
    if (removeFlags & PM_REMOVE)
        Stamp(msg);
    return true;
}

void WaitMessage()
{
    MSG m;
    // Looks first, because waiting with a message already queued could sleep although there is
    // work. After one wait it returns without checking, so callers must look again.
    if (!NextMessage(m, 0, 0, 0, false))
        WindowBackend().WaitForEvents(EarliestTimerDue());
}

DWORD GetMessageTime()
{
    return WS().LastMessageTime;
}

// Needs the character the key message brings in Char; 0 means the key types nothing, and no
// message is added.
bool TranslateMessage(const MSG& msg)
{
    if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || msg.Char == 0)
        return false;
    MSG c = msg;
    c.message = msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = msg.Char;
    c.Char = 0;
    // Put at the front so that the character precedes keys already waiting. With the keys A and B
    // queued, taking and translating A gives the order A, character of A, B.
    WS().Posted.push_front(c);
    return true;
}

LRESULT DispatchMessage(const MSG& msg)
{
    // A nonzero lParam marks a timer with a callback. The callback is looked up by window and id
    // rather than taken from lParam, so a message whose timer has been removed meanwhile does
    // nothing.
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        for (auto& t : WS().Timers)
            if (t.Window == msg.hwnd && t.Id == msg.wParam && t.Callback) {
                // Called through a copy, since the callback may remove its own timer; returning
                // right after it avoids going on through a list that may have changed.
                TIMERPROC callback = t.Callback;
                callback(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
                return 0;
            }
        return 0;
    }
    if (msg.hwnd == 0)
        return 0;
    return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// Only sets the flag that NextMessage turns into WM_QUIT. A second call before it is taken
// replaces the exit code.
void PostQuitMessage(int exitCode)
{
    WS().QuitPending = true;
    WS().QuitCode = exitCode;
}

UINT RegisterWindowMessage(const std::string& name)
{
    if (name.empty())
        return 0;
    auto& s = WS();
    // The lowered name is the key, so "Refresh" and "REFRESH" share one number.
    auto key = LowerName(name);
    auto it = s.Registered.find(key);
    if (it != s.Registered.end())
        return it->second;
    // Comes after the lookup: names already registered keep working when the numbers up to 0xFFFF
    // are used up, and only new ones get 0.
    if (s.NextRegistered > 0xFFFF)
        return 0;
    return s.Registered[key] = s.NextRegistered++;
}

LRESULT CallWindowProc(const WNDPROC& proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return 0;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND: {
        // Without a background or a canvas nothing is erased, and the 0 makes BeginPaint report
        // fErase, leaving the erasing to the painter.
        if (!rec->Background || wParam == 0)
            return 0;
        auto* canvas = reinterpret_cast<TCanvas*>(wParam);
        // The canvas is the one BeginPaint hands to the painter, so its brush colour is put back
        // after the fill.
        COLORREF keep = canvas->BrushColor;
        canvas->BrushColor = *rec->Background;
        TRect client;
        GetClientRect(window, client);
        canvas->FillRect(client);
        canvas->BrushColor = keep;
        return 1;
    }
    case WM_PAINT: {
        // The empty pair clears the update rectangle; without it NextMessage would offer the same
        // WM_PAINT endlessly.
        PAINTSTRUCT ps;
        BeginPaint(window, ps);
        EndPaint(window, ps);
        return 0;
    }
    case WM_SYSKEYDOWN:
        // Closing goes in steps, WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow, each message
        // through the window's own procedure, which can stop it there.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
            SendMessage(GetAncestorTopLevel(window), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 & 0xFFF0 is 0xF060, SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND focus = WS().Focus;
            // A focus already inside the window stays where it is, so activation does not take it
            // from a child control.
            if (focus != window && !IsChild(window, focus))
                SetFocus(window);
        }
        return 0;
    default:
        return 0;
    }
}

std::optional<uint32_t> NextTimerDue()
{
    return EarliestTimerDue();
}

void PumpPendingMessages()
{
    MSG msg;
    while (PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessage has cleared the quit flag by now; without setting it again the outer
            // loop would never see the quit.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
}
