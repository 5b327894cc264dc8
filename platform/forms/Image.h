// TImage: shows a picture at its top-left corner, stretched to the control or centred.
// Canvas() is the picture bitmap's canvas, as the form library gives it; the control's own
// canvas is ControlCanvas().
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Picture.h"

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    TPicture& Picture() { return FPicture; }
    TCanvas& Canvas() { return FPicture.Bitmap().Canvas(); }
    TCanvas& ControlCanvas() { return TGraphicControl::Canvas(); }
    bool Stretch = false;
    bool Center = false;
    bool Transparent = false;
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    void Paint() override;

private:
    void PictureChanged();
    TPicture FPicture;
    bool FAutoSize = false;
};
