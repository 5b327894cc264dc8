// TPaintBox.
#include "platform/forms/PaintBox.h"

TPaintBox::TPaintBox(TComponent* owner)
    : TGraphicControl(owner)
{
    SetClassName("TPaintBox");
    FWidth = 105;
    FHeight = 105;
}

void TPaintBox::Paint()
{
    // With no handler assigned the box draws nothing, not even a background.
    if (OnPaint)
        OnPaint(this);
}
