// TLabel.
#include "platform/forms/Label.h"

#include "platform/gdi/ClassicLook.h"
#include "platform/gdi/Bitmap.h"

TLabel::TLabel(TComponent* owner)
    : TGraphicControl(owner)
{
    SetClassName("TLabel");
    FWidth = 65;
    FHeight = 17;
}

void TLabel::SetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    AdjustBounds();
}

void TLabel::TextChanged()
{
    AdjustBounds();
    Invalidate();
}

void TLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    // Measuring on a scratch bitmap's canvas leaves the label's own canvas out of it.
    TBitmap scratch(1, 1);
    TCanvas& c = scratch.Canvas();
    c.Font = Font;
    int w = AcceleratorTextWidth(c, FCaption);
    // The height comes from a fixed sample, so the label stays one line high even with an empty
    // caption.
    int h = c.TextHeight("Wg");
    int left = FLeft;
    // The right edge stays put: with FLeft 10, FWidth 65 and a text 40 wide, left becomes 35 and
    // the edge remains at 75.
    if (Alignment == TAlignment::taRightJustify)
        left = FLeft + FWidth - w;
    SetBounds(left, FTop, w, h);
}

void TLabel::Paint()
{
    TCanvas& c = Canvas();
    if (!Transparent) {
        c.BrushColor = Color;
        c.FillRect(ClientRect());
    }
    c.Font = Font;
    int w = AcceleratorTextWidth(c, FCaption);
    int x = 0;
    if (Alignment == TAlignment::taRightJustify)
        x = FWidth - w;
    else if (Alignment == TAlignment::taCenter)
        x = (FWidth - w) / 2;
    DrawAcceleratorText(c, x, 0, FCaption, FEnabled);
}
