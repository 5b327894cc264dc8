// TX11Backend: the window layer's backend on a real X display.
//
// Each top-level window of ours is one X window of its client size, placed inside the frame
// insets the window layer computes (the window manager draws its own frame around it);
// its backing bitmap reaches the screen through TX11ImagePusher as each rectangle is pushed,
// and an Expose pushes the exposed part again. Keys, pointer, focus and the window manager's
// close request become the window layer's backend events; messages from other programs
// become SendMessage/PostMessage to our top-level windows.
//
// Pushed rectangles are sent to the server when the message loop takes its next message or
// waits, and at least every 4 ms while one dispatch goes on pushing.
//
// Policies:
// - A popup without caption or frame is override-redirect (menus, drop-down lists, the
//   full-screen scene); WS_EX_TOPMOST asks for _NET_WM_STATE_ABOVE, a popup covering the
//   whole screen for _NET_WM_STATE_FULLSCREEN as well.
// - Other programs may send our top-level windows application messages (WM_USER to 0x7FFF)
//   and registered ones (0xC000 to 0xFFFF), never the system's own (input, paint, close).
// - A send to another program that does not answer within TX11Messenger::DefaultTimeout
//   returns 0, as a send to a window that no longer exists does.
// - An open popup menu holds the pointer and keyboard grabs with owner events off
//   (GrabPopupInput), so a press on any other window reaches the menu and closes it.
// - While the screensaver runs (SetScreenSaverRunning) the window shown full screen holds the
//   keyboard and pointer grabs, taken after it is mapped, and the server's saver is suspended.
//   A grab that another program holds, or that the server dropped (the window unmapped by
//   someone, a FocusOut of the ungrab), is tried again every GrabRetryInterval for as long as
//   the screensaver runs; meanwhile a strip on the window (TX11GrabNotice) and a line on stderr
//   say that the screen is not locked. A window of ours that someone else unmaps is mapped
//   again, and the covering window is raised above any other program's window that comes
//   above it; our own windows above it (the password dialog) stay above it.
// - Input that another program made with XSendEvent (send_event set) is dropped for every
//   window of ours: keys, buttons, motion, focus and structure events. Only ClientMessage (the
//   messages between programs, the window manager's close request) and ConfigureNotify (which
//   window managers send on purpose) are taken from XSendEvent.
// - Text of key presses is read as UTF-8 through TX11InputMethod; WM_CHAR carries the code point.
#pragma once

#include "platform/ui/Backend.h"
#include "platform/ui/x11/X11Cursor.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11GrabNotice.h"
#include "platform/ui/x11/X11ImagePusher.h"
#include "platform/ui/x11/X11InputMethod.h"
#include "platform/ui/x11/X11Messenger.h"
#include "platform/ui/x11/X11ScreenSaverHost.h"
#include "platform/ui/x11/X11TrayIcon.h"
#include "platform/ui/x11/X11Window.h"

#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class TX11Backend : public TWindowBackend {
public:
    explicit TX11Backend(const char* displayName = nullptr);
    ~TX11Backend() override;

    TX11Display& Connection() { return *FDisplay; }
    // The X window of one of our top-level windows, 0 when it has none.
    Window NativeId(HWND window) const;
    HWND HandleOf(Window native) const;

    // The screensaver-running state: grabs and the server's saver (see above).
    void SetScreenSaverRunning(bool running) override;
    bool InputGrabbed() const { return FGrabbedKeyboard && FGrabbedPointer; }
    static constexpr std::chrono::milliseconds GrabRetryInterval { 100 };
    // The strip that says the screen is not locked, while it shows (0 when none).
    Window GrabNoticeId() const { return FNotice ? FNotice->Id() : 0; }

    // Handles every event that has arrived, without waiting.
    void ProcessPendingEvents();

    // TWindowBackend
    // An open menu's window holds the pointer and keyboard grabs (X11PopupGrab.h); the
    // screensaver's grabs come back when it lets go.
    bool GrabPopupInput(HWND window) override;
    void ReleasePopupInput() override;
    void CreateNativeWindow(HWND window, const TNativeWindowInfo& info) override;
    void DestroyNativeWindow(HWND window) override;
    void ShowNativeWindow(HWND window, bool visible) override;
    void MoveNativeWindow(HWND window, const TRect& windowRect) override;
    void SetNativeTitle(HWND window, const std::string& title) override;
    void SetNativeStyle(HWND window, DWORD style, DWORD exStyle) override;
    void SetNativeOwner(HWND window, HWND owner) override;
    void RaiseNativeWindow(HWND window) override;
    void PushRect(HWND window, const TBitmap& backing, const TRect& rect) override;
    uint32_t TickCount() const override;
    void WaitForEvents(std::optional<uint32_t> until) override;
    TPoint CursorPos() const override;
    void SetCursorPos(TPoint p) override;
    void SetCursorVisible(bool visible) override;
    void SetCursorShape(HCURSOR cursor) override;
    TSize ScreenSize() const override;
    void CaptureScreen(TBitmap& into) override;
    HWND ForegroundWindow() const override;
    void SetForegroundWindow(HWND window) override;
    void Beep(UINT type) override;
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    HWND FindForeignWindow(const std::string& className, const std::string& title) override;
    bool IsForeignWindow(HWND window) const override;
    std::optional<TRect> ForeignWindowRect(HWND window) const override;
    LRESULT SendForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs) override;
    bool PostForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // XScreenSaver's screenshot on its window, and the server's idle timer
    // (X11ScreenSaverHost.h).
    bool HostScreenshot(HWND host, TBitmap& into) override;
    bool WatchIdleTimer(HWND window, UINT message) override;
    // The freedesktop system tray (X11TrayIcon.h): an entry added while no tray host runs is
    // kept and docks when one starts, as it does again after a host restarts.
    bool NotifyTrayIcon(DWORD message, const TTrayIconRequest& request) override;
    // The X window of a tray entry (0 when there is no such entry or it is not docked), and of
    // its tooltip while it shows.
    Window TrayIconId(HWND window, UINT id) const;
    Window TrayTipId(HWND window, UINT id) const;

private:
    struct TNative {
        TNativeWindowInfo Info;
        std::unique_ptr<TX11Window> XWindow;
        std::unique_ptr<TX11ImagePusher> Pusher;
        bool Visible = false; // as the window layer wants it
    };

    TNative* Find(HWND window);
    const TNative* Find(HWND window) const;
    TX11Placement PlacementFor(const TNativeWindowInfo& info) const;
    TRect ClientRectOnScreen(const TNativeWindowInfo& info) const;
    Window OwnerX11Window(HWND owner) const;
    void HandleEvent(XEvent& event);
    bool HandleRootEvent(const XEvent& event);
    void HandleUnmap(TNative& native);
    void HandleFocusIn(HWND window, const TNative& native, const XFocusChangeEvent& event);
    void HandleKey(XKeyEvent& event, bool down);
    void HandleButton(const XButtonEvent& event, bool down);
    void HandleConfigure(HWND window, TNative& native);
    void ApplyCursor(Window window);
    void FlushPushes() const;
    void TakeGrabs();
    void RetryGrabsIfDue();
    void GrabsLost(bool keyboard, bool pointer);
    void ShowGrabState(Window target);
    void KeepAboveOthers();
    bool IsOurTopLevel(Window rootChild) const;
    Cursor ShapeCursor(HCURSOR shape);

    std::unique_ptr<TX11Display> FDisplay;
    std::unique_ptr<TX11Cursor> FCursor;
    std::unique_ptr<TX11Messenger> FMessenger;
    std::map<HWND, TNative> FWindows;
    std::map<Window, HWND> FByNative;
    std::map<HCURSOR, Cursor> FShapes;
    struct TTrayEntry {
        UINT CallbackMessage = 0;
        std::unique_ptr<TX11TrayIcon> Icon;
    };
    std::map<std::pair<HWND, UINT>, TTrayEntry> FTray;
    bool HandleTrayEvent(const XEvent& event);
    void WatchTrayHosts();
    std::optional<uint32_t> TrayTipDue() const;
    void ShowDueTrayTips();
    bool FWatchingTrayHosts = false;
    static constexpr std::chrono::milliseconds FlushInterval { 4 };

    std::chrono::steady_clock::time_point FStart;
    mutable std::chrono::steady_clock::time_point FLastFlush;
    mutable bool FUnflushed = false;
    bool FFullPushMarked = false; // the first push of a whole window, for the startup trace
    bool FCursorVisible = true;
    HCURSOR FCursorShape = 32512; // IDC_ARROW
    mutable std::optional<TPoint> FCursorCache;
    bool FHasWindowManager = false;
    std::unique_ptr<TX11IdleTimer> FIdleTimer;
    HWND FIdleWindow = 0;
    UINT FIdleMessage = 0;
    bool FScreenSaverRunning = false;
    bool FGrabbedKeyboard = false;
    bool FGrabbedPointer = false;
    Window FGrabTarget = 0;
    std::optional<std::chrono::steady_clock::time_point> FNextGrabTry;
    std::unique_ptr<TX11GrabNotice> FNotice;
    std::string FReportedGrabState; // the last line written to stderr about the grabs
    bool FStackingCheckDue = false;
    std::unique_ptr<TX11InputMethod> FInputMethod;
};
