// The plain reference path of the raster operations: StretchBlt done one destination pixel at a
// time, each pixel tested against the clip and the source on its own, with the colour rules
// written out directly. It is slow and obviously right; the tests compare every fast path of
// BitBlt and StretchBlt with it bit for bit.
#pragma once

#include "platform/gdi/Canvas.h"

bool ReferenceStretchBlt(
    TCanvas* dest, int x, int y, int w, int h, TCanvas* source, int sx, int sy, int sw, int sh, DWORD rop);
