// The single window-system state and the backend that serves it.
#include "platform/core/Exceptions.h"
#include "platform/ui/WindowState.h"

#include <algorithm>
#include <cctype>

// Holds the one state object the window system works on, built on the first WS() call and shared
// by its callers. Installing or shutting down a backend first empties the records, then replaces
// or frees the backend, so the old one still exists while its windows go. WindowBackend throws
// when none is installed; HasWindowBackend tells without throwing.
TWindowSystemState& WS()
{
    static TWindowSystemState state;
    return state;
}

TWindowRecord* FindRecord(HWND window)
{
    auto& windows = WS().Windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

std::string LowerName(const std::string& name)
{
    std::string s = name;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The handle and identifier counters keep running, so a handle kept from before the reset finds no
// window instead of a new one.
void ResetWindowSystemState()
{
    auto& s = WS();
    // Destroy top-level windows without running their procedures: the backend goes away.
    s.DCs.clear();
    s.Windows.clear();
    s.TopLevels.clear();
    s.Classes.clear();
    s.Posted.clear();
    s.Timers.clear();
    s.Registered.clear();
    s.QuitPending = false;
    s.QuitCode = 0;
    s.Focus = s.Active = s.Capture = s.InputGrab = 0;
    s.Menus.clear();
    s.CursorCount = 0;
    s.Cursor = IDC_ARROW;
    s.Keys = {};
    s.AsyncKeys = {};
    s.LastDownTime = 0;
    s.LastDownMessage = 0;
    s.LastDownWindow = 0;
}

void UseWindowBackend(std::unique_ptr<TWindowBackend> backend)
{
    ResetWindowSystemState();
    WS().Backend = std::move(backend);
}

void ShutdownWindowSystem()
{
    ResetWindowSystemState();
    WS().Backend.reset();
}

bool HasWindowBackend()
{
    return WS().Backend != nullptr;
}

TWindowBackend& WindowBackend()
{
    if (!WS().Backend)
        throw Exception("No window backend installed");
    return *WS().Backend;
}
