/*
 * Creates an X window and keeps the properties window managers read in step with FParams, the last
 * values set. Setters store a value there first, and the Write methods build whole properties from
 * it. Before the window is shown its state is written as a property; afterwards SetPlacement sends
 * requests to the root window, since the window manager then maintains that property. Nothing here
 * calls Flush, so requests may wait in Xlib's buffer.
 */
#include "platform/ui/x11/X11Window.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/x11/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

constexpr long NetWmStateRemove = 0;
constexpr long NetWmStateAdd = 1;

} // namespace

// StructureNotifyMask reports the window's own moves, resizes, mapping and destruction;
// PointerMotionMask reports motion whether or not a button is held.
long TX11Window::EventMask()
{
    return ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
        | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask;
}

TX11Window::TX11Window(TX11Display& display, const TX11WindowParams& params)
    : FDisplay(display)
    , FParams(params)
{
    Display* dpy = display.Handle();
    XSetWindowAttributes attrs {};
    attrs.background_pixmap = None; // Expose repaints from the backing bitmap; no flash of a cleared background
    attrs.border_pixel = 0;
    attrs.event_mask = EventMask();
    attrs.override_redirect = HasPlacement(params.Placement, TX11Placement::OverrideRedirect) ? True : False;
    attrs.colormap = DefaultColormap(dpy, display.Screen());
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask | CWOverrideRedirect | CWColormap;

    Window parent = params.Parent ? params.Parent : display.Root();
    // X refuses a window of zero width or height with BadValue, so an empty rectangle becomes 1
    // pixel.
    int width = std::max(1, params.Bounds.Width());
    int height = std::max(1, params.Bounds.Height());
    {
        // The parent can be another client's window, or an id that no longer exists. The trap
        // turns that into an exception, where Xlib's default handler would end the process.
        TX11ErrorTrap trap(dpy);
        FWindow = XCreateWindow(dpy, parent, params.Bounds.Left, params.Bounds.Top, unsigned(width), unsigned(height),
            0, display.Depth(), InputOutput, display.ScreenVisual(), mask, &attrs);
        if (trap.Failed()) {
            char text[32];
            std::snprintf(text, sizeof text, "0x%lx", parent);
            throw Exception(std::string("Cannot create a window in the X window ") + text);
        }
    }

    // WM_CLASS: instance and class part both carry the class name, so that a search by class
    // finds it whichever part it reads.
    std::vector<char> name(params.ClassName.begin(), params.ClassName.end());
    // XClassHint wants writable, terminated strings, hence the copy with a final zero.
    name.push_back('\0');
    XClassHint classHint { name.data(), name.data() };
    XSetClassHint(dpy, FWindow, &classHint);

    XSizeHints* sizeHints = XAllocSizeHints();
    // Static gravity: the window manager keeps the client area where we put it and builds its
    // frame around it, as the window layer computed the client's place itself.
    sizeHints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    sizeHints->win_gravity = StaticGravity;
    sizeHints->x = params.Bounds.Left;
    sizeHints->y = params.Bounds.Top;
    sizeHints->width = width;
    sizeHints->height = height;
    XSetWMNormalHints(dpy, FWindow, sizeHints);
    XFree(sizeHints);

    // With this protocol listed, the window manager sends a message when the user closes the
    // window and leaves the closing to us, instead of cutting the connection.
    Atom deleteWindow = display.Intern("WM_DELETE_WINDOW");
    XSetWMProtocols(dpy, FWindow, &deleteWindow, 1);

    // Held as long because Xlib reads format 32 data as an array of long, not of 32-bit integers.
    long pid = long(getpid());
    XChangeProperty(dpy, FWindow, display.Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&pid), 1);

    // These read FParams, filled in the initialiser list, and need FWindow. They run before the
    // first Show, so the window manager finds the properties when it takes the window over.
    WriteMotifHints();
    WriteWindowType();
    SetCaption(params.Caption);
    WriteNetWmState();
    if (params.TransientFor)
        SetTransientFor(params.TransientFor);
}

TX11Window::~TX11Window()
{
    TX11ErrorTrap trap(FDisplay.Handle()); // the parent (a foreign window) may already be gone
    XDestroyWindow(FDisplay.Handle(), FWindow);
}

// FMapped records that mapping was requested, not that the server has done it; SetPlacement goes
// by it.
void TX11Window::Show()
{
    XMapRaised(FDisplay.Handle(), FWindow);
    FMapped = true;
}

void TX11Window::Hide()
{
    XUnmapWindow(FDisplay.Handle(), FWindow);
    FMapped = false;
}

void TX11Window::SetCaption(const std::string& caption)
{
    FParams.Caption = caption;
    Display* dpy = FDisplay.Handle();
    // WM_NAME as Latin-1 text (the system's 8-bit strings), _NET_WM_NAME as UTF-8.
    XChangeProperty(dpy, FWindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(caption.data()), int(caption.size()));
    std::string utf8;
    for (unsigned char c : caption) {
        // Latin-1 codes equal Unicode code points, so a byte from 0x80 up becomes two UTF-8 bytes:
        // 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    XChangeProperty(dpy, FWindow, FDisplay.Intern("_NET_WM_NAME"), FDisplay.Intern("UTF8_STRING"), 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
}

// FParams keeps the bounds as given; the minimum of 1 applies just to what the server is told.
void TX11Window::SetBounds(const TRect& bounds)
{
    FParams.Bounds = bounds;
    XMoveResizeWindow(FDisplay.Handle(), FWindow, bounds.Left, bounds.Top, unsigned(std::max(1, bounds.Width())),
        unsigned(std::max(1, bounds.Height())));
}

void TX11Window::SetPlacement(TX11Placement placement)
{
    TX11Placement old = FParams.Placement;
    FParams.Placement = placement;
    // A window not yet shown has its state read from the property at mapping, so writing the
    // property is enough.
    if (!FMapped) {
        WriteNetWmState();
        return;
    }
    // A request goes out just for a flag that differs, so turning on Topmost alone sends one
    // message and leaves the full-screen state untouched.
    auto changed = [&](TX11Placement flag) { return HasPlacement(old, flag) != HasPlacement(placement, flag); };
    if (changed(TX11Placement::Topmost))
        SendNetWmState(HasPlacement(placement, TX11Placement::Topmost), "_NET_WM_STATE_ABOVE");
    if (changed(TX11Placement::FullScreen))
        SendNetWmState(HasPlacement(placement, TX11Placement::FullScreen), "_NET_WM_STATE_FULLSCREEN");
}

void TX11Window::WriteMotifHints()
{
    // flags (1 functions, 2 decorations), functions, decorations, input mode, status
    long motif[5] = { 0, 0, 0, 0, 0 };
    // Flag 2 alone says that the decorations field counts, and its 0 asks for no frame. This takes
    // precedence over any limit on the functions.
    if (HasPlacement(FParams.Placement, TX11Placement::NoDecorations))
        motif[0] = 2;
    else if (FParams.Functions != TX11WmFunctions::All) {
        // Window managers that draw buttons from the decorations rather than the functions
        // get them too: border and title, and the parts that belong to each function.
        auto has = [&](TX11WmFunctions f) { return (long(FParams.Functions) & long(f)) != 0; };
        // With Resize and Close as the functions, the decorations are 2 | 8 | 4 | 16 = 30: border,
        // title, resize handles and menu.
        motif[0] = 1 | 2;
        motif[1] = long(FParams.Functions);
        motif[2] = 2 | 8 | (has(TX11WmFunctions::Resize) ? 4 : 0) | (has(TX11WmFunctions::Close) ? 16 : 0)
            | (has(TX11WmFunctions::Minimize) ? 32 : 0) | (has(TX11WmFunctions::Maximize) ? 64 : 0);
    }
    Atom hints = FDisplay.Intern("_MOTIF_WM_HINTS");
    // With nothing to restrict, the property is removed, which also undoes hints written earlier
    // and returns the window to the manager's defaults.
    if (motif[0])
        XChangeProperty(
            FDisplay.Handle(), FWindow, hints, hints, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    else
        XDeleteProperty(FDisplay.Handle(), FWindow, hints);
}

// An unchanged value returns early and spares the window manager a property change.
void TX11Window::SetFunctions(TX11WmFunctions functions)
{
    if (functions == FParams.Functions)
        return;
    FParams.Functions = functions;
    WriteMotifHints();
}

void TX11Window::SetType(TX11WindowType type)
{
    if (type == FParams.Type)
        return;
    FParams.Type = type;
    WriteWindowType();
}

void TX11Window::WriteWindowType()
{
    // The type is a hint for window managers, and they do not manage child windows or
    // override-redirect ones.
    if (FParams.Parent || HasPlacement(FParams.Placement, TX11Placement::OverrideRedirect))
        return;
    Atom type = FDisplay.Intern(
        FParams.Type == TX11WindowType::Dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(FDisplay.Handle(), FWindow, FDisplay.Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&type), 1);
}

// An owner of 0 removes the hint, so a window can be made independent again.
void TX11Window::SetTransientFor(Window owner)
{
    FParams.TransientFor = owner;
    if (owner)
        XSetTransientForHint(FDisplay.Handle(), FWindow, owner);
    else
        XDeleteProperty(FDisplay.Handle(), FWindow, XA_WM_TRANSIENT_FOR);
}

void TX11Window::Raise()
{
    XRaiseWindow(FDisplay.Handle(), FWindow);
}

// Replaces the whole list; with neither flag set an empty list is written, which clears states
// left from before.
void TX11Window::WriteNetWmState()
{
    std::vector<Atom> states;
    if (HasPlacement(FParams.Placement, TX11Placement::Topmost))
        states.push_back(FDisplay.Intern("_NET_WM_STATE_ABOVE"));
    if (HasPlacement(FParams.Placement, TX11Placement::FullScreen))
        states.push_back(FDisplay.Intern("_NET_WM_STATE_FULLSCREEN"));
    XChangeProperty(FDisplay.Handle(), FWindow, FDisplay.Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
}

// Asks the window manager to add or remove one state of a window it already manages. The message
// names our window but is sent to the root.
void TX11Window::SendNetWmState(bool add, const char* state)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = FWindow;
    event.xclient.message_type = FDisplay.Intern("_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? NetWmStateAdd : NetWmStateRemove;
    event.xclient.data.l[1] = long(FDisplay.Intern(state));
    // A second state could be changed in the same message; 0 means there is none.
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = 1; // a normal application
    // The window manager selects substructure redirection on the root, so this mask is what brings
    // the message to it.
    XSendEvent(FDisplay.Handle(), FDisplay.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}
