// Icons: a 32 × 32 colour picture with an AND mask, read from the Windows icon file format
// (.ico, any number of images; the 32 × 32 image with the most colours is the icon's picture,
// or, without one, the image nearest that size), and drawn with DrawIcon: the AND mask first
// (1 keeps the destination), then the picture XORed in. The file's other sizes are kept as
// well (the best image of each size), for places that draw the icon smaller or larger.
// Images are BMP-in-ICO of 1, 4, 8, 24 or 32 bits (PNG images are not read). A 32-bit image
// whose fourth bytes are not all 0 carries alpha: there alpha below 128 is transparent and
// replaces the AND mask, since our drawing does not blend.
#pragma once

#include "platform/gdi/Bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

class TCanvas;

// One image of an icon: 32-bit picture and 1-bit mask (1 = transparent) of the same size.
struct TIconImage {
    TBitmap Image;
    TBitmap Mask;
};

class TIcon {
public:
    TIcon() = default;
    // The mask is made the image's size (new pixels transparent); the image becomes 32 bits.
    TIcon(TBitmap image, TBitmap mask);

    int Width() const { return FImage.Width(); }
    int Height() const { return FImage.Height(); }
    bool Empty() const { return FImage.Empty(); }
    const TBitmap& Image() const { return FImage; } // 32 bits
    const TBitmap& Mask() const { return FMask; } // 1 bit, 1 = transparent

    // Every size the icon has, smallest first, one image per size (the picture's own size
    // holds the picture); an empty icon has none.
    const std::vector<TIconImage>& Sizes() const { return FSizes; }
    // The image to show in a square of `side` pixels: the largest that fits, else the smallest
    // (which then has to be scaled down); null for an empty icon.
    const TIconImage* ImageFor(int side) const;
    // Adds an image of another size (made 32 and 1 bits like the picture); a size the icon
    // already has keeps its image.
    void AddSize(TIconImage image);

    // Raises EInvalidGraphic for anything that is not an icon file.
    static TIcon FromIcoBytes(std::span<const uint8_t> bytes);

private:
    TBitmap FImage;
    TBitmap FMask;
    std::vector<TIconImage> FSizes;
};

// Draws through the canvas's origin and clip, reporting one change; false without a target.
bool DrawIcon(TCanvas* canvas, int x, int y, const TIcon& icon);
