// The starter's icon: a classic grey monitor whose teal desktop has the mouse pointer resting
// in its top-left corner (the hot corner). Drawn pixel by pixel in the sixteen standard
// colours, separately at 32 × 32 and 16 × 16 so that the small one stays crisp; every pixel
// is opaque (alpha 255) or fully transparent (alpha 0).
#pragma once

#include "tools/pictures/Image.h"

// size is 32 or 16; anything else raises std::invalid_argument.
TRgbImage DrawMonitorIcon(int size);
