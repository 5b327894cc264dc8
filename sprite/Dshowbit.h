// Dshowbit: a dialog that shows one picture at its natural size with its width and height,
// for looking at bitmaps such as a frame list's strips. Built from the stored form
// "TformShowBitmap", whose components it then finds by name; a damaged form raises from the
// constructor and leaves no dialog. The picture is not owned; a caller sets ShownBitmap before
// showing the dialog (modally, for the OK button to end it). Without a picture the paint box
// stays empty.
#pragma once

#include "platform/forms/BitBtn.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PaintBox.h"

class TformShowBitmap : public TForm {
public:
    explicit TformShowBitmap(TComponent* owner);

    TBitBtn* OKBtn = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TBitmap* ShownBitmap = nullptr;

    void PaintBox1Paint(TObject* Sender);
    void OKBtnKeyPress(TObject* Sender, char& Key);
    void FormResize(TObject* Sender);
};

extern TformShowBitmap* formShowBitmap;
