/*
 * Adds up a sequence's step offsets, forward or backward, to find where a leaf's flight ends or
 * begins. Both walks first sum a whole pass, which tells whether repeating the steps drifts away
 * or circles for ever. The margin test ends a drifting walk, and the end of a pass stops a
 * circling one.
 */
#include "leafsaver/scene/LeafPath.h"

#include "sprite/Sprsqnce.h"

std::vector<TStepMove> StepMoves(const TSequence& sequence)
{
    std::vector<TStepMove> moves;
    moves.reserve(size_t(sequence.Count()));
    for (int32_t i = 0; i < sequence.Count(); ++i) {
        const TFrameRef& step = sequence.FrameRefs(i);
        moves.push_back({ step.DX(), step.DY() });
    }
    return moves;
}

bool InsideMargin(int32_t x, int32_t y, int32_t screenWidth, int32_t screenHeight)
{
    // Both bounds are exclusive: on a screen 800 wide, x = 899 is inside and x = 900 is outside.
    return -SceneMargin < x && x < screenWidth + SceneMargin && -SceneMargin < y && y < screenHeight + SceneMargin;
}

namespace {

TStepMove PassSum(std::span<const TStepMove> steps)
{
    TStepMove sum;
    for (const TStepMove& m : steps) {
        sum.DX += m.DX;
        sum.DY += m.DY;
    }
    return sum;
}

} // namespace

TPathStart WalkBackward(std::span<const TStepMove> steps, TPoint target, int32_t screenWidth, int32_t screenHeight)
{
    const int32_t count = int32_t(steps.size());
    if (count == 0)
        return { 0, target };
    const TStepMove sum = PassSum(steps);
    const bool standsStill = sum.DX == 0 && sum.DY == 0;
    int32_t s = 0;
    TPoint q = target;
    while (InsideMargin(q.X, q.Y, screenWidth, screenHeight)) {
        if (--s < 0)
            s = count - 1;
        q.X -= steps[size_t(s)].DX;
        q.Y -= steps[size_t(s)].DY;
        // Reaching step 0 completes a pass. Without drift q is back on target here, and further
        // passes would never end.
        if (s == 0 && standsStill)
            break;
    }
    return { s, q };
}

TPoint WalkForward(
    std::span<const TStepMove> steps, TPoint start, int32_t startStep, int32_t screenWidth, int32_t screenHeight)
{
    const int32_t count = int32_t(steps.size());
    if (count == 0 || startStep < 0 || startStep >= count)
        return start;
    const TStepMove sum = PassSum(steps);
    const bool standsStill = sum.DX == 0 && sum.DY == 0;
    int32_t k = startStep;
    TPoint target = start;
    // With a height of 600 and a step of (0, 5), a start at y = 695 ends at 700, the first value
    // no longer inside.
    do {
        target.X += steps[size_t(k)].DX;
        target.Y += steps[size_t(k)].DY;
        if (++k == count)
            k = 0;
        if (k == startStep && standsStill)
            break;
    } while (InsideMargin(target.X, target.Y, screenWidth, screenHeight));
    return target;
}
