// The leafsaver's own icon: a monitor whose green screen shows an autumn leaf.
// 32 × 32 with hard edges: every pixel is opaque (alpha 255) or fully transparent (alpha 0).
#pragma once

#include "tools/pictures/Image.h"

TRgbImage DrawProgramIcon();
