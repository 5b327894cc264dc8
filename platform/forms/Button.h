// TButton: a push button. A click (mouse, Space, or Enter/Escape as the default or cancel
// button) first gives the form the button's ModalResult, then raises OnClick. Enter clicks
// the focused button, or the default button while no other button has the focus.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/PressControl.h"

class TButton : public TPressControl {
public:
    explicit TButton(TComponent* owner);
    bool Default = false;
    bool Cancel = false;
    TModalResult ModalResult = mrNone;
    void Click() override;
    bool CMDialogKey(WORD key) override;

protected:
    void Paint() override;
    // The face's content; TBitBtn adds its glyph.
    virtual void PaintContent(TCanvas& canvas, const TRect& face, bool pressed);
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    LRESULT DialogCode() override;
    void DoEnter() override;
    void DoExit() override;

private:
    bool ShowsAsDefault() const;
    bool FSpaceDown = false;
};
