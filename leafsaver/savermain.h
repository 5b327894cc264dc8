// savermain: the leafsaver's main routine after start-up. It runs the one piece of work of
// SaverMode and returns the exit code, which is always 0; the caller ends the process at once.
// In run mode it first refuses a second copy (a window titled "Tarnwick Autumn" exists) and
// asks the starter (class "TfrmStartScreensaver", title "StartScreensaver") with
// WM_NEVERCORNERQUERY whether the screensaver may show; a non-zero answer shows nothing.
// After the scene it gives the foreground back to PreviousForeground.
//
// The work of each mode is given as functions, so that the routine is the same in the
// program and in tests.
#pragma once

#include "platform/ui/Types.h"
#include "saverstarter/StarterProtocol.h"

#include <functional>

inline constexpr const char* SaverTitle = "Tarnwick Autumn";

struct TSaverWork {
    // Modes 1 and 2: the about dialog as the main form, until it closes.
    std::function<void()> RunAbout;
    // Mode 3, after the checks: the scene as the main form, until it ends itself.
    std::function<void()> RunScene;
    // Modes 4 (false) and 5 (true).
    std::function<void(bool popup)> RunPreview;
    // Mode 6.
    std::function<void()> ChangePassword;
};

int RunSaverMain(const TSaverWork& work);
