// The headless notification area: a list of entries that tests read and click.
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <algorithm>

namespace {

bool IsTrayMouseMessage(UINT message)
{
    // The range takes in presses, releases and double clicks of the left and right buttons; middle
    // button and wheel messages lie above it.
    return message == WM_MOUSEMOVE || (message >= WM_LBUTTONDOWN && message <= WM_RBUTTONDBLCLK);
}

} // namespace

// Window and id together identify an entry. The result points into FTray, so it must not be kept
// across a NotifyTrayIcon call.
const THeadlessTrayEntry* THeadlessBackend::FindTrayEntry(HWND window, UINT id) const
{
    auto it = std::find_if(
        FTray.begin(), FTray.end(), [&](const THeadlessTrayEntry& e) { return e.Window == window && e.Id == id; });
    return it == FTray.end() ? nullptr : &*it;
}

bool THeadlessBackend::NotifyTrayIcon(DWORD message, const TTrayIconRequest& request)
{
    auto it = std::find_if(FTray.begin(), FTray.end(),
        [&](const THeadlessTrayEntry& e) { return e.Window == request.Window && e.Id == request.Id; });
    bool answer = false;
    // A delete needs an existing entry, an add needs a missing one, and any other message needs an
    // existing one. Otherwise the list stays unchanged and the answer is false.
    if (message == NIM_DELETE) {
        if (it != FTray.end()) {
            FTray.erase(it);
            answer = true;
        }
    } else if ((message == NIM_ADD) == (it == FTray.end())) {
        if (message == NIM_ADD)
            it = FTray.insert(FTray.end(), THeadlessTrayEntry { request.Window, request.Id, 0, {}, {} });
        // Only flagged fields are written. An entry added without NIF_MESSAGE keeps callback 0,
        // and TrayMouse then refuses it.
        if (request.Flags & NIF_MESSAGE)
            it->CallbackMessage = request.CallbackMessage;
        if (request.Flags & NIF_ICON)
            it->Icon = request.Icon ? *request.Icon : TIcon();
        if (request.Flags & NIF_TIP)
            it->Tip = request.Tip;
        answer = true;
    }
    // Refused requests are recorded too, with their answer.
    FTrayRequests.push_back({ message, request.Window, request.Id, request.Flags, request.CallbackMessage,
        request.Icon != nullptr, request.Tip, answer });
    return answer;
}

bool THeadlessBackend::TrayMouse(HWND window, UINT id, UINT mouseMessage)
{
    const THeadlessTrayEntry* entry = FindTrayEntry(window, id);
    if (!entry || entry->CallbackMessage == 0 || !IsTrayMouseMessage(mouseMessage))
        return false;
    // The callback carries the entry's id in WPARAM and the mouse message in LPARAM.
    return PostMessage(entry->Window, entry->CallbackMessage, entry->Id, LPARAM(mouseMessage));
}
