/*
 * Takes the pointer and keyboard grabs as a pair, blocking the calling thread while it retries. A
 * grab once won is kept while the other is tried again, and giving up goes through UngrabForPopup
 * so that neither stays behind.
 */
#include "platform/ui/x11/X11PopupGrab.h"

#include "platform/ui/x11/X11Display.h"

#include <thread>

bool GrabForPopup(
    TX11Display& display, Window window, std::chrono::milliseconds timeout, std::chrono::milliseconds retryInterval)
{
    using Clock = std::chrono::steady_clock;
    Display* dpy = display.Handle();
    // The map request is processed first, so the window is viewable for the grab.
    XSync(dpy, False);
    bool keyboard = false, pointer = false;
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (!pointer) {
            unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
            pointer = XGrabPointer(dpy, window, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime)
                == GrabSuccess;
        }
        if (!keyboard)
            keyboard = XGrabKeyboard(dpy, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (keyboard && pointer)
            return true;
        // Stops when another pause would overrun the deadline; even a timeout of 0 gets one
        // attempt.
        if (Clock::now() + retryInterval > deadline)
            break;
        std::this_thread::sleep_for(retryInterval);
    }
    // Releasing a grab we do not hold has no effect, so both can be released without checking.
    UngrabForPopup(display);
    return false;
}

void UngrabForPopup(TX11Display& display)
{
    XUngrabPointer(display.Handle(), CurrentTime);
    XUngrabKeyboard(display.Handle(), CurrentTime);
    XSync(display.Handle(), False);
}
