#include "leafsaver/fAbout.h"

#include "leafsaver/savercmdline.h"
#include "platform/ui/WindowSystem.h"
#include "sprite/StoredControls.h"

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(TComponent* owner)
    : TForm(owner)
    , Image1(new TImage(this))
    , butOK(new TButton(this))
    , butPassword(new TButton(this))
{
    SetName("frmAbout");
    Image1->SetName("Image1");
    butOK->SetName("butOK");
    butPassword->SetName("butPassword");
    for (TControl* c :
        { static_cast<TControl*>(Image1), static_cast<TControl*>(butOK), static_cast<TControl*>(butPassword) })
        c->SetParent(this);
    butOK->TabStop = true;
    butPassword->TabStop = true;
    RegisterHandler("FormClose", TCloseEvent([this](TObject* s, TCloseAction& a) { FormClose(s, a); }));
    RegisterHandler("butOKClick", TNotifyEvent([this](TObject* s) { butOKClick(s); }));
    RegisterHandler("butOKKeyPress", TKeyPressEvent([this](TObject* s, char& k) { butOKKeyPress(s, k); }));
    RegisterHandler("butPasswordClick", TNotifyEvent([this](TObject* s) { butPasswordClick(s); }));
    LoadStoredForm(*this, "TfrmAbout");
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
