// TX11ImagePusher: puts rectangles of a 32-bit pixel buffer (0x00RRGGBB, as TBitmap pf32bit
// stores them) into an X drawable.
//
// With MIT-SHM the rectangle's rows are copied into a 1 MiB shared segment used as a ring
// and sent with XShmPutImage; otherwise XPutImage sends them straight from the caller's
// buffer. The ring holds RingBytes whatever the drawable's size, so a full-screen window
// costs no second screen-sized picture; a rectangle larger than half the ring goes in bands
// of rows. The ring is used a half at a time: when one is full, a last one-pixel put of it
// asks the server for a completion event, and that half is written again only once the event
// has come, which by then it usually has (else a round trip waits for the server). So there is
// no round trip per rectangle, and normally none at all. Requests are buffered; Flush sends
// them.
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
    static constexpr int HalfBytes = RingBytes / 2;

    void EnsureShm();
    // rows rows of width pixels starting at (left, top) of source, which fit in half the ring.
    void PushBand(const TX11Pixels& source, int left, int top, int width, int rows);
    // Puts width x rows pixels at offset of the segment to (left, top).
    void PutFromRing(size_t offset, int left, int top, int width, int rows, bool completion);
    // Ends the half in use and moves to the other one, once the server has read it.
    void NextHalf();
    // Whether the server has read every put from half of the ring.
    bool HalfRead(int half);

    TX11Display& FDisplay;
    Drawable FTarget;
    GC FGC;
    std::unique_ptr<TX11ShmImage> FShm;
    bool FShmFailed = false;
    int FHalf = 0; // the half of the ring in use
    size_t FHalfUsed = 0; // bytes of it written
    // The last band put, which the one-pixel put that ends its half repeats.
    size_t FLastOffset = 0;
    int FLastLeft = 0;
    int FLastTop = 0;
    // Per half: the request whose completion shows that the server has read it (0: nothing
    // outstanding).
    unsigned long FHalfEnd[2] = { 0, 0 };
};
