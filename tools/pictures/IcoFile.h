// Writes the Windows icon file format (.ico) for our 32 × 32 icons: each icon gets a
// 16-colour image (the standard 16-colour palette) and a 256-colour image (its own palette),
// each a DIB of doubled height (colour rows, then the AND mask, both bottom-up).
// Pixels with alpha below 128 are transparent: AND bit 1 and colour index 0.
#pragma once

#include "tools/pictures/Image.h"

#include <cstdint>
#include <vector>

// The standard 16-colour palette, 0x00BBGGRR.
extern const std::vector<uint32_t> StandardPalette16;

std::vector<uint8_t> WriteIcoFile(const TRgbImage& icon);

// The same file from versions reduced elsewhere: a 16-colour and a 256-colour image of one
// icon and its transparency (one byte per pixel, 1 = transparent).
std::vector<uint8_t> WriteIcoFile(
    const TIndexedImage& image16, const TIndexedImage& image256, const std::vector<uint8_t>& transparent);

// A file of 16-colour images only (the standard palette), one per picture, in the order given:
// a 32 × 32 and a 16 × 16 drawing of the same icon, say. Pictures are square.
std::vector<uint8_t> WriteIcoFile16(const std::vector<TRgbImage>& sizes);

// The two reduced versions, for inspection: index images with their palettes.
TIndexedImage ReduceIcon16(const TRgbImage& icon);
TIndexedImage ReduceIcon256(const TRgbImage& icon);
