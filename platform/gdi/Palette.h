// Palette helpers of the raster code: the default palettes of new 1-bit and 8-bit bitmaps and
// the nearest-entry search used wherever a colour has to become a palette index.
#pragma once

#include "platform/gdi/Types.h"

#include <cstdint>
#include <vector>

// Black and white.
std::vector<COLORREF> DefaultMonoPalette();
// 256 entries: a 6 × 6 × 6 colour cube (entry 0 black, entry 215 white), then 40 greys.
std::vector<COLORREF> DefaultPalette256();
// The index of the entry closest to color (squared RGB distance, lowest index on a tie);
// 0 for an empty palette.
uint8_t NearestPaletteIndex(const std::vector<COLORREF>& palette, COLORREF color);
