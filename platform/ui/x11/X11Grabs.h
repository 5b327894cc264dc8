// The screensaver-running state on X: our scene window holds the keyboard and pointer
// grabs (so no other program sees input, and no hot key starts another saver), and the
// X server's own screen saver is suspended.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

class TX11Display;

struct TX11GrabResult {
    bool Keyboard = false;
    bool Pointer = false;
    int Attempts = 0;
};

// One attempt at the grabs that held does not have yet, for window, which must be mapped (a
// grab before MapNotify answers GrabNotViewable). The pointer grab shows cursor (0: the
// window's own). Returns what is held afterwards.
TX11GrabResult TryGrabInput(TX11Display& display, Window window, Cursor cursor, TX11GrabResult held = {});
// Grabs keyboard and pointer for window, retrying another client's grab every retryInterval
// until timeout.
TX11GrabResult GrabInput(TX11Display& display, Window window, Cursor cursor,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(1000),
    std::chrono::milliseconds retryInterval = std::chrono::milliseconds(20));
// Releases both grabs; the server has processed the release when it returns.
void UngrabInput(TX11Display& display);

// Suspends (true) or resumes the server's screen saver; false when the server lacks the
// MIT-SCREEN-SAVER extension.
bool SuspendServerScreenSaver(TX11Display& display, bool suspend);
