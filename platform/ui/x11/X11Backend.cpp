#include "platform/ui/x11/X11Backend.h"

#include "platform/core/StartupTrace.h"
#include "platform/gdi/Bitmap.h"
#include "platform/ui/BackendEvents.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11ActiveWindow.h"
#include "platform/ui/x11/X11BackendFactory.h"
#include "platform/ui/x11/X11Capture.h"
#include "platform/ui/x11/X11FindWindow.h"
#include "platform/ui/x11/X11Grabs.h"
#include "platform/ui/x11/X11Keys.h"
#include "platform/ui/x11/X11PopupGrab.h"

#include <X11/XKBlib.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <poll.h>

namespace {

constexpr uint32_t FirstApplicationMessage = 0x0400; // WM_USER
constexpr uint32_t LastApplicationMessage = 0x7FFF;
constexpr uint32_t FirstRegisteredMessage = 0xC000;
constexpr uint32_t LastRegisteredMessage = 0xFFFF;

bool IsFramelessPopup(DWORD style)
{
    return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION && !(style & (WS_THICKFRAME | WS_DLGFRAME));
}

// A captioned window offers what its title bar would: move always, resize with a sizing
// frame, and the close, minimise and maximise boxes only with a system menu.
TX11WmFunctions FunctionsFor(DWORD style)
{
    if ((style & WS_CAPTION) != WS_CAPTION)
        return TX11WmFunctions::All;
    TX11WmFunctions functions = TX11WmFunctions::Move;
    if (style & WS_THICKFRAME)
        functions = functions | TX11WmFunctions::Resize;
    if (style & WS_SYSMENU) {
        functions = functions | TX11WmFunctions::Close;
        if (style & WS_MINIMIZEBOX)
            functions = functions | TX11WmFunctions::Minimize;
        if (style & WS_MAXIMIZEBOX)
            functions = functions | TX11WmFunctions::Maximize;
    }
    return functions;
}

// A captioned window with a dialog's frame (dialog forms, message boxes) is a dialog to the
// window manager. WS_DLGFRAME alone says nothing: it is half of every caption.
TX11WindowType WindowTypeFor(DWORD style, DWORD exStyle)
{
    return (style & WS_CAPTION) == WS_CAPTION && (exStyle & WS_EX_DLGMODALFRAME) ? TX11WindowType::Dialog
                                                                                 : TX11WindowType::Normal;
}

} // namespace

std::unique_ptr<TWindowBackend> CreateX11Backend(const std::string& displayName)
{
    return std::make_unique<TX11Backend>(displayName.empty() ? nullptr : displayName.c_str());
}

TX11Backend::TX11Backend(const char* displayName)
    : FDisplay(std::make_unique<TX11Display>(displayName))
    , FCursor(std::make_unique<TX11Cursor>(*FDisplay))
    , FMessenger(std::make_unique<TX11Messenger>(*FDisplay))
    , FStart(std::chrono::steady_clock::now())
    , FInputMethod(std::make_unique<TX11InputMethod>(*FDisplay))
{
    FHasWindowManager = HasEwmhWindowManager(*FDisplay);
    // Held keys repeat as presses only, so a repeat is not mistaken for a release.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(FDisplay->Handle(), True, &supported);
    FMessenger->OnPosted = [this](const TX11Request& request) {
        if (HWND window = HandleOf(request.Target))
            PostMessage(window, request.Message, WPARAM(request.WParam), LPARAM(int32_t(request.LParam)));
    };
    FMessenger->OnSent = [this](const TX11Request& request) -> int32_t {
        HWND window = HandleOf(request.Target);
        if (!window)
            return 0;
        return int32_t(SendMessage(window, request.Message, WPARAM(request.WParam), LPARAM(int32_t(request.LParam))));
    };
}

TX11Backend::~TX11Backend()
{
    if (FScreenSaverRunning)
        SetScreenSaverRunning(false);
    FNotice.reset();
    FIdleTimer.reset();
    FTray.clear();
    FInputMethod.reset();
    FWindows.clear();
    FMessenger.reset();
    for (auto& [shape, cursor] : FShapes)
        XFreeCursor(FDisplay->Handle(), cursor);
    FCursor.reset();
    FDisplay->Sync();
}

TX11Backend::TNative* TX11Backend::Find(HWND window)
{
    auto it = FWindows.find(window);
    return it == FWindows.end() ? nullptr : &it->second;
}

const TX11Backend::TNative* TX11Backend::Find(HWND window) const
{
    auto it = FWindows.find(window);
    return it == FWindows.end() ? nullptr : &it->second;
}

Window TX11Backend::NativeId(HWND window) const
{
    const TNative* native = Find(window);
    return native ? native->XWindow->Id() : 0;
}

HWND TX11Backend::HandleOf(Window native) const
{
    auto it = FByNative.find(native);
    return it == FByNative.end() ? 0 : it->second;
}

TRect TX11Backend::ClientRectOnScreen(const TNativeWindowInfo& info) const
{
    TFrameInsets in = FrameInsets(info.Style, info.ExStyle);
    const TRect& r = info.WindowRect;
    return { r.Left + in.Left, r.Top + in.Top, std::max(r.Left + in.Left + 1, r.Right - in.Right),
        std::max(r.Top + in.Top + 1, r.Bottom - in.Bottom) };
}

TX11Placement TX11Backend::PlacementFor(const TNativeWindowInfo& info) const
{
    TX11Placement placement = TX11Placement::Normal;
    if (info.ForeignParent)
        return placement;
    if (IsFramelessPopup(info.Style) && (info.ExStyle & WS_EX_APPWINDOW)) {
        // A frameless application window (the free-standing preview): the window manager
        // keeps it, with no frame, and sends it its close request.
        placement = placement | TX11Placement::NoDecorations;
    } else if (IsFramelessPopup(info.Style)) {
        placement = placement | TX11Placement::OverrideRedirect | TX11Placement::NoDecorations;
        TRect r = info.WindowRect;
        if (r.Left <= 0 && r.Top <= 0 && r.Right >= FDisplay->ScreenWidth() && r.Bottom >= FDisplay->ScreenHeight())
            placement = placement | TX11Placement::FullScreen;
    } else if ((info.Style & WS_CAPTION) != WS_CAPTION) {
        placement = placement | TX11Placement::NoDecorations;
    }
    if (info.ExStyle & WS_EX_TOPMOST)
        placement = placement | TX11Placement::Topmost;
    return placement;
}

void TX11Backend::CreateNativeWindow(HWND window, const TNativeWindowInfo& info)
{
    TX11WindowParams params;
    params.ClassName = info.ClassName;
    params.Caption = info.Title;
    params.Placement = PlacementFor(info);
    params.Parent = Window(info.ForeignParent);
    if (!info.ForeignParent)
        params.TransientFor = OwnerX11Window(info.Owner);
    params.Functions = FunctionsFor(info.Style);
    params.Type = WindowTypeFor(info.Style, info.ExStyle);
    params.Bounds = ClientRectOnScreen(info);
    TNative native;
    native.Info = info;
    native.XWindow = std::make_unique<TX11Window>(*FDisplay, params);
    native.Pusher = std::make_unique<TX11ImagePusher>(*FDisplay, native.XWindow->Id());
    Window id = native.XWindow->Id();
    // A disabled window inside another program's window (the preview) takes no input: its
    // keys, clicks and moves go on to the host.
    if (info.ForeignParent && (info.Style & WS_DISABLED))
        XSelectInput(FDisplay->Handle(), id,
            TX11Window::EventMask()
                & ~(KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
                    | EnterWindowMask | LeaveWindowMask));
    FMessenger->AcceptRange(id, FirstApplicationMessage, LastApplicationMessage);
    FMessenger->AcceptRange(id, FirstRegisteredMessage, LastRegisteredMessage);
    FByNative[id] = window;
    FWindows[window] = std::move(native);
    ApplyCursor(id);
}

void TX11Backend::DestroyNativeWindow(HWND window)
{
    TNative* native = Find(window);
    if (!native)
        return;
    Window id = native->XWindow->Id();
    if (FNotice && FNotice->Parent() == id)
        FNotice.reset();
    FInputMethod->Forget(id);
    FMessenger->Forget(id);
    FByNative.erase(id);
    FWindows.erase(window);
    if (id == FGrabTarget) {
        // The server has let go of the grabs with the window; another covering window of ours
        // takes them when there is one.
        FGrabTarget = 0;
        GrabsLost(true, true);
    }
    FDisplay->Flush();
}

void TX11Backend::ShowNativeWindow(HWND window, bool visible)
{
    TNative* native = Find(window);
    if (!native)
        return;
    native->Visible = visible;
    if (visible) {
        native->XWindow->Show();
        // Override-redirect windows get no focus from a window manager: they take it when
        // mapped (see MapNotify).
    } else {
        native->XWindow->Hide();
    }
    FDisplay->Flush();
}

void TX11Backend::MoveNativeWindow(HWND window, const TRect& windowRect)
{
    TNative* native = Find(window);
    if (!native)
        return;
    native->Info.WindowRect = windowRect;
    native->XWindow->SetBounds(ClientRectOnScreen(native->Info));
    FDisplay->Flush();
}

void TX11Backend::SetNativeTitle(HWND window, const std::string& title)
{
    if (TNative* native = Find(window)) {
        native->Info.Title = title;
        native->XWindow->SetCaption(title);
        FDisplay->Flush();
    }
}

void TX11Backend::SetNativeStyle(HWND window, DWORD style, DWORD exStyle)
{
    TNative* native = Find(window);
    if (!native)
        return;
    native->Info.Style = style;
    native->Info.ExStyle = exStyle;
    // Override-redirect cannot change on a mapped window in a way window managers follow;
    // the window-manager states can.
    TX11Placement wanted = PlacementFor(native->Info);
    TX11Placement keep = TX11Placement(unsigned(native->XWindow->Params().Placement)
        & unsigned(TX11Placement::OverrideRedirect | TX11Placement::NoDecorations));
    native->XWindow->SetPlacement(
        keep | TX11Placement(unsigned(wanted) & unsigned(TX11Placement::Topmost | TX11Placement::FullScreen)));
    native->XWindow->SetFunctions(FunctionsFor(style));
    native->XWindow->SetType(WindowTypeFor(style, exStyle));
    native->XWindow->SetBounds(ClientRectOnScreen(native->Info));
    FDisplay->Flush();
}

Window TX11Backend::OwnerX11Window(HWND owner) const
{
    if (owner == 0)
        return 0;
    if (Window ours = NativeId(owner))
        return ours;
    // A window of another program is named by its X window id.
    return IsForeignWindow(owner) ? Window(owner) : 0;
}

void TX11Backend::SetNativeOwner(HWND window, HWND owner)
{
    TNative* native = Find(window);
    if (!native)
        return;
    native->Info.Owner = owner;
    if (!native->Info.ForeignParent) {
        native->XWindow->SetTransientFor(OwnerX11Window(owner));
        FDisplay->Flush();
    }
}

void TX11Backend::RaiseNativeWindow(HWND window)
{
    if (TNative* native = Find(window)) {
        native->XWindow->Raise();
        FDisplay->Flush();
    }
}

void TX11Backend::PushRect(HWND window, const TBitmap& backing, const TRect& rect)
{
    TNative* native = Find(window);
    if (!native || backing.PixelFormat() != TPixelFormat::pf32bit || backing.Empty())
        return;
    TX11Pixels pixels { backing.ScanLine(0), backing.Width(), backing.Height(), backing.Stride() };
    if (!FFullPushMarked && rect.Left <= 0 && rect.Top <= 0 && rect.Right >= backing.Width()
        && rect.Bottom >= backing.Height()) {
        FFullPushMarked = true;
        StartupMark("full-push");
    }
    native->Pusher->Push(pixels, rect);
    // A flush per rectangle makes the server wake for each one and costs most of the time
    // (a seventh of the rate in the push benchmark). The loop flushes before it waits; while
    // it is busy, what was pushed is sent at least every FlushInterval.
    auto now = std::chrono::steady_clock::now();
    if (now - FLastFlush >= FlushInterval)
        FlushPushes();
    else
        FUnflushed = true;
}

void TX11Backend::FlushPushes() const
{
    FDisplay->Flush();
    FLastFlush = std::chrono::steady_clock::now();
    FUnflushed = false;
}

uint32_t TX11Backend::TickCount() const
{
    // The window layer reads the clock for every message it takes from the queue: the
    // dispatch that pushed has ended, so what it pushed goes out now.
    if (FUnflushed)
        FlushPushes();
    auto elapsed = std::chrono::steady_clock::now() - FStart;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void TX11Backend::ProcessPendingEvents()
{
    Display* dpy = FDisplay->Handle();
    while (XPending(dpy)) {
        XEvent event;
        XNextEvent(dpy, &event);
        // Another program's XSendEvent: only the messages between programs and the window
        // manager's configure notes are meant for us; faked keys, clicks, focus, map or
        // destroy notes are not taken.
        if (event.xany.send_event && event.type != ClientMessage && event.type != ConfigureNotify)
            continue;
        // The window's input context exists before its first key is filtered, so that a dead
        // key typed first already composes.
        if ((event.type == KeyPress || event.type == KeyRelease) && HandleOf(event.xkey.window))
            FInputMethod->ContextFor(event.xkey.window);
        // Dead keys and compose sequences; the composed character comes back as its own event.
        if (XFilterEvent(&event, None))
            continue;
        HandleEvent(event);
    }
    if (FStackingCheckDue) {
        FStackingCheckDue = false;
        KeepAboveOthers();
    }
    RetryGrabsIfDue();
}

void TX11Backend::WaitForEvents(std::optional<uint32_t> until)
{
    FCursorCache.reset();
    RetryGrabsIfDue();
    FlushPushes();
    if (XPending(FDisplay->Handle())) {
        ProcessPendingEvents();
        ShowDueTrayTips();
        return;
    }
    // A tray tooltip due earlier than the caller's time wakes the wait too.
    std::optional<uint32_t> wake = until;
    if (auto tip = TrayTipDue(); tip && (!wake || int32_t(*tip - *wake) < 0))
        wake = tip;
    int timeout = -1;
    if (wake) {
        int64_t left = int64_t(*wake) - int64_t(TickCount());
        if (left <= 0) {
            ShowDueTrayTips();
            return;
        }
        timeout = int(std::min<int64_t>(left, 1 << 30));
    }
    if (FNextGrabTry) {
        auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(*FNextGrabTry - std::chrono::steady_clock::now());
        int retry = int(std::clamp<int64_t>(left.count() + 1, 0, 1 << 30));
        timeout = timeout < 0 ? retry : std::min(timeout, retry);
    }
    // Nothing to do: the input method is opened now rather than on the way to the first
    // picture. Whatever arrived meanwhile is handled at once.
    if (!FInputMethod->Prepared()) {
        FInputMethod->Prepare();
        timeout = 0;
    }
    pollfd fd { FDisplay->Fd(), POLLIN, 0 };
    poll(&fd, 1, timeout);
    ProcessPendingEvents();
    ShowDueTrayTips();
}

void TX11Backend::HandleEvent(XEvent& event)
{
    Display* dpy = FDisplay->Handle();
    if (HandleTrayEvent(event))
        return;
    if (FIdleTimer && FIdleTimer->SaverTurnedOn(event)) {
        PostMessage(FIdleWindow, FIdleMessage, 0, 0);
        return;
    }
    if (event.type == ClientMessage) {
        if (FMessenger->HandleEvent(event.xclient))
            return;
        if (HWND window = HandleOf(event.xclient.window); window
            && event.xclient.message_type == FDisplay->Intern("WM_PROTOCOLS")
            && Atom(event.xclient.data.l[0]) == FDisplay->Intern("WM_DELETE_WINDOW"))
            BackendCloseRequest(window);
        return;
    }
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    if (HandleRootEvent(event))
        return;
    if (FNotice && event.xany.window == FNotice->Id()) {
        if (event.type == Expose && event.xexpose.count == 0)
            FNotice->Show();
        return;
    }
    HWND window = HandleOf(event.xany.window);
    TNative* native = Find(window);
    if (!native)
        return;
    switch (event.type) {
    case Expose: {
        const XExposeEvent& e = event.xexpose;
        BackendExpose(window, Bounds(e.x, e.y, e.width, e.height));
        break;
    }
    case KeyPress:
    case KeyRelease:
        HandleKey(event.xkey, event.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        HandleButton(event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
        // Only the latest position of a burst of moves matters; a move behind a button or
        // key event stays behind it.
        while (XEventsQueued(dpy, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(dpy, &next);
            if (next.type != MotionNotify || next.xany.window != event.xany.window)
                break;
            XNextEvent(dpy, &event);
        }
        FCursorCache = TPoint { event.xmotion.x_root, event.xmotion.y_root };
        BackendMouse(TMouseAction::Move, TMouseKey::Left, *FCursorCache);
        break;
    case FocusIn:
        HandleFocusIn(window, *native, event.xfocus);
        break;
    case FocusOut:
        // The server ended our keyboard grab (its window became unviewable, or the grab went
        // some other way): it has to be taken again.
        if (event.xfocus.mode == NotifyUngrab && native->XWindow->Id() == FGrabTarget && FGrabbedKeyboard)
            GrabsLost(true, false);
        break;
    case VisibilityNotify:
        if (native->XWindow->Id() == FGrabTarget && event.xvisibility.state != VisibilityUnobscured)
            FStackingCheckDue = true;
        break;
    case MapNotify: {
        native->XWindow->SetMapped(true);
        // No window manager gives focus to an override-redirect window, nor to anything when
        // there is no window manager: the full-screen scene, and the active window of ours
        // on a bare server, take it themselves.
        TX11Placement placement = native->XWindow->Params().Placement;
        bool fullScreenPopup = HasPlacement(placement, TX11Placement::OverrideRedirect)
            && HasPlacement(placement, TX11Placement::FullScreen);
        if (!native->Info.ForeignParent && (fullScreenPopup || (!FHasWindowManager && GetActiveWindow() == window))) {
            TX11ErrorTrap trap(dpy);
            XSetInputFocus(dpy, native->XWindow->Id(), RevertToParent, CurrentTime);
        }
        if (FScreenSaverRunning && !InputGrabbed())
            TakeGrabs();
        break;
    }
    case UnmapNotify:
        HandleUnmap(*native);
        break;
    case DestroyNotify:
        // Another program destroyed our window (a host ending the preview inside it): the
        // window ends here too, with its WM_DESTROY.
        if (event.xdestroywindow.window == native->XWindow->Id())
            DestroyWindow(window);
        break;
    case ConfigureNotify:
        HandleConfigure(window, *native);
        break;
    default:
        break;
    }
}

bool TX11Backend::HandleRootEvent(const XEvent& event)
{
    if (event.xany.window != FDisplay->Root())
        return false;
    // Selected while the screensaver runs: a window that was mapped or restacked may now lie
    // above the covering window.
    switch (event.type) {
    case MapNotify:
    case ConfigureNotify:
    case CirculateNotify:
    case ReparentNotify:
        FStackingCheckDue = FScreenSaverRunning;
        break;
    default:
        break;
    }
    return true;
}

void TX11Backend::HandleUnmap(TNative& native)
{
    native.XWindow->SetMapped(false);
    Window id = native.XWindow->Id();
    // Unmapping a window ends the grabs held on it.
    if (id == FGrabTarget)
        GrabsLost(true, true);
    // Someone else took a window of ours off the screen while the screensaver runs: it comes
    // back (its MapNotify takes the grabs again).
    if (FScreenSaverRunning && native.Visible && !native.Info.ForeignParent) {
        XMapRaised(FDisplay->Handle(), id);
        FDisplay->Flush();
    }
}

void TX11Backend::HandleFocusIn(HWND window, const TNative& native, const XFocusChangeEvent& event)
{
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab || event.detail == NotifyPointer
        || event.detail == NotifyInferior || GetActiveWindow() == window || !IsWindowEnabled(window))
        return;
    // Drop-down lists and menus are override-redirect popups: they never take activation
    // from the dialog they belong to.
    if (IsFramelessPopup(native.Info.Style)
        && !HasPlacement(native.XWindow->Params().Placement, TX11Placement::FullScreen))
        return;
    // Activating a window moves the focus, and the FocusIn of an earlier move may still be
    // queued: only the window that holds the focus now becomes active, or two windows would
    // take it from each other for ever.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(FDisplay->Handle(), &focus, &revert);
    if (focus == native.XWindow->Id())
        SetActiveWindow(window);
}

void TX11Backend::HandleKey(XKeyEvent& event, bool down)
{
    TX11KeyTranslation key = TranslateKeyEvent(event, FInputMethod->ContextFor(event.window));
    BackendKey(WORD(key.VirtualKey), down, key.Char > 0 ? uint32_t(key.Char) : 0);
}

void TX11Backend::HandleButton(const XButtonEvent& event, bool down)
{
    TMouseKey key;
    switch (event.button) {
    case Button1:
        key = TMouseKey::Left;
        break;
    case Button2:
        key = TMouseKey::Middle;
        break;
    case Button3:
        key = TMouseKey::Right;
        break;
    default:
        return; // wheel steps: nothing here uses them
    }
    FCursorCache = TPoint { event.x_root, event.y_root };
    BackendMouse(down ? TMouseAction::Down : TMouseAction::Up, key, *FCursorCache);
}

void TX11Backend::HandleConfigure(HWND window, TNative& native)
{
    if (native.Info.ForeignParent)
        return;
    // Under a window manager the event speaks of the frame; ask where the client area is.
    Window child = 0;
    int x = 0, y = 0;
    XWindowAttributes attrs;
    Display* dpy = FDisplay->Handle();
    if (!XGetWindowAttributes(dpy, native.XWindow->Id(), &attrs)
        || !XTranslateCoordinates(dpy, native.XWindow->Id(), FDisplay->Root(), 0, 0, &x, &y, &child))
        return;
    TRect client = Bounds(x, y, attrs.width, attrs.height);
    if (client == ClientRectOnScreen(native.Info))
        return;
    TFrameInsets in = FrameInsets(native.Info.Style, native.Info.ExStyle);
    TRect windowRect { client.Left - in.Left, client.Top - in.Top, client.Right + in.Right, client.Bottom + in.Bottom };
    native.Info.WindowRect = windowRect;
    BackendWindowMoved(window, windowRect);
}

TPoint TX11Backend::CursorPos() const
{
    // Read at most once per wait: what is handled in one go sees one position.
    if (!FCursorCache)
        FCursorCache = FCursor->Position();
    return *FCursorCache;
}

void TX11Backend::SetCursorPos(TPoint p)
{
    FCursor->SetPosition(p);
    FCursorCache = p;
}

void TX11Backend::ApplyCursor(Window window)
{
    bool hidden = !FCursorVisible || FCursorShape == 0;
    if (hidden)
        FCursor->Apply(window, true);
    else if (FCursorShape == IDC_ARROW)
        FCursor->Apply(window, false);
    else
        XDefineCursor(FDisplay->Handle(), window, ShapeCursor(FCursorShape));
}

Cursor TX11Backend::ShapeCursor(HCURSOR shape)
{
    auto it = FShapes.find(shape);
    if (it != FShapes.end())
        return it->second;
    unsigned glyph = XC_left_ptr;
    switch (shape) {
    case IDC_IBEAM:
        glyph = XC_xterm;
        break;
    case IDC_WAIT:
        glyph = XC_watch;
        break;
    case IDC_CROSS:
        glyph = XC_crosshair;
        break;
    case IDC_HAND:
        glyph = XC_hand2;
        break;
    default:
        break;
    }
    Cursor cursor = XCreateFontCursor(FDisplay->Handle(), glyph);
    FShapes[shape] = cursor;
    return cursor;
}

void TX11Backend::SetCursorVisible(bool visible)
{
    FCursorVisible = visible;
    for (auto& [handle, native] : FWindows)
        ApplyCursor(native.XWindow->Id());
    if (FGrabbedPointer)
        XChangeActivePointerGrab(FDisplay->Handle(), ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
            visible && FCursorShape != 0 ? None : FCursor->Invisible(), CurrentTime);
    FDisplay->Flush();
}

void TX11Backend::SetCursorShape(HCURSOR cursor)
{
    FCursorShape = cursor;
    SetCursorVisible(FCursorVisible);
}

TSize TX11Backend::ScreenSize() const
{
    return { FDisplay->ScreenWidth(), FDisplay->ScreenHeight() };
}

void TX11Backend::CaptureScreen(TBitmap& into)
{
    FDisplay->Flush();
    into.SetPixelFormat(TPixelFormat::pf32bit);
    into.SetSize(FDisplay->ScreenWidth(), FDisplay->ScreenHeight());
    if (!into.Empty())
        CaptureDrawableInto(
            *FDisplay, FDisplay->Root(), 0, 0, into.Width(), into.Height(), into.ScanLine(0), into.Stride());
}

bool TX11Backend::HostScreenshot(HWND host, TBitmap& into)
{
    if (!IsForeignWindow(host))
        return false;
    std::optional<Pixmap> pixmap = ScreenshotPixmapOf(*FDisplay, Window(host));
    if (!pixmap)
        return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    {
        TX11ErrorTrap trap(FDisplay->Handle());
        if (!XGetGeometry(FDisplay->Handle(), *pixmap, &root, &x, &y, &width, &height, &border, &depth) || trap.Failed()
            || width == 0 || height == 0)
            return false;
    }
    // Straight into the caller's bitmap: a screen-sized picture has no second copy.
    into.Clear();
    into.SetPixelFormat(TPixelFormat::pf32bit);
    into.SetSize(int(width), int(height));
    try {
        CaptureDrawableInto(*FDisplay, *pixmap, 0, 0, int(width), int(height), into.ScanLine(0), into.Stride());
    } catch (const Exception&) {
        into.Clear();
        return false; // the host freed the pixmap meanwhile
    }
    return true;
}

bool TX11Backend::WatchIdleTimer(HWND window, UINT message)
{
    if (!FIdleTimer)
        FIdleTimer = std::make_unique<TX11IdleTimer>(*FDisplay);
    FIdleWindow = window;
    FIdleMessage = message;
    return FIdleTimer->Watching();
}

HWND TX11Backend::ForegroundWindow() const
{
    Window active = ActiveX11Window(*FDisplay);
    if (HWND ours = HandleOf(active))
        return ours;
    return HWND(active);
}

void TX11Backend::SetForegroundWindow(HWND window)
{
    Window target = NativeId(window);
    if (!target && IsForeignWindow(window))
        target = Window(window);
    ActivateX11Window(*FDisplay, target);
}

void TX11Backend::Beep(UINT)
{
    XBell(FDisplay->Handle(), 0);
}

int TX11Backend::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    return RunMessageBoxWindow(owner, text, caption, type);
}

HWND TX11Backend::FindForeignWindow(const std::string& className, const std::string& title)
{
    std::optional<std::string> wantClass, wantTitle;
    if (!className.empty())
        wantClass = className;
    if (!title.empty())
        wantTitle = title;
    Window found = FindX11Window(*FDisplay, wantClass, wantTitle);
    if (HWND ours = HandleOf(found))
        return ours;
    return HWND(found);
}

bool TX11Backend::IsForeignWindow(HWND window) const
{
    if (window == 0 || window > 0xFFFFFFFFu || HandleOf(Window(window)) || window == FMessenger->ReplyWindow())
        return false;
    XWindowAttributes attrs;
    TX11ErrorTrap trap(FDisplay->Handle());
    Status ok = XGetWindowAttributes(FDisplay->Handle(), Window(window), &attrs);
    return ok && !trap.Failed();
}

std::optional<TRect> TX11Backend::ForeignWindowRect(HWND window) const
{
    if (!IsForeignWindow(window))
        return std::nullopt;
    Display* dpy = FDisplay->Handle();
    TX11ErrorTrap trap(dpy);
    XWindowAttributes attrs;
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(dpy, Window(window), &attrs)
        || !XTranslateCoordinates(dpy, Window(window), FDisplay->Root(), 0, 0, &x, &y, &child) || trap.Failed())
        return std::nullopt;
    return Bounds(x, y, attrs.width, attrs.height);
}

LRESULT TX11Backend::SendForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs)
{
    std::optional<int32_t> answer = FMessenger->Send(
        Window(window), message, uint32_t(wParam), uint32_t(lParam), std::chrono::milliseconds(timeoutMs));
    return answer ? LRESULT(*answer) : 0;
}

bool TX11Backend::PostForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool sent = FMessenger->Post(Window(window), message, uint32_t(wParam), uint32_t(lParam));
    FDisplay->Flush();
    return sent;
}

void TX11Backend::TakeGrabs()
{
    FNextGrabTry.reset();
    // The window that covers the screen, else the active one of ours.
    Window target = 0;
    TSize screen = ScreenSize();
    for (auto& [handle, native] : FWindows) {
        TRect r = ClientRectOnScreen(native.Info);
        if (native.XWindow->Mapped() && r.Left <= 0 && r.Top <= 0 && r.Right >= screen.cx && r.Bottom >= screen.cy)
            target = native.XWindow->Id();
    }
    if (!target)
        if (const TNative* active = Find(GetActiveWindow()); active && active->XWindow->Mapped())
            target = active->XWindow->Id();
    if (!target)
        return; // taken at the MapNotify of the window
    if (target != FGrabTarget) {
        // A grab of ours on another window moves over with the new request.
        FGrabbedKeyboard = FGrabbedPointer = false;
        FGrabTarget = target;
        XSelectInput(FDisplay->Handle(), target, TX11Window::EventMask() | VisibilityChangeMask);
    }
    bool hidden = !FCursorVisible || FCursorShape == 0;
    TX11GrabResult held = TryGrabInput(
        *FDisplay, target, hidden ? FCursor->Invisible() : None, { FGrabbedKeyboard, FGrabbedPointer, 0 });
    FGrabbedKeyboard = held.Keyboard;
    FGrabbedPointer = held.Pointer;
    if (!InputGrabbed())
        FNextGrabTry = std::chrono::steady_clock::now() + GrabRetryInterval;
    ShowGrabState(target);
    FDisplay->Flush();
}

void TX11Backend::RetryGrabsIfDue()
{
    if (FScreenSaverRunning && FNextGrabTry && std::chrono::steady_clock::now() >= *FNextGrabTry)
        TakeGrabs();
}

void TX11Backend::GrabsLost(bool keyboard, bool pointer)
{
    if (!FScreenSaverRunning)
        return;
    if (keyboard)
        FGrabbedKeyboard = false;
    if (pointer)
        FGrabbedPointer = false;
    FNextGrabTry = std::chrono::steady_clock::now();
    ShowGrabState(FGrabTarget);
}

void TX11Backend::ShowGrabState(Window target)
{
    std::string line;
    if (InputGrabbed()) {
        FNotice.reset();
        line = "keyboard and mouse grabbed again";
    } else {
        std::string held = !FGrabbedKeyboard && !FGrabbedPointer ? "the keyboard and the mouse"
            : !FGrabbedKeyboard                                  ? "the keyboard"
                                                                 : "the mouse";
        std::string text = "Screen not locked: another program holds " + held;
        if (target && (!FNotice || FNotice->Parent() != target)) {
            FNotice.reset();
            XWindowAttributes attrs {};
            if (XGetWindowAttributes(FDisplay->Handle(), target, &attrs))
                FNotice = std::make_unique<TX11GrabNotice>(*FDisplay, target, attrs.width, text);
        } else if (FNotice) {
            FNotice->SetText(text);
        }
        line = "screen not locked: " + held + " not grabbed, trying again";
    }
    // Said once per change; the first grab at start needs no word.
    if (line != FReportedGrabState && !(FReportedGrabState.empty() && InputGrabbed()))
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
    FReportedGrabState = line;
}

bool TX11Backend::IsOurTopLevel(Window rootChild) const
{
    if (HandleOf(rootChild))
        return true;
    // Under a window manager ours sits inside its frame.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool ours = false;
    if (XQueryTree(FDisplay->Handle(), rootChild, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !ours; ++i)
            ours = HandleOf(children[i]) != 0;
        if (children)
            XFree(children);
    }
    return ours;
}

void TX11Backend::KeepAboveOthers()
{
    if (!FScreenSaverRunning || !FGrabTarget)
        return;
    Display* dpy = FDisplay->Handle();
    TX11ErrorTrap trap(dpy); // windows of other programs may go while we look
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, FDisplay->Root(), &root, &parent, &children, &count))
        return;
    // Children come bottom to top. Our own windows above the covering one (the password
    // dialog) stay above it; any other visible window goes below it.
    std::vector<Window> oursAbove;
    bool foreignAbove = false;
    bool above = false;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == FGrabTarget) {
            above = true;
            continue;
        }
        XWindowAttributes attrs;
        if (!above || !XGetWindowAttributes(dpy, children[i], &attrs) || attrs.map_state != IsViewable
            || attrs.c_class == InputOnly)
            continue;
        if (IsOurTopLevel(children[i]))
            oursAbove.push_back(children[i]);
        else
            foreignAbove = true;
    }
    if (children)
        XFree(children);
    if (!foreignAbove)
        return;
    XRaiseWindow(dpy, FGrabTarget);
    for (Window w : oursAbove)
        XRaiseWindow(dpy, w);
    FDisplay->Flush();
}

void TX11Backend::SetScreenSaverRunning(bool running)
{
    if (running == FScreenSaverRunning)
        return;
    FScreenSaverRunning = running;
    SuspendServerScreenSaver(*FDisplay, running);
    // Maps and restackings of every top-level window, to keep the covering window above them.
    Display* dpy = FDisplay->Handle();
    XWindowAttributes rootAttrs {};
    XGetWindowAttributes(dpy, FDisplay->Root(), &rootAttrs);
    long rootMask = running ? rootAttrs.your_event_mask | SubstructureNotifyMask
                            : rootAttrs.your_event_mask & ~SubstructureNotifyMask;
    XSelectInput(dpy, FDisplay->Root(), rootMask);
    if (running) {
        TakeGrabs();
    } else {
        UngrabInput(*FDisplay);
        FGrabbedKeyboard = FGrabbedPointer = false;
        FNextGrabTry.reset();
        FNotice.reset();
        FReportedGrabState.clear();
        if (HandleOf(FGrabTarget))
            XSelectInput(dpy, FGrabTarget, TX11Window::EventMask());
        FGrabTarget = 0;
    }
}

bool TX11Backend::GrabPopupInput(HWND window)
{
    const TNative* native = Find(window);
    return native && GrabForPopup(*FDisplay, native->XWindow->Id());
}

void TX11Backend::ReleasePopupInput()
{
    UngrabForPopup(*FDisplay);
    FGrabbedKeyboard = FGrabbedPointer = false;
    if (FScreenSaverRunning)
        TakeGrabs();
}
