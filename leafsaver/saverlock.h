// saverlock: the screen lock process. With a password in force "leafsaver /s" becomes it, and
// "leafsaver --lock" always does. What it guarantees:
// - It covers every screen and holds the keyboard and pointer (platform/ui/x11/X11ScreenLock.h
//   says how, and what X11 cannot protect against) before anything else happens; when it cannot
//   (no display, the grabs held by another program, no memory, no process for the scene) it
//   says why on stderr and ends with a non-zero exit code. It never ends with 0 without having
//   locked and been unlocked, except that a second lock of the same user ends at once with 0.
// - The scene runs as a child process inside the lock's window, over the desktop the lock read
//   before covering it. The child's death, by any signal or crash, changes only the picture:
//   the lock shows a plain cover and starts the scene again a limited number of times, saying
//   so on stderr. Nothing the child does can unlock.
// - Any key, click or pointer motion shows the password dialog (the provider module in this
//   process, failing closed as the scene's own check does); only the right password ends the
//   lock, with exit code 0. The flag in the registry is not read again while locked.
// - Under a Wayland session (XWayland) it refuses to pretend: a message and a non-zero exit.
#pragma once

#include <string>

inline constexpr const char* LockSwitch = "--lock";

// Runs the lock until the right password; returns the exit code.
int RunScreenLock();

// The per-user single-instance lock file: $XDG_RUNTIME_DIR/leafsaver.lock, or the same name in
// the windows directory when that variable is unset.
std::string ScreenLockFilePath();
