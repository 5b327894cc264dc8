/*
 * Compares each press with the remembered one, and remembers it instead when the two do not pair.
 */
#include "platform/ui/x11/X11DoubleClick.h"

#include <cstdlib>

bool TX11DoubleClick::Press(unsigned long window, unsigned button, int x, int y, uint64_t timeMs)
{
    // Limits are inclusive; a timeMs before FTime wraps to a huge difference and does not pair.
    bool isDouble = FArmed && window == FWindow && button == FButton && timeMs - FTime <= DefaultTimeMs
        && std::abs(x - FX) <= DefaultHalfWidth && std::abs(y - FY) <= DefaultHalfWidth;
    if (isDouble) {
        FArmed = false;
        return true;
    }
    FArmed = true;
    FWindow = window;
    FButton = button;
    FX = x;
    FY = y;
    FTime = timeMs;
    return false;
}
