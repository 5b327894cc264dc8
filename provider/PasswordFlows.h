// The provider modules' work without their dialogs: ask through a prompt, check or change the
// password of the user running this process through PAM, and make every failed try cost a
// delay before the next one. Passwords live only in TSecretText buffers, wiped after each try.
#pragma once

#include "provider/PasswordPrompt.h"

#include <functional>
#include <string>

struct TProviderSettings {
    std::string Service = "leafsaver"; // the PAM service
    unsigned FailureDelayMs = 1500; // at least this long after each failed try
    int MaxTries = 3; // tries per dialog before the answer is "no"
    // Waits the given number of milliseconds; the default sleeps. Tests record instead.
    std::function<void(unsigned)> Sleep;
};

// The settings the modules run with: the defaults above, with the failure delay taken from
// LEAFSAVER_PASSWORD_DELAY_MS when that holds a number from 0 to 10000.
TProviderSettings DefaultProviderSettings();

// Asks for the password until it is right (true), the prompt is cancelled or the tries are used
// up (false). The user is the one running this process, never one named by input.
bool VerifyUserPassword(TPasswordPrompt& prompt, const TProviderSettings& settings);

// Asks for the old and the new password until the change succeeds (true) or the prompt is
// cancelled or the tries are used up (false). A mismatch of the two new entries or an empty new
// password is refused before PAM is asked.
bool ChangeUserPassword(TChangePasswordPrompt& prompt, const TProviderSettings& settings);

// The texts the flows show.
inline constexpr const char* WrongPasswordNote = "The password is incorrect. Please try again.";
inline constexpr const char* MismatchNote = "The new passwords do not match.";
inline constexpr const char* EmptyNewPasswordNote = "The new password must not be empty.";
inline constexpr const char* ChangedMessage = "Your password has been changed.";
inline constexpr const char* UnknownUserNote = "The current user has no account entry.";
