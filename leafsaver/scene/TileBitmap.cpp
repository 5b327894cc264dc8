/*
 * Covers a bitmap with copies of another, placed at multiples of the source's size.
 */
#include "leafsaver/scene/TileBitmap.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"

void TileBitmap(TBitmap& dest, TBitmap& source)
{
    const int w = source.Width();
    const int h = source.Height();
    // With a size of 0 the loops below would never advance.
    if (w <= 0 || h <= 0)
        return;
    for (int x = 0; x < dest.Width(); x += w)
        for (int y = 0; y < dest.Height(); y += h)
            BitBlt(&dest.Canvas(), x, y, w, h, &source.Canvas(), 0, 0, SRCCOPY);
}
