// TImage.
#include "platform/forms/Image.h"

TImage::TImage(TComponent* owner)
    : TGraphicControl(owner)
{
    SetClassName("TImage");
    FWidth = 105;
    FHeight = 105;
    FPicture.OnChange = [this] { PictureChanged(); };
}

void TImage::SetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    PictureChanged();
}

void TImage::PictureChanged()
{
    // An empty picture keeps the control's present size, so clearing the picture does not shrink
    // the control to nothing.
    if (FAutoSize && !FPicture.Empty())
        SetBounds(FLeft, FTop, FPicture.Width(), FPicture.Height());
    Invalidate();
}

void TImage::Paint()
{
    TCanvas& c = ControlCanvas();
    if (const TIcon* icon = FPicture.Icon()) {
        // Stretch has no effect on an icon. A centred 32-pixel icon in the default width of 105
        // starts at (105 - 32) / 2 = 36.
        DrawIcon(&c, Center ? (FWidth - icon->Width()) / 2 : 0, Center ? (FHeight - icon->Height()) / 2 : 0, *icon);
        return;
    }
    // HasBitmap is asked first because Bitmap() would make a bitmap merely by being called.
    if (!FPicture.HasBitmap() || FPicture.Bitmap().Empty())
        return;
    TBitmap& b = FPicture.Bitmap();
    if (Stretch)
        c.StretchDraw(ClientRect(), b);
    else if (Center)
        c.Draw((FWidth - b.Width()) / 2, (FHeight - b.Height()) / 2, b);
    else
        c.Draw(0, 0, b);
}
