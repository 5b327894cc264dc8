// The paths of the scene's leaves. A leaf's path is never steered: it is its sequence played
// from some step, each step moving it by that step's offsets. The scene works out in advance
// where a path must start to end on a target (the backward walk) and where a path from a given
// start first leaves the margin around the screen (the forward walk).
//
// Timing the walks rely on: a sprite placed at P that plays from step s moves at once by the
// offsets of step s; at every later step event it moves by the offsets of the step it leaves,
// wrapping from the last step to step 0. So after leaving step k it stands at P plus the
// offsets of steps s through k.
#pragma once

#include "platform/gdi/Types.h"

#include <cstdint>
#include <span>
#include <vector>

class TSequence;

struct TStepMove {
    int32_t DX = 0;
    int32_t DY = 0;
};

// The offsets of a sequence's steps, in step order.
std::vector<TStepMove> StepMoves(const TSequence& sequence);

constexpr int32_t SceneMargin = 100;

// True while −100 < x < ScreenWidth + 100 and −100 < y < ScreenHeight + 100.
bool InsideMargin(int32_t x, int32_t y, int32_t screenWidth, int32_t screenHeight);

struct TPathStart {
    int32_t Step = 0;
    TPoint Start;
};

// Where a leaf must start so that it stands on target when it leaves the last step: walks back
// from target, step by step (last step first), to the first point outside the margin. A target
// outside the margin takes no step (step 0, start = target). Guard: a sequence without steps,
// or one whose steps add up to no move over a whole pass and never leave the margin, stops
// after one pass, at step 0 and the target itself, so the leaf flies one loop and lands.
TPathStart WalkBackward(std::span<const TStepMove> steps, TPoint target, int32_t screenWidth, int32_t screenHeight);

// The first point after start on the path played from startStep that lies outside the margin.
// At least one step is always taken, so a start that already lies outside the margin ends the
// flight after the first step instead of never. Guard: a sequence without steps gives start;
// one whose whole pass adds up to no move and never leaves the margin stops after one pass,
// back at start.
TPoint WalkForward(
    std::span<const TStepMove> steps, TPoint start, int32_t startStep, int32_t screenWidth, int32_t screenHeight);
