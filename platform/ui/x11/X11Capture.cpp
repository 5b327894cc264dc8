#include "platform/ui/x11/X11Capture.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11ShmImage.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

void TakeRows(TX11Capture& capture, const uint8_t* data, int stride)
{
    for (int y = 0; y < capture.Height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint32_t* out = capture.Pixels.data() + size_t(y) * size_t(capture.Width);
        for (int x = 0; x < capture.Width; ++x)
            out[x] = row[x] & 0x00FFFFFFu;
    }
}

} // namespace

TX11Capture CaptureDrawable(TX11Display& display, Drawable drawable, int x, int y, int width, int height)
{
    TX11Capture capture;
    capture.Width = std::max(0, width);
    capture.Height = std::max(0, height);
    capture.Pixels.assign(size_t(capture.Width) * size_t(capture.Height), 0);
    if (capture.Pixels.empty())
        return capture;
    Display* dpy = display.Handle();

    if (display.HasShm()) {
        std::unique_ptr<TX11ShmImage> shm;
        try {
            shm = std::make_unique<TX11ShmImage>(display, capture.Width, capture.Height);
        } catch (const Exception&) {
            display.DisableShm();
        }
        if (shm) {
            bool ok;
            {
                TX11ErrorTrap trap(dpy);
                ok = XShmGetImage(dpy, drawable, shm->Image(), x, y, AllPlanes) && !trap.Failed();
            }
            if (!ok)
                throw Exception("Cannot read the screen");
            TakeRows(capture, shm->Row(0), shm->Stride());
            return capture;
        }
    }

    XImage* image;
    {
        TX11ErrorTrap trap(dpy);
        image = XGetImage(dpy, drawable, x, y, unsigned(capture.Width), unsigned(capture.Height), AllPlanes, ZPixmap);
        if (trap.Failed() && image) {
            XDestroyImage(image);
            image = nullptr;
        }
    }
    if (!image)
        throw Exception("Cannot read the screen");
    TakeRows(capture, reinterpret_cast<const uint8_t*>(image->data), image->bytes_per_line);
    XDestroyImage(image);
    return capture;
}

TX11Capture CaptureScreen(TX11Display& display)
{
    return CaptureDrawable(display, display.Root(), 0, 0, display.ScreenWidth(), display.ScreenHeight());
}

void CopyCapture(const TX11Capture& capture, uint8_t* target, int stride)
{
    for (int y = 0; y < capture.Height; ++y)
        std::memcpy(target + size_t(y) * size_t(stride), capture.Pixels.data() + size_t(y) * size_t(capture.Width),
            size_t(capture.Width) * 4);
}
