// The frame the window layer puts around the client area of a top-level window, the same on
// every backend so that forms lay out alike everywhere (on X11 the window manager draws its
// own frame outside it): a 4-pixel border for a sizing frame, 3 for a dialog frame, 1 for a
// plain border, and an 18-pixel caption bar for a captioned window.
#pragma once

#include "platform/ui/Types.h"

struct TFrameInsets {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

TFrameInsets FrameInsets(DWORD style, DWORD exStyle);
