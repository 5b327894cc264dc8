// Internals of the raster code shared by the canvas, the blits and the icons: filling a device
// rectangle with a raw pixel value. Not for use outside platform/gdi.
#pragma once

#include "platform/gdi/Bitmap.h"

#include <cstdint>

// Stores raw (a pixel, an index or a bit, as the bitmap's format holds it) into every pixel of
// rect, which must lie inside the bitmap.
void FillRaw(TBitmap& bitmap, const TRect& rect, uint32_t raw);
// XORs mask into every pixel of rect (inside the bitmap).
void InvertRaw(TBitmap& bitmap, const TRect& rect, uint32_t mask);
