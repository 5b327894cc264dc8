// TX11ShmImage: an XImage in a System V shared memory segment attached to the server, for
// XShmPutImage and XShmGetImage. The segment is marked for removal as soon as both sides
// have attached, so it cannot outlive the process.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

class TX11Display;

class TX11ShmImage {
public:
    // Throws Exception when the segment cannot be made or the server cannot attach it.
    TX11ShmImage(TX11Display& display, int width, int height);
    ~TX11ShmImage();
    TX11ShmImage(const TX11ShmImage&) = delete;
    TX11ShmImage& operator=(const TX11ShmImage&) = delete;

    XImage* Image() const { return FImage; }
    int Width() const { return FImage->width; }
    int Height() const { return FImage->height; }
    int Stride() const { return FImage->bytes_per_line; }
    uint8_t* Row(int y) const { return reinterpret_cast<uint8_t*>(FImage->data) + size_t(y) * size_t(Stride()); }

private:
    TX11Display& FDisplay;
    XShmSegmentInfo FInfo {};
    XImage* FImage = nullptr;
    bool FAttached = false;
};
