/*
 * Adapts the modal secret dialog to the two prompt interfaces of the password flows. Each prompt
 * creates its dialog at the first question and keeps it for the later ones, so that the window can
 * stay up through the delay and come back with a new note. The password prompt lengthens its
 * delays by a failure count that all dialogs of the process share. The factory hands out a new
 * prompt per request and is registered with the host unless one is there already.
 */
#include "provider/dialogs/DialogPrompts.h"

#include "platform/ui/WindowSystem.h"
#include "provider/FailureBackoff.h"
#include "provider/dialogs/SecretDialog.h"
#include "provider/host/PromptHost.h"

#include <string>
#include <vector>

namespace {

// Failed tries of this process, over every dialog it showed.
unsigned FailedTries = 0;

std::string WaitNote(unsigned ms)
{
    // Rounds up, so the text never promises too short a wait: 1500 ms reads as 2 seconds, 1000 ms
    // as 1 second.
    const unsigned seconds = (ms + 999) / 1000;
    return "Wait " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") + " before the next try.";
}

// Holds no dialog until AskPassword runs. The user's name goes into the dialog's text at that
// first call; later calls replace only the note and the buffer.
class TDialogPasswordPrompt : public TPasswordPrompt {
public:
    explicit TDialogPasswordPrompt(HWND owner)
        : FOwner(owner)
    {
    }
    bool AskPassword(const std::string& user, const std::string& note, TSecretText& password) override
    {
        if (!FDialog)
            FDialog = std::make_unique<TSecretDialog>(PasswordDialogCaption,
                "Type the password of " + user + " to end the screensaver.", note,
                std::vector<TSecretField> { TSecretField { "Password:", &password } });
        else {
            FDialog->SetNote(note);
            // The dialog types straight into the caller's buffer through this pointer, so it must
            // be given the buffer of the current call.
            FDialog->SetFieldText(0, &password);
        }
        return FDialog->ShowModal(FOwner);
    }
    // The wait grows with the failures of this process, and the dialog says how long it is.
    bool Wait(unsigned ms) override
    {
        if (!FDialog)
            return false;
        // The count is raised before use, so the first failure is number 1. It is not reset by a
        // new prompt: with ms at 1500, the fourth failure waits 3000 even in a dialog just opened.
        const unsigned wait = BackoffDelayMs(ms, ++FailedTries);
        FDialog->SetNote(WaitNote(wait));
        return FDialog->Wait(wait);
    }

private:
    HWND FOwner;
    std::unique_ptr<TSecretDialog> FDialog;
};

class TDialogChangePrompt : public TChangePasswordPrompt {
public:
    explicit TDialogChangePrompt(HWND owner)
        : FOwner(owner)
    {
    }
    bool AskChange(const std::string& user, const std::string& note, TSecretText& oldPassword, TSecretText& newPassword,
        TSecretText& confirmation) override
    {
        if (!FDialog) {
            FDialog = std::make_unique<TSecretDialog>(ChangeDialogCaption, "Change the password of " + user + ".", note,
                std::vector<TSecretField> { TSecretField { "Old password:", &oldPassword },
                    TSecretField { "New password:", &newPassword },
                    TSecretField { "Confirm new password:", &confirmation } });
        } else {
            FDialog->SetNote(note);
            FDialog->SetFieldText(0, &oldPassword);
            FDialog->SetFieldText(1, &newPassword);
            FDialog->SetFieldText(2, &confirmation);
        }
        return FDialog->ShowModal(FOwner);
    }
    // Waits exactly the time given and leaves the shared failure count alone. Before the first
    // question there is no dialog, and false makes the caller sleep.
    bool Wait(unsigned ms) override { return FDialog && FDialog->Wait(ms); }
    void ShowChanged(const std::string& message) override
    {
        // Closing first enables the owner again and gives it back the focus, so the message box
        // starts from the owner and not from behind a topmost dialog.
        if (FDialog)
            FDialog->Close();
        MessageBox(FOwner, message, ChangeDialogCaption, MB_OK);
    }

private:
    HWND FOwner;
    std::unique_ptr<TSecretDialog> FDialog;
};

} // namespace

std::unique_ptr<TPasswordPrompt> TDialogPromptFactory::CreatePasswordPrompt(HWND owner)
{
    return std::make_unique<TDialogPasswordPrompt>(owner);
}

std::unique_ptr<TChangePasswordPrompt> TDialogPromptFactory::CreateChangePrompt(HWND owner)
{
    return std::make_unique<TDialogChangePrompt>(owner);
}

void InstallDefaultPasswordDialogs()
{
    // Static because only its address is handed over, and the host uses it long after this
    // function has returned.
    static TDialogPromptFactory dialogs;
    if (LeafPasswordPromptFactory() == nullptr)
        SetPasswordPromptFactory(&dialogs);
}
