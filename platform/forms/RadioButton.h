// TRadioButton: one choice of a group, the radio buttons of one parent. Selecting one (by a
// click, Space, or the program setting Checked) first clears the others of its parent, then
// raises OnClick. Only the selected button is a tab stop; arrow keys move the selection
// within the group.
#pragma once

#include "platform/forms/Controls.h"
#include "platform/forms/Label.h"
#include "platform/forms/PressControl.h"

class TRadioButton : public TPressControl {
public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    TAlignment Alignment = TAlignment::taRightJustify; // caption right of the circle

protected:
    void Paint() override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    LRESULT DialogCode() override { return DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS; }
    void Click() override;

private:
    std::vector<TRadioButton*> Group() const;
    bool FChecked = false;
};
