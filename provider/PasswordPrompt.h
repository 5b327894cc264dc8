// What the provider modules need from a user interface: a prompt for the current password and
// a prompt for a password change. The real modules use modal dialogs of the form library; tests
// drive the same flows with scripted prompts. Each call shows the prompt once and returns when
// the user has confirmed or cancelled it.
#pragma once

#include "provider/pam/SecretText.h"

#include <string>

class TPasswordPrompt {
public:
    virtual ~TPasswordPrompt() = default;

    // Asks for the password of `user`. `note` is empty the first time and otherwise says why the
    // last try failed. Fills `password` and returns true when confirmed; false when cancelled.
    virtual bool AskPassword(const std::string& user, const std::string& note, TSecretText& password) = 0;
    // Lets the failure delay pass while the prompt stays up, taking no input. Returns false
    // when the prompt cannot wait itself; the caller then sleeps.
    virtual bool Wait(unsigned ms) { return false; }
};

class TChangePasswordPrompt {
public:
    virtual ~TChangePasswordPrompt() = default;

    // Asks for the current password and the new one twice. Returns false when cancelled.
    virtual bool AskChange(const std::string& user, const std::string& note, TSecretText& oldPassword,
        TSecretText& newPassword, TSecretText& confirmation)
        = 0;
    // Tells the user that the password has been changed.
    virtual void ShowChanged(const std::string& message) = 0;
    // As TPasswordPrompt::Wait.
    virtual bool Wait(unsigned ms) { return false; }
};
