// TX11Backend's notification area: one docked TX11TrayIcon per entry.
#include "platform/ui/Messages.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11Backend.h"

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
    if ((message == NIM_ADD) != (it == FTray.end()))
        return false;
    TTrayEntry added;
    TTrayEntry& entry = message == NIM_ADD ? added : it->second;
    if (message == NIM_ADD)
        entry.Icon = std::make_unique<TX11TrayIcon>(*FDisplay);
    if (request.Flags & NIF_MESSAGE)
        entry.CallbackMessage = request.CallbackMessage;
    if (request.Flags & NIF_ICON)
        entry.Icon->SetIcon(request.Icon);
    if (request.Flags & NIF_TIP)
        entry.Icon->SetTip(request.Tip);
    if (message == NIM_ADD) {
        if (!entry.Icon->Dock())
            return false;
        FTray.emplace(key, std::move(added));
    }
    FDisplay->Flush();
    return true;
}

Window TX11Backend::TrayIconId(HWND window, UINT id) const
{
    auto it = FTray.find(std::make_pair(window, id));
    return it == FTray.end() ? 0 : it->second.Icon->Id();
}

bool TX11Backend::HandleTrayEvent(const XEvent& event)
{
    for (auto& [key, entry] : FTray) {
        if (entry.Icon->Id() != event.xany.window)
            continue;
        UINT mouse = entry.Icon->HandleEvent(event);
        if (mouse && entry.CallbackMessage)
            PostMessage(key.first, entry.CallbackMessage, key.second, LPARAM(mouse));
        return true;
    }
    return false;
}
