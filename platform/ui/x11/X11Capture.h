// Reading pixels back from the X server: the whole screen (the desktop device context) or
// any drawable, into 32-bit pixels 0x00RRGGBB with the unused top byte cleared.
#pragma once

#include "platform/ui/x11/X11ImagePusher.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

class TX11Display;

// A screen-sized grab: width × height pixels, rows top-down without padding.
struct TX11Capture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};

// The area (x, y, width, height) of a drawable; the root window gives the desktop as the
// user sees it. Uses XShmGetImage when shared memory works, XGetImage otherwise.
// Throws Exception when the area cannot be read (outside the drawable, or no such drawable).
TX11Capture CaptureDrawable(TX11Display& display, Drawable drawable, int x, int y, int width, int height);

// The same area straight into 32-bit rows (targetStride bytes apart) of at least its size, so
// that a screen-sized read needs no second copy.
void CaptureDrawableInto(
    TX11Display& display, Drawable drawable, int x, int y, int width, int height, uint8_t* target, int targetStride);

// The whole screen.
TX11Capture CaptureScreen(TX11Display& display);
