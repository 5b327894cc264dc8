/*
 * Polls for conditions and compares pictures of a drawable. PixelsChangedFrom runs GrabPixels
 * inside WaitUntil until enough pixels differ, and its result or a grab can be written out with
 * SavePpm.
 */
#include "X11TestScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <thread>

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look, so that a condition met during the final sleep counts, and a timeout of zero
    // still asks once.
    return condition();
}

std::vector<uint32_t> GrabPixels(Display* display, Drawable drawable, int width, int height)
{
    XImage* image = XGetImage(display, drawable, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!image)
        return pixels;
    pixels.reserve(size_t(width) * size_t(height));
    // The mask drops bits above the 24 of colour, which would otherwise upset comparisons.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

size_t PixelsChangedFrom(Display* display, Drawable drawable, const std::vector<uint32_t>& before, int width,
    int height, size_t atLeast, std::chrono::milliseconds timeout)
{
    size_t changed = 0;
    WaitUntil(
        [&] {
            std::vector<uint32_t> now = GrabPixels(display, drawable, width, height);
            // Counted anew at each try; the last count is what the caller gets, even after a
            // timeout.
            changed = 0;
            // An unreadable drawable gives an empty list and so counts as no change.
            for (size_t i = 0; i < now.size() && i < before.size(); ++i)
                changed += now[i] != before[i];
            return changed > atLeast;
        },
        timeout);
    return changed;
}

void SavePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6 %d %d 255\n", width, height);
    for (uint32_t p : pixels) {
        // Splits 0xC8281E into the bytes C8, 28, 1E, the order PPM wants.
        const unsigned char rgb[3] = { uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p) };
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}
