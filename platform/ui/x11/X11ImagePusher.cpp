#include "platform/ui/x11/X11ImagePusher.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11ShmImage.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Copies rows of rowBytes bytes each, stride bytes apart in source, into the ring, packed one
// after the other. The X server reads them on the other core. Ordinary stores would leave the
// lines modified in this core's cache, and the server would fetch them from there one by one
// (pushes then ran at under a third of x11perf's rate). Streaming stores write them to memory
// instead, where the server's reads find them in order. The fence makes them visible before
// the request that names them can reach the server.
void CopyIntoRing(uint8_t* band, const uint8_t* source, size_t stride, size_t rowBytes, int rows)
{
#if defined(__SSE2__)
    auto streamWord = [](uint8_t* to, const uint8_t* from) {
        int32_t word;
        std::memcpy(&word, from, sizeof word);
        _mm_stream_si32(reinterpret_cast<int*>(to), word);
    };
    for (int y = 0; y < rows; ++y) {
        uint8_t* to = band + size_t(y) * rowBytes;
        const uint8_t* from = source + size_t(y) * stride;
        uint8_t* const end = to + rowBytes;
        // Pixels are 4 bytes: words up to a 16-byte boundary, 16 bytes at a time, words again.
        for (; to < end && (reinterpret_cast<uintptr_t>(to) & 15) != 0; to += 4, from += 4)
            streamWord(to, from);
        for (; to + 16 <= end; to += 16, from += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        for (; to < end; to += 4, from += 4)
            streamWord(to, from);
    }
    _mm_sfence();
#else
    for (int y = 0; y < rows; ++y)
        std::memcpy(band + size_t(y) * rowBytes, source + size_t(y) * stride, rowBytes);
#endif
}

} // namespace

TX11ImagePusher::TX11ImagePusher(TX11Display& display, Drawable target)
    : FDisplay(display)
    , FTarget(target)
    , FGC(XCreateGC(display.Handle(), target, 0, nullptr))
{
    XSetGraphicsExposures(display.Handle(), FGC, False);
}

TX11ImagePusher::~TX11ImagePusher()
{
    FShm.reset();
    XFreeGC(FDisplay.Handle(), FGC);
}

void TX11ImagePusher::EnsureShm()
{
    if (FShm || FShmFailed || !FDisplay.HasShm())
        return;
    try {
        // Any shape of RingBytes will do: each band is described afresh over its own part.
        FShm = std::make_unique<TX11ShmImage>(FDisplay, 256, RingBytes / 1024);
    } catch (const Exception&) {
        // No shared memory with this server (remote display, or a limit): the plain path
        // works everywhere.
        FShmFailed = true;
    }
}

void TX11ImagePusher::PutFromRing(size_t offset, int left, int top, int width, int rows, bool completion)
{
    XImage* image = FShm->Image();
    const XImage whole = *image;
    // The request names the band by its offset in the segment and its own width and height.
    image->data = whole.data + offset;
    image->width = width;
    image->height = rows;
    image->bytes_per_line = width * 4;
    XShmPutImage(FDisplay.Handle(), FTarget, FGC, image, 0, 0, left, top, unsigned(width), unsigned(rows),
        completion ? True : False);
    image->data = whole.data;
    image->width = whole.width;
    image->height = whole.height;
    image->bytes_per_line = whole.bytes_per_line;
}

bool TX11ImagePusher::HalfRead(int half)
{
    if (FHalfEnd[half] == 0)
        return true;
    // Every event that comes carries the number of the last request the server has done; the
    // completion asked for at the half's end is one of them. Whoever takes it off the queue
    // later (the window layer's loop passes it over), its number is known once it is read.
    Display* dpy = FDisplay.Handle();
    if (LastKnownRequestProcessed(dpy) < FHalfEnd[half])
        XEventsQueued(dpy, QueuedAfterReading);
    return LastKnownRequestProcessed(dpy) >= FHalfEnd[half];
}

void TX11ImagePusher::NextHalf()
{
    Display* dpy = FDisplay.Handle();
    if (FHalfUsed > 0) {
        FHalfEnd[FHalf] = NextRequest(dpy);
        PutFromRing(FLastOffset, FLastLeft, FLastTop, 1, 1, true);
        XFlush(dpy);
    }
    FHalf = 1 - FHalf;
    FHalfUsed = 0;
    if (!HalfRead(FHalf)) {
        // The server is behind: wait for it to have read everything so far.
        XSync(dpy, False);
    }
    FHalfEnd[FHalf] = 0;
}

void TX11ImagePusher::PushBand(const TX11Pixels& source, int left, int top, int width, int rows)
{
    const size_t rowBytes = size_t(width) * 4;
    const size_t bytes = rowBytes * size_t(rows);
    if (FHalfUsed + bytes > size_t(HalfBytes))
        NextHalf();
    const size_t offset = size_t(FHalf) * HalfBytes + FHalfUsed;
    uint8_t* band = FShm->Row(0) + offset;
    CopyIntoRing(band, source.Data + size_t(top) * size_t(source.Stride) + size_t(left) * 4, size_t(source.Stride),
        rowBytes, rows);
    PutFromRing(offset, left, top, width, rows, false);
    FLastOffset = offset;
    FLastLeft = left;
    FLastTop = top;
    FHalfUsed += bytes;
}

void TX11ImagePusher::Push(const TX11Pixels& source, TRect rect)
{
    rect = IntersectRect(rect, TRect { 0, 0, source.Width, source.Height });
    if (rect.IsEmpty() || !source.Data)
        return;
    Display* dpy = FDisplay.Handle();
    EnsureShm();
    if (FShm) {
        const int bandRows = std::max(1, HalfBytes / (rect.Width() * 4));
        for (int top = rect.Top; top < rect.Bottom; top += bandRows)
            PushBand(source, rect.Left, top, rect.Width(), std::min(bandRows, rect.Bottom - top));
        return;
    }
    // The image borrows the caller's rows (XPutImage only reads them) and Xlib copies them
    // into the request.
    XImage* image = XCreateImage(dpy, FDisplay.ScreenVisual(), unsigned(FDisplay.Depth()), ZPixmap, 0,
        const_cast<char*>(reinterpret_cast<const char*>(source.Data)), unsigned(source.Width), unsigned(source.Height),
        32, source.Stride);
    if (!image)
        throw Exception("Cannot describe the image to the X server");
    XPutImage(dpy, FTarget, FGC, image, rect.Left, rect.Top, rect.Left, rect.Top, unsigned(rect.Width()),
        unsigned(rect.Height()));
    image->data = nullptr;
    XDestroyImage(image);
}
