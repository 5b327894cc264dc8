// Timers: due times on the backend's tick count, WM_TIMER generated when a timer is due and
// nothing else is waiting, the earliest due (then the oldest) first.
#include "platform/ui/WindowState.h"

#include <algorithm>

namespace {

// Ticks wrap after 49 days; compare by signed distance.
bool DueBy(uint32_t due, uint32_t now)
{
    return int32_t(now - due) >= 0;
}

} // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC callback)
{
    auto& s = WS();
    if (window && !FindRecord(window))
        return 0;
    if (period < USER_TIMER_MINIMUM)
        period = USER_TIMER_MINIMUM;
    if (window == 0) {
        // Thread timers: a new identifier unless an existing one is given again.
        bool known = id
            && std::any_of(s.Timers.begin(), s.Timers.end(), [id](auto& t) { return t.Window == 0 && t.Id == id; });
        if (!known)
            id = s.NextThreadTimerId++;
    }
    uint32_t now = WindowBackend().TickCount();
    for (auto& t : s.Timers)
        if (t.Window == window && t.Id == id) {
            t.Period = period;
            t.Due = now + period;
            t.Callback = std::move(callback);
            return window ? 1 : id;
        }
    s.Timers.push_back({ window, id, period, now + period, s.NextTimerOrder++, std::move(callback) });
    return window ? 1 : id;
}

bool KillTimer(HWND window, UINT_PTR id)
{
    auto& timers = WS().Timers;
    auto n = std::erase_if(timers, [&](auto& t) { return t.Window == window && t.Id == id; });
    std::erase_if(
        WS().Posted, [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == window && m.wParam == id; });
    return n > 0;
}

void RemoveTimersOf(HWND window)
{
    std::erase_if(WS().Timers, [window](auto& t) { return t.Window == window; });
}

std::optional<uint32_t> EarliestTimerDue()
{
    std::optional<uint32_t> best;
    if (!HasWindowBackend())
        return best;
    uint32_t now = WindowBackend().TickCount();
    for (auto& t : WS().Timers)
        if (!best || int32_t(t.Due - now) < int32_t(*best - now))
            best = t.Due;
    return best;
}

bool NextTimerMessage(MSG& msg, HWND filter, bool remove)
{
    auto& timers = WS().Timers;
    uint32_t now = WindowBackend().TickCount();
    TTimerRecord* pick = nullptr;
    for (auto& t : timers) {
        if (filter && t.Window != filter && !IsChild(filter, t.Window))
            continue;
        if (!DueBy(t.Due, now))
            continue;
        if (!pick || int32_t(t.Due - pick->Due) < 0 || (t.Due == pick->Due && t.Order < pick->Order))
            pick = &t;
    }
    if (!pick)
        return false;
    msg = MSG {};
    msg.hwnd = pick->Window;
    msg.message = WM_TIMER;
    msg.wParam = pick->Id;
    msg.lParam = pick->Callback ? 1 : 0;
    if (remove) {
        // The next period counts from this one's due time; periods missed entirely are dropped,
        // as the window system never queues more than one WM_TIMER per timer.
        pick->Due += pick->Period;
        if (DueBy(pick->Due, now))
            pick->Due = now + pick->Period;
        pick->Order = WS().NextTimerOrder++;
    }
    return true;
}
