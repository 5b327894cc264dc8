// One palette for many pictures: median cut over the colours in use, refined by a few rounds of
// k-means, then every colour mapped to its nearest entry. No dithering: it crawls on sprites.
#pragma once

#include "tools/leaves/ArtMath.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace LeafArt {

// 0..1 RGB to 0x00RRGGBB.
inline uint32_t PackRgb(TRgb c)
{
    auto ch = [](double v) { return uint32_t(std::clamp(int(v * 255 + 0.5), 0, 255)); };
    return ch(c.R) << 16 | ch(c.G) << 8 | ch(c.B);
}

// 0x00RRGGBB to the system's 0x00BBGGRR.
inline uint32_t RgbToColorRef(uint32_t rgb)
{
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// `colours` are 0x00RRGGBB values, one per pixel. Returns at most `count` entries (0x00RRGGBB).
std::vector<uint32_t> MedianCutPalette(const std::vector<uint32_t>& colours, int count, int kmeansRounds = 4);

// Index of the entry nearest to `colour` among `palette` (0x00RRGGBB).
int NearestEntry(const std::vector<uint32_t>& palette, uint32_t colour);

} // namespace LeafArt
