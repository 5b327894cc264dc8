// Texture tiling: fills a bitmap with copies of another, the first at its top-left corner,
// column by column; copies reaching beyond the destination are clipped.
#pragma once

class TBitmap;

void TileBitmap(TBitmap& dest, TBitmap& source);
