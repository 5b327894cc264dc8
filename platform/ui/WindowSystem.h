// The window system's calls, under their own names: window classes and windows, the message
// queue and dispatch, timers, painting, focus, the cursor, screen metrics, message boxes.
//
// One thread owns everything. Window handles are never reused within a run. Messages to a
// window that no longer exists are dropped (SendMessage answers 0, PostMessage false).
// Sent messages run the window procedure at once; posted ones wait in the queue. GetMessage
// returns, in this order: posted messages, WM_QUIT once PostQuitMessage was called, WM_PAINT
// for a window that needs painting (parents before children), WM_TIMER for a due timer; and
// waits for the backend otherwise.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/Icon.h"
#include "platform/ui/Messages.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc;
    HCURSOR hCursor = IDC_ARROW;
    std::optional<COLORREF> hbrBackground; // none: WM_ERASEBKGND leaves the background
    std::string lpszClassName;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = 0;
    DWORD style = 0;
    DWORD dwExStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::string lpszName;
    std::string lpszClass;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;
    TRect rcPaint;
};

// Classes
ATOM RegisterClass(const WNDCLASS& wc); // 0 when the name is taken or empty
bool UnregisterClass(const std::string& className);
bool GetClassInfo(const std::string& className, WNDCLASS& wc);

// Windows. For a child, x and y are in the parent's client coordinates and the size is the
// client size; for a top-level window they are screen coordinates of the frame. A top-level
// window's parent argument is its owner (or a foreign host window, which makes it a native
// child of that window).
HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName, DWORD style, int x,
    int y, int width, int height, HWND parent, void* param = nullptr);
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
bool IsChild(HWND parent, HWND window);
HWND GetParent(HWND window); // the parent of a child, the owner of a top-level window
HWND GetWindow(HWND window, UINT command); // GW_OWNER
HWND GetAncestorTopLevel(HWND window);
HWND SetParent(HWND window, HWND newParent);
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window); // visible itself and all its parents
// Returns true when the window was disabled before. A window of another program cannot be
// disabled or enabled from here: false, nothing changes, and IsWindowEnabled stays true.
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);
bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint = true);
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool GetWindowRect(HWND window, TRect& rect); // screen coordinates
bool GetClientRect(HWND window, TRect& rect); // (0, 0, width, height)
bool ClientToScreen(HWND window, TPoint& p);
bool ScreenToClient(HWND window, TPoint& p);
bool SetWindowText(HWND window, const std::string& text);
std::string GetWindowText(HWND window);
std::string GetClassName(HWND window);
LONG_PTR GetWindowLongPtr(HWND window, int index);
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
// Replaces the window procedure (subclassing); returns the old one.
WNDPROC SetWindowProc(HWND window, WNDPROC proc);
// The deepest visible, enabled window of ours at a screen point, or 0.
HWND WindowFromPoint(TPoint screen);
HWND FindWindow(const std::string* className, const std::string* windowName);
inline HWND FindWindow(const std::string& className, const std::string& windowName)
{
    return FindWindow(&className, &windowName);
}
HWND GetDesktopWindow();
// Our own top-level windows, bottom to top.
std::vector<HWND> GetTopLevelWindows();

// Messages
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A send to another program waits at most timeoutMs for its answer (SendMessage: 5 s), then
// answers 0; a send to a window of ours is a plain call.
constexpr uint32_t DefaultSendTimeoutMs = 5000;
LRESULT SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs);
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 1 for a message, 0 for WM_QUIT. A window filter of 0 takes every window.
int GetMessage(MSG& msg, HWND window = 0, UINT filterMin = 0, UINT filterMax = 0);
bool PeekMessage(MSG& msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
bool TranslateMessage(const MSG& msg);
LRESULT DispatchMessage(const MSG& msg);
void PostQuitMessage(int exitCode);
UINT RegisterWindowMessage(const std::string& name); // 0xC000 .. 0xFFFF, the same per name
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(const WNDPROC& proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Waits once for the backend when nothing is queued: until input may have arrived, a timer
// is due, or (headless) a queued test action has run.
void WaitMessage();
// The time and cursor position of the message last taken from the queue.
DWORD GetMessageTime();

// Timers. A period below USER_TIMER_MINIMUM is raised to it. With a callback the timer's
// WM_TIMER calls it from DispatchMessage instead of the window procedure. A window of 0
// makes a thread timer whose identifier SetTimer chooses.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC callback = nullptr);
bool KillTimer(HWND window, UINT_PTR id);

// Painting. The canvas of BeginPaint is clipped to the part of the window that needs paint;
// the one of GetDC to the window's client area. Both draw into the top-level window's
// backing bitmap and push what they change to the screen.
bool InvalidateRect(HWND window, const TRect* rect, bool erase);
bool ValidateRect(HWND window, const TRect* rect);
bool UpdateWindow(HWND window);
bool GetUpdateRect(HWND window, TRect& rect);
HDC BeginPaint(HWND window, PAINTSTRUCT& ps);
bool EndPaint(HWND window, const PAINTSTRUCT& ps);
HDC GetDC(HWND window); // 0 = the desktop, captured from the screen
int ReleaseDC(HWND window, HDC dc);
// A long-lived canvas on a part of a window's client area (rect in client coordinates); it
// stays valid while the window exists and its place in the backing bitmap does not change.
std::unique_ptr<TCanvas> CreateWindowCanvas(HWND window, const TRect& rect);
// The top-level window's backing bitmap (tests and backends read it).
const TBitmap* GetBackingBitmap(HWND window);

// Focus, activation, foreground
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND window);
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();
// Key state as the window system tracks it from input: bit 15 set while the key is down.
int16_t GetKeyState(int virtualKey);

// The cursor
bool GetCursorPos(TPoint& p);
bool SetCursorPos(int x, int y);
int ShowCursor(bool show); // the new show count; the cursor shows while it is >= 0
HCURSOR SetCursor(HCURSOR cursor); // 0 hides the pointer's picture
HCURSOR LoadCursor(HCURSOR id);

// The rest
int GetSystemMetrics(int index);
DWORD GetTickCount();
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
bool MessageBeep(UINT type);

// Icon handles: CreateIconHandle keeps a copy of the picture under a new handle (0 for an
// empty picture); DestroyIcon frees it (false for a handle that is not alive).
HICON CreateIconHandle(const TIcon& icon);
bool DestroyIcon(HICON icon);
// The picture behind a live handle, or null.
const TIcon* IconFromHandle(HICON icon);

// The notification area. NIM_ADD makes the entry (window, identifier) with the members the
// flags name; NIM_MODIFY changes only the flagged members of an existing entry; NIM_DELETE
// removes it. FALSE for a null or short record, an unknown request, an add for a window that
// does not exist or an entry that already exists, a modify or delete of an entry that does
// not exist, an icon handle that is not alive, and where the display has no notification area.
BOOL Shell_NotifyIconA(DWORD message, const NOTIFYICONDATAA* data);
