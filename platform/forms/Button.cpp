// TButton.
#include "platform/forms/Button.h"

#include "platform/gdi/ClassicLook.h"

// Brings the ways of pressing a button together in Click, which hands ModalResult to the parent
// form before the inherited click runs. Space is tracked here from press to release, while Enter
// and Escape arrive through CMDialogKey. ShowsAsDefault decides both who draws the default frame
// and who answers Enter, so the two agree. Focus changes repaint the whole form because that frame
// can move between buttons.
TButton::TButton(TComponent* owner)
    : TPressControl(owner)
{
    SetClassName("TButton");
    FWidth = 75;
    FHeight = 25;
    TabStop = true;
}

void TButton::Click()
{
    // The form's result is set first, so a click handler can still replace it.
    if (ModalResult != mrNone)
        if (TForm* form = ParentForm())
            form->ModalResult = ModalResult;
    TWinControl::Click();
}

bool TButton::ShowsAsDefault() const
{
    // A focused button counts as the default even when Default is false.
    if (Focused())
        return true;
    if (!Default)
        return false;
    // Another button of this form that has the focus shows the frame instead; any other window
    // with the focus (an edit, another form, a message box) leaves it here.
    const TWinControl* focused = FindControl(GetFocus());
    return !dynamic_cast<const TButton*>(focused) || !focused->ParentForm() || focused->ParentForm() != ParentForm();
}

bool TButton::CMDialogKey(WORD key)
{
    bool mine = (key == VK_RETURN && ShowsAsDefault()) || (key == VK_ESCAPE && Cancel);
    if (!mine || !CanFocus())
        return false;
    Click();
    return true;
}

LRESULT TButton::DialogCode()
{
    return DLGC_BUTTON | (Default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::DoEnter()
{
    TWinControl::DoEnter();
    if (TForm* form = ParentForm())
        form->Invalidate(); // the default frame moves
}

void TButton::DoExit()
{
    TWinControl::DoExit();
    // A button that loses the focus while held down must not stay drawn as pressed.
    SetPressed(false);
    if (TForm* form = ParentForm())
        form->Invalidate();
}

void TButton::Paint()
{
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    TRect face = DrawButtonFace(c, r, Pressed(), HandleAllocated() && ShowsAsDefault());
    c.Font = Font;
    PaintContent(c, face, Pressed());
    if (Focused())
        DrawFocusRect(c, { face.Left + 2, face.Top + 2, face.Right - 2, face.Bottom - 2 });
}

void TButton::PaintContent(TCanvas& c, const TRect& /*face*/, bool pressed)
{
    int w = AcceleratorTextWidth(c, FCaption);
    int h = c.TextHeight("Wg");
    int d = pressed ? 1 : 0;
    int x = (FWidth - w) / 2 + d;
    int y = (FHeight - h) / 2 + d;
    DrawAcceleratorText(c, x, y, FCaption, FEnabled);
}

void TButton::MouseMove(TShiftState shift, int x, int y)
{
    if (shift & ssLeft)
        SetPressed(ClientRect().Contains({ x, y }));
    TWinControl::MouseMove(shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    EndPress(button, x, y); // the click itself comes from the control's own mouse handling
    TWinControl::MouseUp(button, shift, x, y);
}

void TButton::KeyDown(WORD& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    // The key is tested after the inherited call, which takes it by reference and may change it.
    if (key == VK_SPACE) {
        FSpaceDown = true;
        SetPressed(true);
    }
}

void TButton::KeyUp(WORD& key, TShiftState shift)
{
    TWinControl::KeyUp(key, shift);
    // A Space pressed in another control and released here does not click. The flag and the
    // pressed look are reset before Click, so its handlers find the button at rest.
    if (key == VK_SPACE && FSpaceDown) {
        FSpaceDown = false;
        SetPressed(false);
        Click();
    }
}
