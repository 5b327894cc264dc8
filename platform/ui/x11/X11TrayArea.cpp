// TX11Backend's notification area: one TX11TrayIcon per entry, docked with whichever tray
// host owns the tray selection, now or later.
#include "platform/ui/Messages.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11Backend.h"

// Adds, changes or deletes the entry keyed by window and id. Just the fields named in the
// request's flags are applied, so a change leaves the others as they were.
bool TX11Backend::NotifyTrayIcon(DWORD message, const TTrayIconRequest& request)
{
    const auto key = std::make_pair(request.Window, request.Id);
    auto it = FTray.find(key);
    if (message == NIM_DELETE) {
        if (it == FTray.end())
            return false;
        FTray.erase(it);
        FDisplay->Flush();
        return true;
    }
    // An add needs a free key and a change needs an existing one; otherwise the call returns false
    // with nothing touched.
    if ((message == NIM_ADD) != (it == FTray.end()))
        return false;
    if (message == NIM_ADD) {
        // The watch starts before Dock looks for a host, so one that appears in between is still
        // announced.
        WatchTrayHosts();
        it = FTray.emplace(key, TTrayEntry {}).first;
        it->second.Icon = std::make_unique<TX11TrayIcon>(*FDisplay);
    }
    TTrayEntry& entry = it->second;
    if (request.Flags & NIF_MESSAGE)
        entry.CallbackMessage = request.CallbackMessage;
    if (request.Flags & NIF_TIP)
        entry.Icon->SetTip(request.Tip);
    if (request.Flags & NIF_ICON)
        entry.Icon->SetIcon(request.Icon);
    // Without a host the entry waits for one (see HandleTrayEvent) and the add still succeeds.
    if (message == NIM_ADD)
        entry.Icon->Dock();
    FDisplay->Flush();
    return true;
}

Window TX11Backend::TrayIconId(HWND window, UINT id) const
{
    auto it = FTray.find(std::make_pair(window, id));
    return it == FTray.end() ? 0 : it->second.Icon->Id();
}

Window TX11Backend::TrayTipId(HWND window, UINT id) const
{
    auto it = FTray.find(std::make_pair(window, id));
    return it == FTray.end() ? 0 : it->second.Icon->TipWindow();
}

// A new tray host announces itself with a MANAGER client message on the root window, sent to
// StructureNotify listeners.
void TX11Backend::WatchTrayHosts()
{
    if (FWatchingTrayHosts)
        return;
    Display* dpy = FDisplay->Handle();
    XWindowAttributes attributes {};
    XGetWindowAttributes(dpy, FDisplay->Root(), &attributes);
    // XSelectInput replaces this client's whole mask, so the bits already selected are read first
    // and kept.
    XSelectInput(dpy, FDisplay->Root(), attributes.your_event_mask | StructureNotifyMask);
    FWatchingTrayHosts = true;
}

std::optional<uint32_t> TX11Backend::TrayTipDue() const
{
    // The signed difference orders ticks across the wrap of the 32-bit counter: 0xFFFFFFF0 minus
    // 0x10 is -32, so the first counts as earlier.
    std::optional<uint32_t> due;
    for (const auto& [key, entry] : FTray)
        if (auto tip = entry.Icon->TipDue(); tip && (!due || int32_t(*tip - *due) < 0))
            due = tip;
    return due;
}

void TX11Backend::ShowDueTrayTips()
{
    const uint32_t now = TickCount();
    for (auto& [key, entry] : FTray)
        entry.Icon->ShowDueTip(now);
}

bool TX11Backend::HandleTrayEvent(const XEvent& event)
{
    if (event.type == ClientMessage && event.xclient.window == FDisplay->Root()) {
        // Other selection managers announce themselves with MANAGER too; the second data item
        // names the selection, and a different one is left unhandled.
        const Atom selection = FDisplay->Intern("_NET_SYSTEM_TRAY_S" + std::to_string(FDisplay->Screen()));
        if (event.xclient.message_type != FDisplay->Intern("MANAGER") || Atom(event.xclient.data.l[1]) != selection)
            return false;
        // An entry this host already has returns early from Dock; the others get a new window.
        for (auto& [key, entry] : FTray)
            entry.Icon->Dock();
        FDisplay->Flush();
        return true;
    }
    for (auto& [key, entry] : FTray) {
        if (!entry.Icon->Owns(event.xany.window))
            continue;
        // Called even without a callback message, because it also draws and runs the tooltip. The
        // post below carries the entry's id first and the mouse message last.
        UINT mouse = entry.Icon->HandleEvent(event, TickCount());
        if (mouse && entry.CallbackMessage)
            PostMessage(key.first, entry.CallbackMessage, key.second, LPARAM(mouse));
        return true;
    }
    return false;
}
