/*
 * Both builders join neighbouring control points with cubic Hermite segments and sample them
 * evenly, leaving each segment's end to the segment that follows. They differ in how the ends of
 * the list are handled.
 */
#include "tools/leaves/Outline.h"

namespace LeafArt {

namespace {

    TVec2 Hermite(TVec2 p0, TVec2 t0, TVec2 p1, TVec2 t1, double s)
    {
        double s2 = s * s, s3 = s2 * s;
        double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
        return p0 * h00 + t0 * h10 + p1 * h01 + t1 * h11;
    }

} // namespace

std::vector<TVec2> BuildOutline(const std::vector<TControlPoint>& points, int steps)
{
    std::vector<TVec2> out;
    size_t n = points.size();
    if (n < 3)
        return out;
    std::vector<TVec2> tangents(n);
    for (size_t i = 0; i < n; ++i) {
        // A skipped point keeps its default tangent, so the curve slows to a stop there and can
        // leave in a new direction.
        if (points[i].Sharp)
            continue;
        TVec2 prev = points[(i + n - 1) % n].P, next = points[(i + 1) % n].P;
        tangents[i] = (next - prev) * 0.5;
    }
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        // With 10 steps, s runs from 0 to 0.9, so 3 points give 30 samples and no repeated corner.
        for (int k = 0; k < steps; ++k)
            out.push_back(Hermite(points[i].P, tangents[i], points[j].P, tangents[j], double(k) / steps));
    }
    return out;
}

std::vector<TVec2> BuildCurve(const std::vector<TVec2>& points, int steps)
{
    std::vector<TVec2> out;
    size_t n = points.size();
    if (n < 2)
        return points;
    for (size_t i = 0; i + 1 < n; ++i) {
        TVec2 t0 = (points[i + 1] - points[i == 0 ? 0 : i - 1]) * 0.5;
        TVec2 t1 = (points[i + 2 < n ? i + 2 : n - 1] - points[i]) * 0.5;
        for (int k = 0; k < steps; ++k)
            out.push_back(Hermite(points[i], t0, points[i + 1], t1, double(k) / steps));
    }
    // No segment starts at the last point, so it is added here.
    out.push_back(points.back());
    return out;
}

} // namespace LeafArt
