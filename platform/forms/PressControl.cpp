/*
 * Keeps one pressed flag that MouseDown sets for the left button and EndPress, called from a
 * derived control's mouse release, clears while reporting whether the release counts as a click.
 */
#include "platform/forms/PressControl.h"

TPressControl::TPressControl(TComponent* owner)
    : TWinControl(owner)
{
}

void TPressControl::SetPressed(bool pressed)
{
    if (pressed == FPressed)
        return;
    FPressed = pressed;
    Invalidate();
}

void TPressControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == TMouseButton::mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        SetPressed(true);
    }
    TWinControl::MouseDown(button, shift, x, y);
}

bool TPressControl::EndPress(TMouseButton button, int x, int y)
{
    if (button != TMouseButton::mbLeft)
        return false;
    // The flag is read before SetPressed clears it; in the other order no release would count.
    bool releasedOver = FPressed && ClientRect().Contains({ x, y });
    SetPressed(false);
    return releasedOver;
}
