// Chamfer distance transform on a texel grid: for every texel the distance (in texels) to the
// nearest texel where `seed` is set.
#pragma once

#include <cstdint>
#include <vector>

namespace LeafArt {

std::vector<float> ChamferDistance(const std::vector<uint8_t>& seed, int width, int height);

} // namespace LeafArt
