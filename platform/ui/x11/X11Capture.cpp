/*
 * Copies a rectangle of a drawable from the X server into 32-bit rows, band by band, clearing the
 * top byte of each pixel. CaptureScreen passes the root window's full size to CaptureDrawable,
 * which allocates the pixels and has CaptureDrawableInto fill them. Shared memory is tried first;
 * XGetImage takes over when the segment cannot be created, not when a read fails. A failed read
 * throws, and bands already copied stay in the target.
 */
#include "platform/ui/x11/X11Capture.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11ShmImage.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The most a band of a read holds.
constexpr int BandBytes = 1 << 18;

// Strides are in bytes and may exceed width * 4, so each row's start comes from its own side's
// stride.
void TakeRows(uint8_t* target, int targetStride, int width, int height, const uint8_t* data, int stride)
{
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint32_t* out = reinterpret_cast<uint32_t*>(target + size_t(y) * size_t(targetStride));
        for (int x = 0; x < width; ++x)
            out[x] = row[x] & 0x00FFFFFFu;
    }
}

} // namespace

void CaptureDrawableInto(
    TX11Display& display, Drawable drawable, int x, int y, int width, int height, uint8_t* target, int targetStride)
{
    // Also keeps the division by width and the clamp's upper bound of height valid below.
    if (width <= 0 || height <= 0)
        return;
    Display* dpy = display.Handle();
    // Bands of rows, so that a screen-sized read costs one band on each side, not a second
    // picture: the server's reply, or the shared segment, holds only the band being copied.
    const int bandRows = std::clamp(BandBytes / (width * 4), 1, height);

    if (display.HasShm()) {
        std::unique_ptr<TX11ShmImage> shm;
        try {
            shm = std::make_unique<TX11ShmImage>(display, width, bandRows);
        } catch (const Exception&) {
            // Later captures can then skip the attempt; this one falls through to XGetImage.
            display.DisableShm();
        }
        if (shm) {
            // At width 1920 a band is 262144 / 7680 = 34 rows, so 1080 rows take 31 full bands and
            // a last one of 26.
            for (int top = 0; top < height; top += bandRows) {
                const int rows = std::min(bandRows, height - top);
                // A shorter last band reads into the first rows of the segment.
                shm->Image()->height = rows;
                bool ok;
                {
                    // Untrapped, a bad drawable or area would reach Xlib's default error handler,
                    // which ends the process.
                    TX11ErrorTrap trap(dpy);
                    ok = XShmGetImage(dpy, drawable, shm->Image(), x, y + top, AllPlanes) && !trap.Failed();
                }
                if (!ok)
                    throw Exception("Cannot read the screen");
                TakeRows(
                    target + size_t(top) * size_t(targetStride), targetStride, width, rows, shm->Row(0), shm->Stride());
            }
            shm->Image()->height = bandRows;
            return;
        }
    }

    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        XImage* image;
        {
            TX11ErrorTrap trap(dpy);
            image = XGetImage(dpy, drawable, x, y + top, unsigned(width), unsigned(rows), AllPlanes, ZPixmap);
            if (trap.Failed() && image) {
                XDestroyImage(image);
                image = nullptr;
            }
        }
        if (!image)
            throw Exception("Cannot read the screen");
        TakeRows(target + size_t(top) * size_t(targetStride), targetStride, width, rows,
            reinterpret_cast<const uint8_t*>(image->data), image->bytes_per_line);
        XDestroyImage(image);
    }
}

TX11Capture CaptureDrawable(TX11Display& display, Drawable drawable, int x, int y, int width, int height)
{
    TX11Capture capture;
    capture.Width = std::max(0, width);
    capture.Height = std::max(0, height);
    // Negative sizes have become 0 by now, so they give an empty capture rather than an exception.
    capture.Pixels.assign(size_t(capture.Width) * size_t(capture.Height), 0);
    CaptureDrawableInto(display, drawable, x, y, capture.Width, capture.Height,
        reinterpret_cast<uint8_t*>(capture.Pixels.data()), capture.Width * 4);
    return capture;
}

TX11Capture CaptureScreen(TX11Display& display)
{
    return CaptureDrawable(display, display.Root(), 0, 0, display.ScreenWidth(), display.ScreenHeight());
}
