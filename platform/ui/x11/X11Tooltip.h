// TX11Tooltip: a small window that shows one line of text in the dialog font on the pale
// yellow of tooltips with a thin black frame, just below and right of a point on the screen
// and kept on it. It is not managed by the window manager and takes no input.
#pragma once

#include "platform/gdi/Bitmap.h"

#include <X11/Xlib.h>

#include <string>

class TX11Display;

class TX11Tooltip {
public:
    explicit TX11Tooltip(TX11Display& display);
    ~TX11Tooltip();
    TX11Tooltip(const TX11Tooltip&) = delete;
    TX11Tooltip& operator=(const TX11Tooltip&) = delete;

    Window Id() const { return FWindow; }
    bool Shown() const { return FShown; }
    void SetText(const std::string& text);
    // Shows the tip for the pointer at (x, y) on the screen: below the pointer, or, where the
    // screen ends first, just above the line `above` (the top of what the tip belongs to).
    void ShowAt(int x, int y, int above);
    void Hide();
    void Paint();

private:
    void Render();

    TX11Display& FDisplay;
    Window FWindow = 0;
    std::string FText;
    TBitmap FPicture;
    bool FShown = false;
};
