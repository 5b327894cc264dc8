// Palettes for our pictures: median cut over the colours a picture uses, refined by a few
// rounds of k-means, with some colours fixed in advance (the key colour, the surround, white).
// Mapping never dithers: every pixel takes its nearest palette entry, and a pixel whose colour
// is a fixed entry takes exactly that entry.
#pragma once

#include "tools/pictures/Image.h"

#include <cstdint>
#include <vector>

struct TPaletteRequest {
    int MaxColors = 256; // total size of the palette, fixed entries included
    std::vector<uint32_t> Fixed; // 0x00BBGGRR, placed first in this order
    std::vector<uint32_t> Forbidden; // colours no computed entry may take (nudged away)
};

// Builds a palette for the colours (0x00BBGGRR, one per pixel; repetitions weigh more).
std::vector<uint32_t> BuildPalette(const std::vector<uint32_t>& colors, const TPaletteRequest& request);

// Maps an opaque picture (alpha ignored) onto the palette, nearest entry by squared RGB distance.
TIndexedImage MapToPalette(const TRgbImage& image, const std::vector<uint32_t>& palette);

// Index of the entry nearest to the colour (0x00BBGGRR); an exact match wins, lowest index first.
int NearestEntry(const std::vector<uint32_t>& palette, uint32_t color);
