// What a program needs from the X server's screen-saver machinery beyond suspending it:
// the screenshot XScreenSaver leaves on the window it lends a module, and the notification
// (MIT-SCREEN-SAVER extension) that the server's own idle timer has fired.
#pragma once

#include <X11/Xlib.h>

#include <optional>

class TX11Display;

// The pixmap named by the property "_SCREENSAVER_SCREENSHOT" (type PIXMAP, one 32-bit item)
// of window, if it has one.
std::optional<Pixmap> ScreenshotPixmapOf(TX11Display& display, Window window);

// Watches the server's idle timer: the server reports when its saver turns on; the watcher
// switches it off again (the timer starts over) and tells its caller. The timeout itself is
// never changed: with the timer off (xset s off) nothing is ever reported.
class TX11IdleTimer {
public:
    explicit TX11IdleTimer(TX11Display& display);
    ~TX11IdleTimer();
    TX11IdleTimer(const TX11IdleTimer&) = delete;
    TX11IdleTimer& operator=(const TX11IdleTimer&) = delete;

    // False when the server lacks the extension; nothing is then watched.
    bool Watching() const { return FWatching; }
    // True for the event that says the server's saver turned on; the saver has been reset.
    bool SaverTurnedOn(const XEvent& event);

private:
    TX11Display& FDisplay;
    int FEventBase = 0;
    bool FWatching = false;
};
