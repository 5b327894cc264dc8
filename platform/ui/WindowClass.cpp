// Window classes: a table of class records by case-insensitive name.
#include "platform/ui/WindowState.h"

// Needs a name and a procedure. A name already taken in any mix of case is refused, so the first
// registration stays.
ATOM RegisterClass(const WNDCLASS& wc)
{
    if (wc.lpszClassName.empty() || !wc.lpfnWndProc)
        return 0;
    auto key = LowerName(wc.lpszClassName);
    auto& classes = WS().Classes;
    if (classes.count(key))
        return 0;
    classes[key] = wc;
    return ATOM(classes.size());
}

bool UnregisterClass(const std::string& className)
{
    auto key = LowerName(className);
    // A class cannot be removed while a window of it exists.
    for (auto& [handle, rec] : WS().Windows)
        if (LowerName(rec->ClassName) == key)
            return false;
    return WS().Classes.erase(key) > 0;
}

bool GetClassInfo(const std::string& className, WNDCLASS& wc)
{
    auto it = WS().Classes.find(LowerName(className));
    if (it == WS().Classes.end())
        return false;
    // The caller gets a copy; changing it leaves the registered class alone.
    wc = it->second;
    return true;
}
