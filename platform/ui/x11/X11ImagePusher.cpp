#include "platform/ui/x11/X11ImagePusher.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11ShmImage.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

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

void TX11ImagePusher::PushBand(const TX11Pixels& source, int left, int top, int width, int rows)
{
    const size_t rowBytes = size_t(width) * 4;
    const size_t bytes = rowBytes * size_t(rows);
    if (FRingUsed + bytes > size_t(RingBytes)) {
        // The server must have read the older bands before their bytes are overwritten.
        XSync(FDisplay.Handle(), False);
        FRingUsed = 0;
    }
    XImage* image = FShm->Image();
    const XImage whole = *image;
    uint8_t* band = reinterpret_cast<uint8_t*>(whole.data) + FRingUsed;
    for (int y = 0; y < rows; ++y)
        std::memcpy(band + size_t(y) * rowBytes,
            source.Data + size_t(top + y) * size_t(source.Stride) + size_t(left) * 4, rowBytes);
    // The request names the band by its offset in the segment and its own width and height.
    image->data = reinterpret_cast<char*>(band);
    image->width = width;
    image->height = rows;
    image->bytes_per_line = int(rowBytes);
    XShmPutImage(FDisplay.Handle(), FTarget, FGC, image, 0, 0, left, top, unsigned(width), unsigned(rows), False);
    image->data = whole.data;
    image->width = whole.width;
    image->height = whole.height;
    image->bytes_per_line = whole.bytes_per_line;
    FRingUsed += bytes;
}

void TX11ImagePusher::Push(const TX11Pixels& source, TRect rect)
{
    rect = IntersectRect(rect, TRect { 0, 0, source.Width, source.Height });
    if (rect.IsEmpty() || !source.Data)
        return;
    Display* dpy = FDisplay.Handle();
    EnsureShm();
    if (FShm) {
        const int bandRows = std::max(1, RingBytes / (rect.Width() * 4));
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
