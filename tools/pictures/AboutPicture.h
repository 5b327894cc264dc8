// The picture of the about dialog: 224 × 242, 256 colours, autumn leaves scattered over a
// dark warm ground with the title "Tarnwick Autumn" and the brand's star. The dialog shows
// only 221 columns, so nothing that matters lies in the right-most three.
#pragma once

#include "tools/pictures/Image.h"

constexpr int AboutWidth = 224;
constexpr int AboutHeight = 242;

#include <vector>

// leaves: pictures of real leaves (alpha 0 where transparent) to scatter; without any, a
// simple maple leaf of our own is drawn in their place.
TRgbImage DrawAboutPictureRgb(const std::vector<TRgbImage>& leaves = {});
// The same, reduced to a palette of 256 colours without dithering.
TIndexedImage DrawAboutPicture(const std::vector<TRgbImage>& leaves = {});
