// savermain: the leafsaver's main routine after start-up. It runs the one piece of work of
// SaverMode and returns the exit code (0, or 1 for wrong host arguments); the caller ends the
// process at once.
// In run mode it first refuses a second copy (a window titled "Tarnwick Autumn" exists) and
// asks the starter (class "TfrmStartScreensaver", title "StartScreensaver") with
// WM_NEVERCORNERQUERY whether the screensaver may show (waiting at most NeverCornerTimeoutMs
// for the answer); a non-zero answer shows nothing. With a password in force the screen lock
// runs in place of the scene.
// After the scene it gives the foreground back to PreviousForeground.
//
// Under a screensaver host (smHostWindow) neither check is made: the host decides when the
// screensaver runs. A host window smaller than 640 × 480 (a settings dialog's preview) gets the
// preview inside it, a larger one (or the whole screen) the hosted scene. A window id that
// names no window, and wrong host arguments, are reported in one line and give exit code 1
// before anything is shown.
//
// The work of each mode is given as functions, so that the routine is the same in the
// program and in tests.
#pragma once

#include "platform/ui/Types.h"
#include "saverstarter/StarterProtocol.h"

#include <functional>
#include <string>

inline constexpr const char* SaverTitle = "Tarnwick Autumn";

struct TSaverWork {
    // Modes 1 and 2: the about dialog as the main form, until it closes.
    std::function<void()> RunAbout;
    // Mode 3, after the checks: the scene as the main form, until it ends itself.
    std::function<void()> RunScene;
    // Mode 3, after the checks, when PasswordInForce (read once, here) answers true: the screen
    // lock instead of the scene, returning the exit code. Unset: the scene runs.
    std::function<bool()> PasswordInForce;
    std::function<int()> RunLock;
    // Modes 4 (false) and 5 (true).
    std::function<void(bool popup)> RunPreview;
    // Mode 6.
    std::function<void()> ChangePassword;
    // Under a screensaver host: the scene inside ParentWindow (0: over the whole screen).
    std::function<void()> RunHostedScene;
    // One line for the user (without the program's name or a line end).
    std::function<void(const std::string&)> ReportError;
};

constexpr uint32_t NeverCornerTimeoutMs = 200;
constexpr int HostedSceneMinWidth = 640;
constexpr int HostedSceneMinHeight = 480;

int RunSaverMain(const TSaverWork& work);
