/*
 * Blocks windows by disabling them and noting which, and pumps messages until a condition holds.
 * Both ways of disabling go through Disable, and Restore enables just the windows it noted. The
 * loop does not touch that list, so disabling and restoring are up to whoever runs it.
 */
#include "platform/ui/ModalLoop.h"

#include "platform/ui/WindowSystem.h"

#include <algorithm>

void TModalDisabler::Disable(HWND window)
{
    if (window == 0 || !IsWindow(window) || !IsWindowEnabled(window) || Disabled(window))
        return;
    EnableWindow(window, false);
    // Checked afterwards because only a window that really became disabled may be noted for
    // Restore.
    if (!IsWindowEnabled(window)) // another program's window refuses
        FDisabled.push_back(window);
}

void TModalDisabler::DisableOwner(HWND owner)
{
    Disable(owner);
}

void TModalDisabler::DisableAllBut(HWND modal)
{
    for (HWND window : GetTopLevelWindows())
        if (window != modal && IsWindowVisible(window))
            Disable(window);
}

void TModalDisabler::Restore()
{
    // The list is emptied before any window is enabled, so a second Restore finds nothing to do.
    std::vector<HWND> windows = std::move(FDisabled);
    FDisabled.clear();
    for (HWND window : windows)
        if (IsWindow(window))
            EnableWindow(window, true);
}

bool TModalDisabler::Disabled(HWND window) const
{
    return std::find(FDisabled.begin(), FDisabled.end(), window) != FDisabled.end();
}

bool RunModalLoop(const std::function<bool()>& done, const std::function<void(const MSG&)>& dispatch)
{
    while (!done()) {
        MSG msg;
        if (!PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return false;
        }
        if (dispatch) {
            dispatch(msg);
        } else {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
    return true;
}
