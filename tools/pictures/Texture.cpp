/*
 * Builds the tile by filling it with index 0 and then setting one pixel for each entry of
 * TextureSpecks.
 */
#include "tools/pictures/Texture.h"

#include "tools/pictures/Logos.h"

namespace {
constexpr uint32_t SpeckGrey = 0x808080;
constexpr uint32_t SpeckGreyGreen = 0x555F55; // RGB(85,95,85) as 0x00BBGGRR
} // namespace

const std::array<TSpeck, 5> TextureSpecks { {
    { 13, 21, SpeckGrey },
    { 67, 8, SpeckGreyGreen },
    { 41, 58, SpeckGrey },
    { 86, 77, SpeckGrey },
    { 24, 91, SpeckGreyGreen },
} };

TIndexedImage DrawTexture()
{
    TIndexedImage t(100, 100, 0);
    t.Palette = { SurroundGreen, SpeckGrey, SpeckGreyGreen };
    // Any colour but SpeckGrey gets index 2, so a third speck colour needs its own palette entry.
    for (const TSpeck& s : TextureSpecks)
        t.At(s.X, s.Y) = s.Color == SpeckGrey ? 1 : 2;
    return t;
}
