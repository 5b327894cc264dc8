/*
 * Computes each tumbling pose from a table row and one phase angle, a sixteenth of a turn per
 * step.
 */
#include "tools/leaves/LeafCycle.h"

#include <cmath>
#include <numbers>

namespace LeafArt {

namespace {
    constexpr double Pi = std::numbers::pi;
}

const TLeafGroupArt& LeafGroupArt(int group)
{
    static const TLeafGroupArt groups[LeafGroupCount] = {
        { TLeafKind::Oak, 1101, -62, 0.71, 40, 18, { 0.22, 0.10, 0.06, 0.15 } },
        { TLeafKind::Birch, 2203, 8, 0.2, 38, 14, { 0.25, 0.08, 0.05, 0.12 } },
        { TLeafKind::Chestnut, 3307, 6, 0.71, 38, 16, { 0.18, 0.12, 0.04, 0.22 } },
        { TLeafKind::Beech, 4409, 24, 0.71, 42, 18, { 0.24, 0.10, 0.06, 0.15 } },
        { TLeafKind::Maple, 5501, 0, 0.8, 40, 20, { 0.20, 0.10, 0.05, 0.18 } },
    };
    // Groups count from 1, so valid values are 1 to 5.
    return groups[group - 1];
}

TPose LeafStepPose(int group, int step)
{
    const TLeafGroupArt& g = LeafGroupArt(group);
    double phi = 2 * Pi * step / 16.0;
    TPose p;
    p.Rest = g.RestDeg * Pi / 180;
    // An Ease below 1 keeps the roll increasing: with 0.71, step 4 reaches about 49 degrees
    // instead of 90, and step 8 still reaches 180.
    p.Roll = phi - g.Ease * std::sin(phi);
    p.Pitch = g.PitchDeg * Pi / 180 * (1 - std::cos(phi)) / 2;
    p.Spin = g.SpinDeg * Pi / 180 * std::sin(phi);
    p.CurlAmount = 0.55 + 0.9 * (1 - std::cos(phi)) / 2;
    return p;
}

} // namespace LeafArt
