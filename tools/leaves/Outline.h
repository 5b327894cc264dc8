// Smooth closed outlines through tagged control points: a curve through every point, rounded
// at smooth points and sharp (zero tangent) at teeth and tips.
#pragma once

#include "tools/leaves/ArtMath.h"

#include <vector>

namespace LeafArt {

struct TControlPoint {
    TVec2 P;
    bool Sharp = false;
};

// A closed polygon sampled from a Catmull-Rom curve through the points, `Steps` samples per
// segment. Tangents are zero at sharp points.
std::vector<TVec2> BuildOutline(const std::vector<TControlPoint>& points, int steps = 10);

// An open polyline sampled from a Catmull-Rom curve through the points (ends clamped).
std::vector<TVec2> BuildCurve(const std::vector<TVec2>& points, int steps = 8);

} // namespace LeafArt
