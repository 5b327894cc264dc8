// TWindowBackend: what differs between the headless test screen and a real display.
//
// The window and message core (window records, classes, the queue, timers, focus, painting)
// lives above this interface and is the same for every backend. A backend shows top-level
// windows natively, receives finished rectangles of their 32-bit backing bitmaps, waits for
// input, tells the time and answers the questions that only the display can answer. It
// reports input and outside events to the core through platform/ui/BackendEvents.h.
//
// Promises of the core to a backend: CreateNativeWindow is called once per top-level window
// before any other call for it, DestroyNativeWindow once at the end; PushRect rectangles are
// in client coordinates of that window and lie inside its backing bitmap.
//
// Windows of other programs are named by an HWND that the backend hands out and recognises
// (IsForeignWindow): on X11 the X window id itself. Such a handle may stand where a window of
// ours could: as a preview host (ForeignParent) or as the owner of a top-level window.
#pragma once

#include "platform/ui/FrameInsets.h"
#include "platform/ui/Types.h"

#include "platform/core/Exceptions.h"

#include <memory>
#include <optional>
#include <string>

class TBitmap;
class TIcon;

// One request for the notification area, as Shell_NotifyIconA checked it: the members that
// Flags names are set (Icon null for none, Tip at most 63 characters).
struct TTrayIconRequest {
    HWND Window = 0;
    UINT Id = 0;
    UINT Flags = 0;
    UINT CallbackMessage = 0;
    const TIcon* Icon = nullptr;
    std::string Tip;
};

// An error of the backend itself that must end the message loop instead of being reported by
// an event handler's error box (a test screen that nobody drives, a lost display).
class EBackendStop : public Exception {
public:
    using Exception::Exception;
};

struct TNativeWindowInfo {
    std::string ClassName;
    std::string Title;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    TRect WindowRect; // screen coordinates, frame included
    HWND ForeignParent = 0; // a native window of another program to live in (a preview host)
    // The owner: a top-level window of ours, or a window of another program; 0 for none. The
    // native window stays above its owner (on X11 it is transient for it).
    HWND Owner = 0;
};

class TWindowBackend {
public:
    virtual ~TWindowBackend() = default;

    // Top-level windows.
    virtual void CreateNativeWindow(HWND window, const TNativeWindowInfo& info) = 0;
    virtual void DestroyNativeWindow(HWND window) = 0;
    virtual void ShowNativeWindow(HWND window, bool visible) = 0;
    virtual void MoveNativeWindow(HWND window, const TRect& windowRect) = 0;
    virtual void SetNativeTitle(HWND window, const std::string& title) = 0;
    virtual void SetNativeStyle(HWND window, DWORD style, DWORD exStyle) = 0;
    // The window's owner changed (see TNativeWindowInfo::Owner).
    virtual void SetNativeOwner(HWND window, HWND owner) = 0;
    // Puts the window above every other top-level of its layer (topmost or normal).
    virtual void RaiseNativeWindow(HWND window) = 0;
    // The rectangle (client coordinates) of the window's backing bitmap has new pixels.
    virtual void PushRect(HWND window, const TBitmap& backing, const TRect& rect) = 0;

    // Time and waiting. TickCount is a monotonic millisecond count. WaitForEvents returns when
    // input may have arrived or when the tick count has reached until (if given).
    virtual uint32_t TickCount() const = 0;
    virtual void WaitForEvents(std::optional<uint32_t> until) = 0;

    // The pointer.
    virtual TPoint CursorPos() const = 0;
    virtual void SetCursorPos(TPoint p) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual void SetCursorShape(HCURSOR cursor) = 0;

    // The screen.
    virtual TSize ScreenSize() const = 0;
    // Copies what the screen shows into a 32-bit bitmap of the screen's size.
    virtual void CaptureScreen(TBitmap& into) = 0;

    virtual HWND ForegroundWindow() const = 0;
    virtual void SetForegroundWindow(HWND window) = 0;

    // A screensaver runs (or no longer does): the display keeps the input for the full-screen
    // window and holds off its own saver. A backend without such a display does nothing.
    virtual void SetScreenSaverRunning(bool running) { }

    // A screensaver host's window (an XScreenSaver window): the picture of the whole screen
    // that the host took before it covered the screen, into a 32-bit bitmap of that picture's
    // size. False when the host left none (or the window is none of another program's).
    virtual bool HostScreenshot(HWND host, TBitmap& into) { return false; }

    // The display's own idle timer: from now on, each time it fires, message is posted to
    // window and the display's own saver is switched off again at once, so that what the
    // program starts is what the screen shows. The timeout stays the display's. False when the
    // display has no such timer.
    virtual bool WatchIdleTimer(HWND window, UINT message) { return false; }

    // An open popup menu takes every key and pointer event of the display until released;
    // false when the display refuses (another program holds them). A backend without other
    // programs has nothing to do.
    virtual bool GrabPopupInput(HWND window) { return true; }
    virtual void ReleasePopupInput() { }

    virtual void Beep(UINT type) = 0;
    // Shows a message box owned by owner and returns the button the user chose (IDOK ...).
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;

    // Windows of other programs: found by class and title (empty = any), their rectangles,
    // and messages to them. A backend without other programs answers 0 / false.
    virtual HWND FindForeignWindow(const std::string& className, const std::string& title) = 0;
    virtual bool IsForeignWindow(HWND window) const = 0;
    virtual std::optional<TRect> ForeignWindowRect(HWND window) const = 0;
    // A send waits at most timeoutMs for the answer, then answers 0.
    virtual LRESULT SendForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs) = 0;
    virtual bool PostForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // The notification area: NIM_ADD, NIM_MODIFY or NIM_DELETE of the entry (Window, Id).
    // The entry's mouse input comes back as its callback message posted to Window, wParam the
    // identifier and lParam the mouse message (WM_LBUTTONDOWN ...). False when the request
    // fails or the display has no notification area.
    virtual bool NotifyTrayIcon(DWORD message, const TTrayIconRequest& request) = 0;
};

// Installs the backend for the process. Installing a new one ends every window, class, timer
// and queued message of the previous one (tests start from a clean window system).
void UseWindowBackend(std::unique_ptr<TWindowBackend> backend);
// The installed backend; raises Exception "No window backend installed" when there is none.
TWindowBackend& WindowBackend();
bool HasWindowBackend();
// Ends every window, class, timer and queued message and removes the backend.
void ShutdownWindowSystem();
