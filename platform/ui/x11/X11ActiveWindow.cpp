/*
 * Reads and changes the active window by one of two routes, chosen afresh on each call by
 * HasEwmhWindowManager, so a window manager that starts or ends in between is noticed. One route
 * uses root window properties and messages, the other the server's input focus. Both property
 * checks and the active window lookup share ReadWindowProperty, where 0 stands for a missing or
 * unusable value.
 */
#include "platform/ui/x11/X11ActiveWindow.h"

#include "platform/ui/x11/X11Display.h"

#include <X11/Xatom.h>

namespace {

Window ReadWindowProperty(TX11Display& display, Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    TX11ErrorTrap trap(display.Handle());
    if (XGetWindowProperty(display.Handle(), window, display.Intern(name), 0, 1, False, XA_WINDOW, &type, &format,
            &count, &after, &data)
            != Success
        || !data)
        return 0;
    // Xlib hands back format 32 data as an array of longs, even where a long has 64 bits.
    Window result = (format == 32 && count == 1) ? Window(reinterpret_cast<unsigned long*>(data)[0]) : 0;
    XFree(data);
    return result;
}

} // namespace

bool HasEwmhWindowManager(TX11Display& display)
{
    Window check = ReadWindowProperty(display, display.Root(), "_NET_SUPPORTING_WM_CHECK");
    // The named window must name itself as well, since a window manager that died can leave the
    // root property behind.
    return check != 0 && ReadWindowProperty(display, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

Window ActiveX11Window(TX11Display& display)
{
    if (HasEwmhWindowManager(display))
        return ReadWindowProperty(display, display.Root(), "_NET_ACTIVE_WINDOW");
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display.Handle(), &focus, &revert);
    return (focus == PointerRoot || focus == None) ? 0 : focus;
}

void ActivateX11Window(TX11Display& display, Window window)
{
    if (!window)
        return;
    if (HasEwmhWindowManager(display)) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = display.Intern("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // a normal application
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display.Handle(), display.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        TX11ErrorTrap trap(display.Handle()); // an unmapped window cannot take the focus
        XRaiseWindow(display.Handle(), window);
        XSetInputFocus(display.Handle(), window, RevertToParent, CurrentTime);
    }
    XFlush(display.Handle());
}
