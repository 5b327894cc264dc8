// TPressControl: the press of a button-like control (push buttons, radio buttons). A press of
// the left mouse button takes the focus and shows the control pushed in; the release ends the
// press, and only a release over the control counts as a click (EndPress).
#pragma once

#include "platform/forms/Controls.h"

class TPressControl : public TWinControl {
public:
    explicit TPressControl(TComponent* owner);

protected:
    bool Pressed() const { return FPressed; }
    // Shows the control pushed in or not; repaints when that changes.
    void SetPressed(bool pressed);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // Ends the press when the left button is released: true when it was released over the
    // control after a press on it.
    bool EndPress(TMouseButton button, int x, int y);

private:
    bool FPressed = false;
};
