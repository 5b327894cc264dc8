#include "cornerhook/MotionPacer.h"

#include <algorithm>

void TMotionPacer::SetScreen(int width, int height)
{
    FWidth = width;
    FHeight = height;
}

std::chrono::milliseconds TMotionPacer::IntervalAt(TSpot p) const
{
    const int fromLeftOrRight = std::min(p.X, FWidth - 1 - p.X);
    const int fromTopOrBottom = std::min(p.Y, FHeight - 1 - p.Y);
    const bool nearCorner = fromLeftOrRight < NearDistance && fromTopOrBottom < NearDistance;
    return nearCorner ? NearInterval : FarInterval;
}

void TMotionPacer::Started(Clock::time_point now, TSpot position)
{
    FLast = position;
    FNextTick = now + IntervalAt(position);
}

bool TMotionPacer::Tick(Clock::time_point now, TSpot position)
{
    if (!FNextTick)
        return false;
    if (position == FLast) {
        FNextTick.reset();
        return false;
    }
    FLast = position;
    FNextTick = now + IntervalAt(position);
    return true;
}
