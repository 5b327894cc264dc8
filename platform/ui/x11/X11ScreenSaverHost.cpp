/*
 * Fetches the screenshot pixmap a window carries as a property, and watches the server's idle
 * timer through the root window. The constructor selects saver notifications and keeps the
 * extension's event base, which SaverTurnedOn needs to recognise them among the events its caller
 * passes in. FWatching gates both that test and the destructor's deselection.
 */
#include "platform/ui/x11/X11ScreenSaverHost.h"

#include "platform/ui/x11/X11Display.h"

#include <X11/Xatom.h>
#include <X11/extensions/scrnsaver.h>

std::optional<Pixmap> ScreenshotPixmapOf(TX11Display& display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    TX11ErrorTrap trap(display.Handle());
    const int status = XGetWindowProperty(display.Handle(), window, display.Intern("_SCREENSAVER_SCREENSHOT"), 0, 1,
        False, XA_PIXMAP, &type, &format, &count, &after, &data);
    std::optional<Pixmap> pixmap;
    // Format 32 items arrive in client memory as unsigned long, whatever its size, hence the cast
    // below.
    if (status == Success && data && type == XA_PIXMAP && format == 32 && count == 1)
        pixmap = Pixmap(reinterpret_cast<unsigned long*>(data)[0]);
    if (data)
        XFree(data);
    if (trap.Failed() || (pixmap && *pixmap == 0))
        return std::nullopt;
    return pixmap;
}

TX11IdleTimer::TX11IdleTimer(TX11Display& display)
    : FDisplay(display)
{
    int error = 0;
    if (!XScreenSaverQueryExtension(display.Handle(), &FEventBase, &error))
        return;
    XScreenSaverSelectInput(display.Handle(), display.Root(), ScreenSaverNotifyMask);
    display.Flush();
    FWatching = true;
}

TX11IdleTimer::~TX11IdleTimer()
{
    if (FWatching)
        XScreenSaverSelectInput(FDisplay.Handle(), FDisplay.Root(), 0);
}

bool TX11IdleTimer::SaverTurnedOn(const XEvent& event)
{
    // Extension events get their numbers at run time, so the type is compared with the base.
    if (!FWatching || event.type != FEventBase + ScreenSaverNotify)
        return false;
    const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    if (notify.state != ScreenSaverOn)
        return false;
    XForceScreenSaver(FDisplay.Handle(), ScreenSaverReset);
    FDisplay.Flush();
    return true;
}
