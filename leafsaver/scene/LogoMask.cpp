/*
 * Tests screen points against a mask centred on the screen, and searches the landed leaves from
 * the newest back for one whose centre passes that test.
 */
#include "leafsaver/scene/LogoMask.h"

#include "leafsaver/scene/LeafBook.h"
#include "platform/gdi/Bitmap.h"

bool InsideLogo(const TBitmap& mask, int32_t x, int32_t y, int32_t screenWidth, int32_t screenHeight)
{
    // With a screen 800 wide and a mask 200 wide, x = 400 gives column 400 − 400 + 100 = 100, the
    // middle of the mask.
    const int32_t column = x - screenWidth / 2 + mask.Width() / 2;
    const int32_t row = y - screenHeight / 2 + mask.Height() / 2;
    return mask.GetPixel(column, row) == clBlack;
}

int32_t FindLeafInLogo(const TLeafPosList& leaves, const TBitmap& mask, int32_t screenWidth, int32_t screenHeight)
{
    for (int32_t i = leaves.Count() - 1; i >= 0; --i) {
        const TLeafPos& p = leaves.Items(i);
        if (InsideLogo(mask, p.X + p.Width / 2, p.Y + p.Height / 2, screenWidth, screenHeight))
            return i;
    }
    return -1;
}
