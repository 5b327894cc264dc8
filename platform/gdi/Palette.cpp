/*
 * Builds the fixed colour tables and maps colours to indexes by a linear scan.
 */
#include "platform/gdi/Palette.h"

std::vector<COLORREF> DefaultMonoPalette()
{
    return { clBlack, clWhite };
}

std::vector<COLORREF> DefaultPalette256()
{
    std::vector<COLORREF> palette;
    palette.reserve(256);
    // Steps of 51 reach 255 at 5; a cube colour sits at r * 36 + g * 6 + b.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(RGB(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
    // The greys run from 6 to 248, leaving out black and white, which the cube has.
    for (int i = 1; i <= 40; ++i) {
        const auto level = uint8_t(i * 255 / 41);
        palette.push_back(RGB(level, level, level));
    }
    return palette;
}

uint8_t NearestPaletteIndex(const std::vector<COLORREF>& palette, COLORREF color)
{
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    // Stops at 256 entries so that the index fits the returned byte.
    for (size_t i = 0; i < palette.size() && i < 256; ++i) {
        const int dr = int(GetRValue(palette[i])) - int(GetRValue(color));
        const int dg = int(GetGValue(palette[i])) - int(GetGValue(color));
        const int db = int(GetBValue(palette[i])) - int(GetBValue(color));
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
            if (distance == 0)
                break;
        }
    }
    return uint8_t(best);
}
