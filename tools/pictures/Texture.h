// The 100 × 100 texture laid under uncovered areas: uniform green RGB(0,127,0) with five
// single-pixel specks, three RGB(128,128,128) and two RGB(85,95,85), spread over the tile so
// that no two touch, also across the tile's wrap-around.
#pragma once

#include "tools/pictures/Image.h"

#include <array>

struct TSpeck {
    int X, Y;
    uint32_t Color; // 0x00BBGGRR
};
extern const std::array<TSpeck, 5> TextureSpecks;

// Palette index 0 green, 1 grey, 2 grey-green; 8 bits per pixel.
TIndexedImage DrawTexture();
