// What the X11 tests look at on a private server: waiting for a condition, the pixels of a
// window or the screen, and a picture of them saved for a person to look at.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The Xlib types, declared as Xlib declares them (see X11TestInput.h).
typedef struct _XDisplay Display;
typedef unsigned long Drawable;

// Asks the condition every 20 ms until it holds (true) or the time is up (false).
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
// The drawable's pixels from (0, 0), row by row, as 0xRRGGBB; empty when it cannot be read.
std::vector<uint32_t> GrabPixels(Display* display, Drawable drawable, int width, int height);
// How many of the drawable's pixels differ from before (a GrabPixels of the same size), read
// again every 20 ms until more than atLeast differ or the time is up: a picture that moves
// on a timer may stand still for a moment on a loaded machine.
size_t PixelsChangedFrom(Display* display, Drawable drawable, const std::vector<uint32_t>& before, int width,
    int height, size_t atLeast, std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Writes pixels from GrabPixels as a binary PPM picture.
void SavePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
