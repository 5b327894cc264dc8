// fAbout: the configuration dialog of the leafsaver, which has no settings of its own: a
// picture and an OK button, built from the stored form "TfrmAbout" (a damaged one raises from
// the constructor and leaves no dialog). While it is open the window that started it
// (PreviousForeground, when not 0) owns it and is disabled; closing it (OK, Enter, or Escape
// on the OK button) enables that window again and gives it the foreground. The "Password"
// button is never shown and does nothing.
#pragma once

#include "platform/forms/Button.h"
#include "platform/forms/Form.h"
#include "platform/forms/Image.h"

class TfrmAbout : public TForm {
public:
    explicit TfrmAbout(TComponent* owner);

    TImage* Image1 = nullptr;
    TButton* butOK = nullptr;
    TButton* butPassword = nullptr;

    void FormClose(TObject* Sender, TCloseAction& Action);
    void butOKClick(TObject* Sender);
    void butOKKeyPress(TObject* Sender, char& Key);
    void butPasswordClick(TObject* Sender);

protected:
    void CreateParams(TCreateParams& params) override;
};

extern TfrmAbout* frmAbout;
