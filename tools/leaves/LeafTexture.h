// Paints the flat faces of one leaf: its silhouette (coverage of blade and petiole), the upper
// face and the underside in linear 0..1 RGB. Vein and petiole widths are chosen from the size
// the leaf will have on screen, so that thin parts stay visible.
#pragma once

#include "tools/leaves/ArtMath.h"
#include "tools/leaves/LeafShapes.h"

#include <cstdint>
#include <vector>

namespace LeafArt {

struct TLeafTexture {
    int Width = 0, Height = 0;
    double TexelsPerUnit = 0;
    TVec2 Origin; // leaf coordinates of the top-left texel corner; y decreases downward
    TVec2 Centre; // leaf coordinates the leaf turns about
    std::vector<uint8_t> Alpha;
    std::vector<TRgb> Top, Under;

    TVec2 LeafPoint(double tx, double ty) const
    {
        return { Origin.X + tx / TexelsPerUnit, Origin.Y - ty / TexelsPerUnit };
    }
};

// `pixelsPerUnit` is the on-screen size of one leaf unit; `texelsPerUnit` the painting detail;
// the petiole is at least `stalkPixels` wide on screen.
TLeafTexture PaintLeafTexture(
    const TLeafShape& shape, double texelsPerUnit, double pixelsPerUnit, double stalkPixels = 2.3);

} // namespace LeafArt
