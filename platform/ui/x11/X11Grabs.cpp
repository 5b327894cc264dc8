/*
 * Takes and releases the keyboard and pointer grabs, and suspends the server's screen saver.
 * GrabInput repeats TryGrabInput, feeding each result into the next attempt, so a grab once won is
 * kept while the other is retried. UngrabInput gives both back.
 */
#include "platform/ui/x11/X11Grabs.h"

#include "platform/ui/x11/X11Display.h"

#include <X11/extensions/scrnsaver.h>

#include <thread>

TX11GrabResult TryGrabInput(TX11Display& display, Window window, Cursor cursor, TX11GrabResult held)
{
    Display* dpy = display.Handle();
    ++held.Attempts;
    if (!held.Keyboard)
        held.Keyboard = XGrabKeyboard(dpy, window, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (!held.Pointer) {
        unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        held.Pointer = XGrabPointer(dpy, window, True, mask, GrabModeAsync, GrabModeAsync, None, cursor, CurrentTime)
            == GrabSuccess;
    }
    return held;
}

TX11GrabResult GrabInput(TX11Display& display, Window window, Cursor cursor, std::chrono::milliseconds timeout,
    std::chrono::milliseconds retryInterval)
{
    using Clock = std::chrono::steady_clock;
    TX11GrabResult result;
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        result = TryGrabInput(display, window, cursor, result);
        // Stops when another sleep would pass the deadline, so a zero timeout still makes one
        // attempt. On timeout one grab may remain held, and the caller has to release it.
        if ((result.Keyboard && result.Pointer) || Clock::now() + retryInterval > deadline)
            return result;
        std::this_thread::sleep_for(retryInterval);
    }
}

void UngrabInput(TX11Display& display)
{
    XUngrabKeyboard(display.Handle(), CurrentTime);
    XUngrabPointer(display.Handle(), CurrentTime);
    // Done when this returns: another program may grab right after.
    XSync(display.Handle(), False);
}

bool SuspendServerScreenSaver(TX11Display& display, bool suspend)
{
    int event = 0, error = 0, major = 0, minor = 0;
    // Suspending needs version 1.1 of the extension: 1.0 is refused, 2.0 passes.
    if (!XScreenSaverQueryExtension(display.Handle(), &event, &error)
        || !XScreenSaverQueryVersion(display.Handle(), &major, &minor) || major < 1 || (major == 1 && minor < 1))
        return false;
    XScreenSaverSuspend(display.Handle(), suspend ? True : False);
    // The request has no reply to wait for, so it is flushed out of Xlib's buffer here.
    XFlush(display.Handle());
    return true;
}
