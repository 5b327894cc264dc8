// TBevel.
#include "platform/forms/Bevel.h"

#include "platform/gdi/ClassicLook.h"

// Draws a two-tone edge from the highlight and shadow colours, as a box, a frame or a single line
// along one side. Style decides which colour comes first and Shape where the pair goes; both are
// read afresh on each paint.
TBevel::TBevel(TComponent* owner)
    : TGraphicControl(owner)
{
    SetClassName("TBevel");
    FWidth = 50;
    FHeight = 50;
}

void TBevel::Paint()
{
    TCanvas& c = Canvas();
    // For bsRaised the two colours swap, so the shapes below need no test of the style.
    COLORREF dark = Style == TBevelStyle::bsLowered ? clBtnShadow : clBtnHighlight;
    COLORREF light = Style == TBevelStyle::bsLowered ? clBtnHighlight : clBtnShadow;
    TRect r = ClientRect();
    auto fill = [&](TRect part, COLORREF color) {
        c.BrushColor = color;
        c.FillRect(part);
    };
    switch (Shape) {
    case TBevelShape::bsBox:
        Frame3D(c, r, dark, light);
        break;
    case TBevelShape::bsFrame:
        // The second frame sits one pixel right and down, which makes a groove. In a 50 by 50
        // control they span 0 to 49 and 1 to 50.
        Frame3D(c, { r.Left, r.Top, r.Right - 1, r.Bottom - 1 }, dark, dark);
        Frame3D(c, { r.Left + 1, r.Top + 1, r.Right, r.Bottom }, light, light);
        break;
    case TBevelShape::bsTopLine:
        fill({ r.Left, r.Top, r.Right, r.Top + 1 }, dark);
        fill({ r.Left, r.Top + 1, r.Right, r.Top + 2 }, light);
        break;
    case TBevelShape::bsBottomLine:
        fill({ r.Left, r.Bottom - 2, r.Right, r.Bottom - 1 }, dark);
        fill({ r.Left, r.Bottom - 1, r.Right, r.Bottom }, light);
        break;
    case TBevelShape::bsLeftLine:
        fill({ r.Left, r.Top, r.Left + 1, r.Bottom }, dark);
        fill({ r.Left + 1, r.Top, r.Left + 2, r.Bottom }, light);
        break;
    case TBevelShape::bsRightLine:
        fill({ r.Right - 2, r.Top, r.Right - 1, r.Bottom }, dark);
        fill({ r.Right - 1, r.Top, r.Right, r.Bottom }, light);
        break;
    case TBevelShape::bsSpacer:
        break;
    }
}
