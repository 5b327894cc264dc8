// TBitBtn: a push button with a glyph. A Kind other than bkCustom gives the button the
// caption, glyph, modal result and default or cancel role of that kind (OK is the default
// button, Cancel the cancel button). The glyphs are drawn by us.
#pragma once

#include "platform/forms/Button.h"

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);
    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind kind);
    TBitmap& Glyph() { return FGlyph; }
    // Pixels between glyph and caption; -1 centres both in the space left.
    int Spacing = 4;
    int Margin = -1;
    TButtonLayout Layout = TButtonLayout::blGlyphLeft;

protected:
    void PaintContent(TCanvas& canvas, const TRect& face, bool pressed) override;

private:
    TBitBtnKind FKind = TBitBtnKind::bkCustom;
    TBitmap FGlyph;
};
