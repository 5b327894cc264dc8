// TX11ImagePusher: puts rectangles of a 32-bit pixel buffer (0x00RRGGBB, as TBitmap pf32bit
// stores them) into an X drawable.
//
// With MIT-SHM the rectangle's rows are copied into a shared segment the size of the
// drawable and sent with XShmPutImage; otherwise XPutImage sends them straight from the
// caller's buffer. Nothing waits for the server: a later request always reads what was
// written before it was made, and the segment is only ever overwritten with newer pixels,
// so the screen ends at the last state pushed. Requests are buffered; Flush sends them.
#pragma once

#include "platform/gdi/Types.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>

class TX11Display;
class TX11ShmImage;

// A view of 32-bit pixels owned by someone else.
struct TX11Pixels {
    const uint8_t* Data = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0; // bytes between rows
};

class TX11ImagePusher {
public:
    TX11ImagePusher(TX11Display& display, Drawable target);
    ~TX11ImagePusher();
    TX11ImagePusher(const TX11ImagePusher&) = delete;
    TX11ImagePusher& operator=(const TX11ImagePusher&) = delete;

    // Sends rect (clipped to the source) of source to the same place in the target.
    void Push(const TX11Pixels& source, TRect rect);
    bool UsesShm() const { return FShm != nullptr; }

private:
    void EnsureShm(int width, int height);

    TX11Display& FDisplay;
    Drawable FTarget;
    GC FGC;
    std::unique_ptr<TX11ShmImage> FShm;
    bool FShmFailed = false;
};
