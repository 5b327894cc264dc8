/*
 * Shows a small dialog built from a stored form and ties it to the window that had the foreground.
 * CreateParams makes that window the owner and disables it. FormClose undoes this, so both depend
 * on PreviousForeground keeping its value while the dialog is open.
 */
#include "leafsaver/fAbout.h"

#include "leafsaver/savercmdline.h"
#include "platform/forms/FormResource.h"
#include "platform/ui/WindowSystem.h"

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(TComponent* owner)
    : TForm(owner)
{
    RegisterHandler("FormClose", TCloseEvent([this](TObject* s, TCloseAction& a) { FormClose(s, a); }));
    RegisterHandler("butOKClick", TNotifyEvent([this](TObject* s) { butOKClick(s); }));
    RegisterHandler("butOKKeyPress", TKeyPressEvent([this](TObject* s, char& k) { butOKKeyPress(s, k); }));
    RegisterHandler("butPasswordClick", TNotifyEvent([this](TObject* s) { butPasswordClick(s); }));
    ReadComponentRes(
        "TfrmAbout", this, { Field("Image1", Image1), Field("butOK", butOK), Field("butPassword", butPassword) });
}

void TfrmAbout::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    if (PreviousForeground != 0) {
        params.WndParent = PreviousForeground;
        EnableWindow(PreviousForeground, false);
    }
}

void TfrmAbout::FormClose(TObject*, TCloseAction&)
{
    // Enabled first, because a disabled window takes no keyboard or mouse input and would be
    // useless in the foreground.
    if (PreviousForeground != 0) {
        EnableWindow(PreviousForeground, true);
        SetForegroundWindow(PreviousForeground);
    }
}

void TfrmAbout::butOKClick(TObject*)
{
    Close();
}

void TfrmAbout::butOKKeyPress(TObject*, char& Key)
{
    if (Key == 27)
        Close();
}

void TfrmAbout::butPasswordClick(TObject*)
{
}
