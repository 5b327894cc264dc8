// The tumbling cycle of each leaf group: which kind of leaf it is, how it lies at rest and how
// it turns over sixteen steps (face, edge, underside, edge, back to the face), so that playing
// the views in step order reads as one leaf tumbling through the air.
#pragma once

#include "tools/leaves/LeafShapes.h"
#include "tools/leaves/Tumble.h"

namespace LeafArt {

struct TLeafGroupArt {
    TLeafKind Kind;
    uint32_t Seed;
    double RestDeg; // in-plane angle when lying still
    double Ease; // 0 turns evenly; toward 1 lingers near the face
    double PitchDeg; // tilt reached at the underside
    double SpinDeg; // sway in the picture plane
    TCurl Curl;
};

constexpr int LeafGroupCount = 5;

const TLeafGroupArt& LeafGroupArt(int group);

// Pose of step 0..15; step 0 is the resting view (flat, face up).
TPose LeafStepPose(int group, int step);

} // namespace LeafArt
