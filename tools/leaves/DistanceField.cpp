/*
 * Spreads distances from the seed texels in two sweeps over one array, each adding 1 for a
 * straight step and about 1.414 for a diagonal one. The result approximates the true distance: an
 * offset of (2, 1) gives 2.414, not 2.236.
 */
#include "tools/leaves/DistanceField.h"

#include <algorithm>

namespace LeafArt {

std::vector<float> ChamferDistance(const std::vector<uint8_t>& seed, int width, int height)
{
    // The far value marks texels not reached yet, and without any seed it remains everywhere.
    const float far = 1e9f, a = 1.0f, b = 1.41421356f;
    std::vector<float> d(size_t(width) * height, far);
    for (size_t i = 0; i < d.size(); ++i)
        if (seed[i])
            d[i] = 0;
    auto at = [&](int x, int y) -> float& { return d[size_t(y) * width + x]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = at(x, y);
            if (x > 0)
                v = std::min(v, at(x - 1, y) + a);
            if (y > 0) {
                v = std::min(v, at(x, y - 1) + a);
                if (x > 0)
                    v = std::min(v, at(x - 1, y - 1) + b);
                if (x + 1 < width)
                    v = std::min(v, at(x + 1, y - 1) + b);
            }
            at(x, y) = v;
        }
    // The reverse sweep covers the four neighbours the first one could not use, carrying distances
    // up and left.
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x) {
            float v = at(x, y);
            if (x + 1 < width)
                v = std::min(v, at(x + 1, y) + a);
            if (y + 1 < height) {
                v = std::min(v, at(x, y + 1) + a);
                if (x + 1 < width)
                    v = std::min(v, at(x + 1, y + 1) + b);
                if (x > 0)
                    v = std::min(v, at(x - 1, y + 1) + b);
            }
            at(x, y) = v;
        }
    return d;
}

} // namespace LeafArt
