// Hard-edged sprite pixels from subsample coverage: a pixel is leaf when at least half of its
// subsamples are covered, coloured by the covered subsamples only (never mixed with the key).
// Lone pixels go, one-pixel holes are filled, and rim pixels next to the key are darkened
// toward a deep brown so the edge reads on light and dark desktops alike.
#pragma once

#include "tools/leaves/Tumble.h"

#include <vector>

namespace LeafArt {

struct TFramePixels {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Leaf; // 1 = leaf pixel
    std::vector<TRgb> Colour; // valid where Leaf is 1
};

TFramePixels HardenEdges(const TCoverage& coverage);

} // namespace LeafArt
