// The logo masks of the reveal: which landed leaves lie inside the current logo.
//
// A mask is centred on the screen; a screen point (x, y) is tested at mask pixel
// (x − ScreenWidth div 2 + MaskWidth div 2, y − ScreenHeight div 2 + MaskHeight div 2) and is
// inside when that pixel is black. Points that fall outside the mask bitmap are outside.
#pragma once

#include <cstdint>

class TBitmap;
class TLeafPosList;

bool InsideLogo(const TBitmap& mask, int32_t x, int32_t y, int32_t screenWidth, int32_t screenHeight);

// The newest landed leaf whose centre (X + Width div 2, Y + Height div 2) lies inside the mask:
// its index in leaves, or −1 when there is none.
int32_t FindLeafInLogo(const TLeafPosList& leaves, const TBitmap& mask, int32_t screenWidth, int32_t screenHeight);
