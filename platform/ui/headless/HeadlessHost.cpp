// The headless screen's answers for programs run by a screensaver host: a screenshot a test
// leaves on a foreign window, and an idle timer that fires when a test says so.
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

void THeadlessBackend::SetHostScreenshot(HWND host, const TBitmap& picture)
{
    FHostScreenshots[host] = picture;
}

bool THeadlessBackend::HostScreenshot(HWND host, TBitmap& into)
{
    auto it = FHostScreenshots.find(host);
    if (it == FHostScreenshots.end() || !IsForeignWindow(host))
        return false;
    into = it->second;
    return true;
}

bool THeadlessBackend::WatchIdleTimer(HWND window, UINT message)
{
    FIdleWindow = window;
    FIdleMessage = message;
    return true;
}

bool THeadlessBackend::FireIdleTimer()
{
    if (FIdleWindow == 0)
        return false;
    ++FIdleTimerResets;
    return PostMessage(FIdleWindow, FIdleMessage, 0, 0);
}
