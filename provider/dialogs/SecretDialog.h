// A modal dialog that asks for one or more passwords: a grey classic dialog with a prompt, an
// optional note (why the last try failed), one box per password, and OK and Cancel. The boxes
// show one mask per character typed and nothing of the characters themselves: a typed
// character goes straight into the caller's TSecretText, so no other copy of the password is
// made. Enter is OK, Escape and the close box are Cancel, Tab and a
// click move between the boxes, Backspace removes the last character of the focused box.
// While the dialog is up its owner window is disabled; it is topmost so that it shows above a
// full-screen topmost scene. One window serves several tries: it stays up (with its owner
// disabled) between ShowModal calls, while the caller checks what was typed, until Close.
#pragma once

#include "platform/ui/ModalLoop.h"
#include "platform/ui/Types.h"
#include "provider/pam/SecretText.h"

#include <string>
#include <vector>

struct TSecretField {
    std::string Label;
    TSecretText* Text = nullptr;
};

class TSecretDialog {
public:
    TSecretDialog(std::string caption, std::string prompt, std::string note, std::vector<TSecretField> fields);
    ~TSecretDialog();
    TSecretDialog(const TSecretDialog&) = delete;
    TSecretDialog& operator=(const TSecretDialog&) = delete;

    // Shows the dialog owned by `owner` (0: none), or keeps it up when it is shown already, and
    // runs it until OK (true) or Cancel (false). A quit message that arrives meanwhile cancels
    // the dialog and is posted again for the caller. The dialog stays on the screen.
    bool ShowModal(HWND owner);
    // Replaces the note (why the last try failed).
    void SetNote(const std::string& note);
    // Points a box at another buffer.
    void SetFieldText(std::size_t index, TSecretText* text);
    // Keeps the dialog up for ms milliseconds while the program's other windows go on (their
    // timers and painting), taking no input: keys and clicks meanwhile are dropped. False when
    // the dialog is not shown. A quit message ends the wait and is posted again.
    bool Wait(unsigned ms);
    // Takes the dialog off the screen and gives the owner back its input.
    void Close();

    // The dialog's window while it is shown (tests read it), else 0.
    HWND Handle() const { return FWindow; }

private:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND window);
    void Layout(int clientWidth);
    void Finish(bool confirmed);
    void FocusField(int index);
    void Invalidate();
    void Create(HWND owner);
    int ClientHeight() const;

    std::string FCaption;
    std::string FPrompt;
    std::vector<std::string> FNoteLines;
    std::vector<TSecretField> FFields;
    std::vector<TRect> FBoxes;
    TRect FOkButton;
    TRect FCancelButton;
    int FFocused = 0;
    int FPressed = -1; // 0 OK, 1 Cancel while the mouse button is down on it
    HWND FWindow = 0;
    HWND FOwner = 0;
    TModalDisabler FOwnerDisabler;
    bool FDone = false;
    bool FWaiting = false;
    bool FConfirmed = false;
};
