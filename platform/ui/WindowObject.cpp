/*
 * Both functions work on the window's record: one writes pointer and kind together, the other
 * compares the kind before giving the pointer out.
 */
#include "platform/ui/WindowObject.h"

#include "platform/ui/WindowState.h"

void SetWindowObjectOfKind(HWND window, const void* kind, void* object)
{
    TWindowRecord* rec = FindRecord(window);
    if (!rec)
        return;
    rec->ObjectKind = object ? kind : nullptr;
    rec->Object = object;
}

void* GetWindowObjectOfKind(HWND window, const void* kind)
{
    const TWindowRecord* rec = FindRecord(window);
    return rec && rec->Object && rec->ObjectKind == kind ? rec->Object : nullptr;
}
