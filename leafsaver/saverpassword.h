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

// True when the screensaver may close: no password in force (the flag "ScreenSaveUsePassword"
// under "Control Panel\desktop" missing, not a 32-bit integer, or 0), the provider module or
// its export missing, or the module confirmed the password in its dialog owned by `window`.
// The cursor shows while the dialog is up; its show count is the same afterwards. A check
// asked for while another one runs (from the dialog's own message loop) answers false at once.
bool VerifySaverPassword(HWND window);

// Shows the provider's password change dialog owned by ParentWindow; does nothing when
// "MPR.DLL" or its export is missing.
void ChangeSaverPassword();
