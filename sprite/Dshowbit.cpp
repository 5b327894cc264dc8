/*
 * Paints the bitmap ShownBitmap points to, unscaled from the paint box's top left corner, and
 * writes its size into the label during the same paint. Resizing the dialog resizes the paint box
 * with it.
 */
#include "sprite/Dshowbit.h"

#include "platform/forms/FormResource.h"

#include <string>

TformShowBitmap* formShowBitmap = nullptr;

TformShowBitmap::TformShowBitmap(TComponent* owner)
    : TForm(owner)
{
    RegisterHandler("PaintBox1Paint", TNotifyEvent([this](TObject* s) { PaintBox1Paint(s); }));
    RegisterHandler("OKBtnKeyPress", TKeyPressEvent([this](TObject* s, char& k) { OKBtnKeyPress(s, k); }));
    RegisterHandler("FormResize", TNotifyEvent([this](TObject* s) { FormResize(s); }));
    ReadComponentRes(
        "TformShowBitmap", this, { Field("OKBtn", OKBtn), Field("PaintBox1", PaintBox1), Field("Label1", Label1) });
}

void TformShowBitmap::PaintBox1Paint(TObject*)
{
    if (!ShownBitmap)
        return;
    PaintBox1->Canvas().Draw(0, 0, *ShownBitmap);
    Label1->SetCaption(
        "Width: " + std::to_string(ShownBitmap->Width()) + " Height: " + std::to_string(ShownBitmap->Height()));
}

void TformShowBitmap::OKBtnKeyPress(TObject*, char& Key)
{
    if (Key == 27)
        Close();
}

// The margins of 24 and 91 pixels stay outside the paint box: a dialog 324 wide gives it 300. A
// result of 25 or less is ignored, so the box keeps its last usable size.
void TformShowBitmap::FormResize(TObject*)
{
    int w = Width() - 24;
    if (w > 25)
        PaintBox1->SetWidth(w);
    int h = Height() - 91;
    if (h > 25)
        PaintBox1->SetHeight(h);
}
