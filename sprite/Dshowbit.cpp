#include "sprite/Dshowbit.h"

#include "sprite/StoredControls.h"

#include <string>

TformShowBitmap* formShowBitmap = nullptr;

TformShowBitmap::TformShowBitmap(TComponent* owner)
    : TForm(owner)
    , OKBtn(new TBitBtn(this))
    , PaintBox1(new TPaintBox(this))
    , Label1(new TLabel(this))
{
    SetName("formShowBitmap");
    OKBtn->SetName("OKBtn");
    PaintBox1->SetName("PaintBox1");
    Label1->SetName("Label1");
    for (TControl* c :
        { static_cast<TControl*>(OKBtn), static_cast<TControl*>(PaintBox1), static_cast<TControl*>(Label1) })
        c->SetParent(this);
    OKBtn->TabStop = true;
    RegisterHandler("PaintBox1Paint", TNotifyEvent([this](TObject* s) { PaintBox1Paint(s); }));
    RegisterHandler("OKBtnKeyPress", TKeyPressEvent([this](TObject* s, char& k) { OKBtnKeyPress(s, k); }));
    RegisterHandler("FormResize", TNotifyEvent([this](TObject* s) { FormResize(s); }));
    LoadStoredForm(*this, "TformShowBitmap");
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

void TformShowBitmap::FormResize(TObject*)
{
    int w = Width() - 24;
    if (w > 25)
        PaintBox1->SetWidth(w);
    int h = Height() - 91;
    if (h > 25)
        PaintBox1->SetHeight(h);
}
