// Shell_NotifyIconA: checks the request record and hands it to the backend's notification area.
#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"

#include <cstring>

BOOL Shell_NotifyIconA(DWORD message, const NOTIFYICONDATAA* data)
{
    if (!data || data->cbSize < sizeof(NOTIFYICONDATAA))
        return false;
    if (message != NIM_ADD && message != NIM_MODIFY && message != NIM_DELETE)
        return false;
    TTrayIconRequest request;
    request.Window = HWND(data->hWnd);
    request.Id = data->uID;
    // Only adding needs an existing window; an icon can still be deleted by handle and id after
    // its window is gone.
    if (message == NIM_ADD && !IsWindow(request.Window))
        return false;
    if (message != NIM_DELETE) {
        request.Flags = data->uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
        if (request.Flags & NIF_MESSAGE)
            request.CallbackMessage = data->uCallbackMessage;
        // A zero icon handle passes with the flag set and no picture, while a nonzero handle that
        // yields no icon fails the request.
        if ((request.Flags & NIF_ICON) && data->hIcon != 0) {
            request.Icon = IconFromHandle(data->hIcon);
            if (!request.Icon)
                return false;
        }
        // The scan stops after 63 bytes, so a tip without a terminator cannot run past the array.
        if (request.Flags & NIF_TIP)
            request.Tip.assign(data->szTip, strnlen(data->szTip, sizeof(data->szTip) - 1));
    }
    return WindowBackend().NotifyTrayIcon(message, request);
}
