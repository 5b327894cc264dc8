// The five kinds of autumn leaf we draw: outlines, veins, petiole and colouring style of each,
// in leaf units (base of the blade at the origin, y pointing from the base toward the tip).
#pragma once

#include "tools/leaves/ArtMath.h"

#include <cstdint>
#include <vector>

namespace LeafArt {

enum class TLeafKind { Oak, Birch, Chestnut, Beech, Maple };

struct TVein {
    std::vector<TVec2> Points;
    int Level = 1; // 1 primary (midrib, main veins), 2 secondary
    double Taper = 0; // width lost toward the end, as a fraction
};

struct TLeafStyle {
    std::vector<TRgb> Ramp; // green/yellow (young) ... red/brown (old)
    TRgb Rim; // the browned rim
    TRgb Stalk; // petiole colour
    double AgeBias = 0.5; // where on the ramp the leaf mostly sits
    double AgeSpread = 0.35;
    double TipAgeing = 0.25; // extra age toward the tips
    double RimWidth = 0.02; // leaf units
    int SpotCount = 0;
    double BlotchScale = 3.0;
};

struct TLeafShape {
    TLeafKind Kind = TLeafKind::Maple;
    std::vector<std::vector<TVec2>> Blades; // closed outlines, filled as one union
    std::vector<TVein> Veins;
    std::vector<TVec2> Petiole; // from the base outward
    std::vector<TVec2> Tips; // lobe or leaflet tips, where ageing is strongest
    TLeafStyle Style;
    uint32_t Seed = 1;
};

TLeafShape MakeLeafShape(TLeafKind kind, uint32_t seed);

} // namespace LeafArt
