// TLabel: a caption, left, right or centre aligned, sized to its text when AutoSize is set;
// "&" marks an underlined accelerator. Transparent labels leave the parent's background.
#pragma once

#include "platform/forms/Controls.h"

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool Transparent = false;
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    void Paint() override;
    // Sizes the label to its caption (AutoSize).
    void AdjustBounds();

protected:
    void TextChanged() override;

private:
    bool FAutoSize = true;
};
