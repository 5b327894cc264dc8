// Icons: a 32 × 32 colour picture with an AND mask, read from the Windows icon file format
// (.ico, any number of images; the 32 × 32 image with the most colours is chosen), and drawn
// with DrawIcon: the AND mask first (1 keeps the destination), then the picture XORed in.
#pragma once

#include "platform/gdi/Bitmap.h"

#include <cstdint>
#include <span>

class TCanvas;

class TIcon {
public:
    TIcon() = default;
    TIcon(TBitmap image, TBitmap mask);

    int Width() const { return FImage.Width(); }
    int Height() const { return FImage.Height(); }
    bool Empty() const { return FImage.Empty(); }
    const TBitmap& Image() const { return FImage; } // 32 bits
    const TBitmap& Mask() const { return FMask; } // 1 bit, 1 = transparent

    // Raises EInvalidGraphic for anything that is not an icon file.
    static TIcon FromIcoBytes(std::span<const uint8_t> bytes);

private:
    TBitmap FImage;
    TBitmap FMask;
};

bool DrawIcon(TCanvas* canvas, int x, int y, const TIcon& icon);
