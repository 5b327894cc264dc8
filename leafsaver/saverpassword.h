// The screensaver's password operations: the system directory that holds the password provider
// modules, the check the scene makes before it ends, and the change the password mode runs.
// Nothing is kept between calls: the registry flag is read on every check and a provider module
// is loaded for the length of one call only.
#pragma once

#include "platform/ui/Types.h"

#include <string>

// The system directory, always ending with one "\" or "/" (the separator the directory text
// ends with, or "\" appended when it ends with neither).
std::string SystemDirectory();

// The notes the password dialog shows when the provider module is not used.
inline constexpr const char* SettingsUnreadableNote = "The screensaver settings cannot be read.";
inline constexpr const char* ProviderMissingNote = "The password module cannot be loaded.";

// Whether a password guards the end of the screensaver: the flag "ScreenSaveUsePassword" under
// "Control Panel\desktop" is a non-zero 32-bit integer, or the registry file exists but cannot
// be read (then nothing proves that the flag is off).
bool SaverPasswordInForce();

// True when the screensaver may close: no password in force (the flag missing, not a 32-bit
// integer, or 0) or the password was confirmed in a dialog owned by `window`. The dialog is
// the provider module's; when the module, its export or the settings cannot be had, the same
// dialog and PAM check run in this process, with the problem shown in the dialog, so that
// nothing ends a locked screen without the password. An error inside the check answers false.
// The cursor shows while the dialog is up; its show count is the same afterwards. A check
// asked for while another one runs (from the dialog's own message loop) answers false at once.
bool VerifySaverPassword(HWND window);

// The check of a screen lock, which read the flag once when it locked: the password is asked
// whatever the registry says now, with the module and the fail-closed rules of
// VerifySaverPassword.
bool VerifyLockPassword(HWND window);

// Shows the provider's password change dialog owned by ParentWindow; does nothing when
// "MPR.DLL" or its export is missing.
void ChangeSaverPassword();
