// The three "Tarnwick" logos, each on the green surround RGB(0,127,0) of the scene's texture:
// 0 a faceted gold star with a monogram medallion ("ster", 357 × 350), 1 an upright label
// ("etiket", 269 × 335), 2 a wide band with flared ends ("bar", 496 × 186).
// Every pixel is opaque; no pixel is pure black (black is the logos list's transparent colour).
#pragma once

#include "tools/pictures/Image.h"

#include <cstdint>

constexpr uint32_t SurroundGreen = 0x007F00; // RGB(0,127,0) as 0x00BBGGRR and as 0x00RRGGBB

TRgbImage DrawLogo(int index);

// The three logos side by side (Top 0, each Left the sum of the widths before), 1122 × 350,
// strip pixels outside every frame white, as one 256-colour picture: green and white are
// palette entries of their own, the other entries are chosen for the logos' colours.
struct TLogoStrip {
    TIndexedImage Strip;
    int Left[3];
};
TLogoStrip BuildLogoStrip();
