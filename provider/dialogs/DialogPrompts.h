// The screensaver's own password dialogs as the provider modules' prompts, and their
// installation as the host's prompt factory.
#pragma once

#include "provider/PromptFactory.h"

inline constexpr const char* PasswordDialogCaption = "Screensaver Password";
inline constexpr const char* ChangeDialogCaption = "Change Screensaver Password";

class TDialogPromptFactory : public TPasswordPromptFactory {
public:
    std::unique_ptr<TPasswordPrompt> CreatePasswordPrompt(HWND owner) override;
    std::unique_ptr<TChangePasswordPrompt> CreateChangePrompt(HWND owner) override;
};

// Installs the dialogs for the modules unless another factory (a test's) is installed.
void InstallDefaultPasswordDialogs();
