// The modal loop of the window layer, used by every modal window (forms, dialogs, message
// boxes), so that what a modal window does to other windows and to a quit request is decided
// in one place.
//
// Disabling: while a modal window runs, the windows it blocks are disabled; when it ends, those
// of them that it disabled and that still exist are enabled again. Windows that were disabled
// already stay so, and a window of another program cannot be disabled (EnableWindow refuses),
// so it is left alone.
//
// Quit: a WM_QUIT that arrives while the loop runs ends it at once and is posted again, so
// that the loop outside (the program's own, or another modal loop) ends too.
#pragma once

#include "platform/ui/Types.h"

#include <functional>
#include <vector>

class TModalDisabler {
public:
    TModalDisabler() = default;
    ~TModalDisabler() { Restore(); }
    TModalDisabler(const TModalDisabler&) = delete;
    TModalDisabler& operator=(const TModalDisabler&) = delete;

    // Disables the owner of a dialog (0 for none).
    void DisableOwner(HWND owner);
    // Disables every visible top-level window of ours but the modal one (a modal form blocks
    // the whole program).
    void DisableAllBut(HWND modal);
    // Enables again what was disabled; nothing afterwards.
    void Restore();
    bool Disabled(HWND window) const;

private:
    void Disable(HWND window);
    std::vector<HWND> FDisabled;
};

// Takes and dispatches messages until done() holds; done is asked before each message and
// after each wait, so a change made while waiting (a timer, a test's action) is seen at once.
// dispatch handles one message (Translate and Dispatch when empty). Returns false when a
// WM_QUIT ended the loop; the quit has been posted again.
bool RunModalLoop(const std::function<bool()>& done, const std::function<void(const MSG&)>& dispatch = {});
