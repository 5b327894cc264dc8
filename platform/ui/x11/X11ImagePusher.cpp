#include "platform/ui/x11/X11ImagePusher.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11ShmImage.h"

#include <X11/Xutil.h>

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

void TX11ImagePusher::EnsureShm(int width, int height)
{
    if (FShmFailed || !FDisplay.HasShm())
        return;
    if (FShm && FShm->Width() >= width && FShm->Height() >= height)
        return;
    FShm.reset();
    try {
        FShm = std::make_unique<TX11ShmImage>(FDisplay, width, height);
    } catch (const Exception&) {
        // No shared memory with this server (remote display, or a limit): the plain path
        // works everywhere.
        FShmFailed = true;
    }
}

void TX11ImagePusher::Push(const TX11Pixels& source, TRect rect)
{
    rect = IntersectRect(rect, TRect { 0, 0, source.Width, source.Height });
    if (rect.IsEmpty() || !source.Data)
        return;
    Display* dpy = FDisplay.Handle();
    EnsureShm(source.Width, source.Height);
    if (FShm) {
        size_t bytes = size_t(rect.Width()) * 4;
        for (int y = rect.Top; y < rect.Bottom; ++y)
            std::memcpy(FShm->Row(y) + size_t(rect.Left) * 4,
                source.Data + size_t(y) * size_t(source.Stride) + size_t(rect.Left) * 4, bytes);
        XShmPutImage(dpy, FTarget, FGC, FShm->Image(), rect.Left, rect.Top, rect.Left, rect.Top, unsigned(rect.Width()),
            unsigned(rect.Height()), False);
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
