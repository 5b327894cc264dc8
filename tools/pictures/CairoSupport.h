// Small helpers around cairo for our drawing code: owned surfaces and contexts, conversion of
// a finished surface into a TRgbImage, and PNG output for previews.
#pragma once

#include "tools/pictures/Image.h"

#include <cairo.h>
#include <memory>
#include <string>

struct TCairoSurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct TCairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using TCairoSurface = std::unique_ptr<cairo_surface_t, TCairoSurfaceDeleter>;
using TCairo = std::unique_ptr<cairo_t, TCairoDeleter>;

// An ARGB32 surface cleared to transparent, and a context on it.
TCairoSurface NewSurface(int width, int height);
TCairo NewContext(const TCairoSurface& surface);

// The surface's pixels, alpha un-premultiplied, as 0xAARRGGBB.
TRgbImage SurfaceToImage(const TCairoSurface& surface);
// A surface holding the image (premultiplied).
TCairoSurface ImageToSurface(const TRgbImage& image);

// Palette resolved, every pixel opaque.
TRgbImage IndexedToRgb(const TIndexedImage& image);

// Writes a PNG file; throws std::runtime_error when cairo cannot.
void WritePng(const TRgbImage& image, const std::string& path);

// Frees cairo's and fontconfig's process-wide caches; call once at the end of a program
// that drew text, so that leak checkers see only real leaks.
void ReleaseDrawingCaches();

// Sets the source colour from 0x00RRGGBB.
void SetSourceHex(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
