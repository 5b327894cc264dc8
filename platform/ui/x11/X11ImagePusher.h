// TX11ImagePusher: puts rectangles of a 32-bit pixel buffer (0x00RRGGBB, as TBitmap pf32bit
// stores them) into an X drawable.
//
// With MIT-SHM the rectangle's rows are copied into a 1 MiB shared segment used as a ring
// and sent with XShmPutImage; otherwise XPutImage sends them straight from the caller's
// buffer. The ring holds RingBytes whatever the drawable's size, so a full-screen window
// costs no second screen-sized picture; a rectangle larger than the ring goes in bands of
// rows. A part of the ring is written again only after a round trip has shown that the
// server has read every request made before (one round trip per ring's worth of pixels).
// Requests are buffered; Flush sends them.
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

    // The size of the shared ring.
    static constexpr int RingBytes = 1 << 20;

    // Sends rect (clipped to the source) of source to the same place in the target.
    void Push(const TX11Pixels& source, TRect rect);
    bool UsesShm() const { return FShm != nullptr; }

private:
    void EnsureShm();
    // rows rows of width pixels starting at (left, top) of source, which fit in the ring.
    void PushBand(const TX11Pixels& source, int left, int top, int width, int rows);

    TX11Display& FDisplay;
    Drawable FTarget;
    GC FGC;
    std::unique_ptr<TX11ShmImage> FShm;
    bool FShmFailed = false;
    size_t FRingUsed = 0; // bytes of the ring written since the last round trip
};
