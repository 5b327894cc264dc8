// TMotionPacer: when the hook reports pointer motion, and when it watches the pointer itself.
//
// The hook does not take in every movement: the first movement after a still spell is
// reported at once, and from then on the hook compares the pointer's position at ticks
// instead of receiving the movements themselves. Each tick that finds the pointer moved gives
// one report; the first tick that finds it where it was ends the watch, and the next movement
// starts a new one. A report therefore follows the last movement by at most one tick, and the
// starter, which only needs to know that the pointer moved and where it rests, sees the rest
// position.
//
// Ticks come every 20 ms while the pointer is near a corner of the screen and every 100 ms
// elsewhere. Near a corner the starter's countdown may be running (its shortest delay is
// 50 ms), so a movement there must reach it well within that delay; away from the corners a
// later report only makes a countdown start a little later. "Near" is 128 pixels: more than
// any hand moves a pointer between the hook's look and the starter's.
#pragma once

#include <chrono>
#include <optional>

class TMotionPacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds NearInterval { 20 };
    static constexpr std::chrono::milliseconds FarInterval { 100 };
    static constexpr int NearDistance = 128;

    struct TSpot {
        int X = 0;
        int Y = 0;
        bool operator==(const TSpot&) const = default;
    };

    void SetScreen(int width, int height);

    // A movement while no watch runs, with the position after it: the watch starts (the
    // movement itself is reported at once).
    void Started(Clock::time_point now, TSpot position);
    // The tick is due, with the position now. True: report it, the watch goes on; false: the
    // pointer rests, the watch ends.
    bool Tick(Clock::time_point now, TSpot position);
    bool Watching() const { return FNextTick.has_value(); }
    // When the next tick is due; empty while no watch runs.
    std::optional<Clock::time_point> NextTick() const { return FNextTick; }
    std::chrono::milliseconds IntervalAt(TSpot position) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    TSpot FLast;
    std::optional<Clock::time_point> FNextTick;
};
