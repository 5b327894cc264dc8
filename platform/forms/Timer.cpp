// TTimer on a thread timer of the window system.
#include "platform/forms/Timer.h"

#include "platform/forms/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

// Starts the timer at once, because the defaults are enabled and 1000 ms.
TTimer::TTimer(TComponent* owner)
    : TComponent(owner)
{
    SetClassName("TTimer");
    UpdateTimer();
}

TTimer::~TTimer()
{
    // The timer's callback holds this object, so a running timer has to end before the object
    // does.
    if (FId && HasWindowBackend())
        KillTimer(0, FId);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    UpdateTimer();
}

void TTimer::SetInterval(UINT interval)
{
    if (interval == FInterval)
        return;
    FInterval = interval;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    // Any running timer is dropped first, so a change restarts the count and two timers never run
    // at once.
    if (FId) {
        if (HasWindowBackend())
            KillTimer(0, FId);
        FId = 0;
    }
    if (!FEnabled || FInterval == 0 || !HasWindowBackend())
        return;
    FId = SetTimer(0, 0, FInterval, [this](HWND, UINT, UINT_PTR, DWORD) {
        // OnTimer is looked up at each tick, so it can be assigned or cleared while the timer
        // runs.
        if (!OnTimer)
            return;
        CallEventHandler([this] { OnTimer(this); });
    });
}
