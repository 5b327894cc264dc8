// TPanel.
#include "platform/forms/Panel.h"

#include "platform/gdi/ClassicLook.h"

TPanel::TPanel(TComponent* owner)
    : TCustomControl(owner)
{
    SetClassName("TPanel");
    FWidth = 185;
    FHeight = 41;
}

void TPanel::Paint()
{
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    // Each pass draws one ring and shrinks r by a pixel a side. bvNone takes no room, while
    // bvSpace draws nothing but still uses up BevelWidth pixels.
    auto bevel = [&](TPanelBevel kind) {
        if (kind == TPanelBevel::bvNone)
            return;
        for (int i = 0; i < BevelWidth; ++i) {
            if (kind == TPanelBevel::bvRaised)
                Frame3D(c, r, clBtnHighlight, clBtnShadow);
            else if (kind == TPanelBevel::bvLowered)
                Frame3D(c, r, clBtnShadow, clBtnHighlight);
            r = { r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1 };
        }
    };
    bevel(BevelOuter);
    // The border lies between the two bevels, so r shrinks before the inner one is drawn.
    r = { r.Left + BorderWidth, r.Top + BorderWidth, r.Right - BorderWidth, r.Bottom - BorderWidth };
    bevel(BevelInner);
    if (FCaption.empty())
        return;
    c.Font = Font;
    int w = AcceleratorTextWidth(c, FCaption);
    int h = c.TextHeight("Wg");
    // Side captions keep 2 pixels from the edge of r. A centred one uses the whole width: 85
    // pixels of text in 185 start at 50.
    int x = Alignment == TAlignment::taLeftJustify ? r.Left + 2
        : Alignment == TAlignment::taRightJustify  ? r.Right - 2 - w
                                                   : (FWidth - w) / 2;
    DrawAcceleratorText(c, x, (FHeight - h) / 2, FCaption, FEnabled);
}
