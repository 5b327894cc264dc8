// The cursor, screen metrics, the tick count, message boxes and beeps.
#include "platform/ui/WindowState.h"

bool GetCursorPos(TPoint& p)
{
    p = WindowBackend().CursorPos();
    return true;
}

bool SetCursorPos(int x, int y)
{
    WindowBackend().SetCursorPos({ x, y });
    return true;
}

// Calls are counted, and the backend hears only of a change between 0 and -1. From 0, two hides
// give -1 and -2 but one backend call, and it then takes two shows to bring the cursor back.
int ShowCursor(bool show)
{
    auto& s = WS();
    bool was = s.CursorCount >= 0;
    s.CursorCount += show ? 1 : -1;
    bool now = s.CursorCount >= 0;
    if (was != now)
        WindowBackend().SetCursorVisible(now);
    return s.CursorCount;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    auto& s = WS();
    HCURSOR old = s.Cursor;
    // The backend is called only for a real change, so setting the same cursor on every mouse move
    // costs nothing there.
    if (cursor != old) {
        s.Cursor = cursor;
        WindowBackend().SetCursorShape(cursor);
    }
    return old;
}

HCURSOR LoadCursor(HCURSOR id)
{
    // The id itself serves as the handle; nothing is loaded or has to be freed.
    return id;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return WindowBackend().ScreenSize().cx;
    case SM_CYSCREEN:
        return WindowBackend().ScreenSize().cy;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    // An index not handled above gives 0.
    default:
        return 0;
    }
}

DWORD GetTickCount()
{
    return WindowBackend().TickCount();
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    return WindowBackend().MessageBox(owner, text, caption, type);
}

bool MessageBeep(UINT type)
{
    WindowBackend().Beep(type);
    return true;
}
