// The three logo masks: 600 × 400, one bit per pixel, palette index 0 white and 1 black,
// black marking the inside. Each mask's black area has exactly the extents of its TLogoSpec
// and encloses its logo, both centred on the screen, with a margin all round.
#pragma once

#include "tools/pictures/Image.h"

// index 0 star, 1 label, 2 band. Throws std::runtime_error if the drawn black area does not
// have the stated extents (the drawing is fitted to them, so this means a broken shape).
TIndexedImage DrawLogoMask(int index);

// Inclusive extents of the pixels with index 1, or all -1 when there are none.
struct TFoundExtent {
    int Left = -1, Top = -1, Right = -1, Bottom = -1;
};
TFoundExtent IndexExtent(const TIndexedImage& image, uint8_t index);
