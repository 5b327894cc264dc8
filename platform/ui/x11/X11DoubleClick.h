// Turns a button press into a double click when it follows a press of the same button, on
// the same window, within the double-click time and a small square around the first press,
// the way the window system reports WM_LBUTTONDBLCLK. A third press starts over.
#pragma once

#include <cstdint>

class TX11DoubleClick {
public:
    static constexpr uint32_t DefaultTimeMs = 500;
    static constexpr int DefaultHalfWidth = 2; // the 4 × 4 square of the system metrics

    // True when this press completes a double click.
    bool Press(unsigned long window, unsigned button, int x, int y, uint64_t timeMs);

private:
    bool FArmed = false;
    unsigned long FWindow = 0;
    unsigned FButton = 0;
    int FX = 0;
    int FY = 0;
    uint64_t FTime = 0;
};
