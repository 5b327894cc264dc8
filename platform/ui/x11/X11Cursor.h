// The pointer: its position on the screen (XQueryPointer, XWarpPointer) and the invisible
// cursor that our windows show while the cursor is hidden.
#pragma once

#include "platform/gdi/Types.h"

#include <X11/Xlib.h>

class TX11Display;

class TX11Cursor {
public:
    explicit TX11Cursor(TX11Display& display);
    ~TX11Cursor();
    TX11Cursor(const TX11Cursor&) = delete;
    TX11Cursor& operator=(const TX11Cursor&) = delete;

    TPoint Position() const;
    void SetPosition(TPoint point);

    // Shows nothing over the window (hidden) or the inherited arrow (not hidden).
    void Apply(Window window, bool hidden);
    Cursor Invisible() const { return FInvisible; }

private:
    TX11Display& FDisplay;
    Cursor FInvisible = 0;
};
