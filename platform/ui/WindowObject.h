// The object behind a window: the form control of a control's window, the state of a message
// box. Each is kept with the kind of object it is, and a window gives it out only to someone
// asking for that same kind: a control looking at the focused window gets nothing when that
// window is a message box, never the box's state taken for a control. GWLP_USERDATA stays the
// window's free word for callers and is not used for this.
#pragma once

#include "platform/ui/Types.h"

// One tag per kind of object; its address is what tells the kinds apart.
template <typename T> struct TWindowObjectKind {
    static inline const char Tag = 0;
};

// The window's object and its kind; a null object takes it away. No effect on a window that
// does not exist.
void SetWindowObjectOfKind(HWND window, const void* kind, void* object);
// The window's object when it is of that kind, else null.
void* GetWindowObjectOfKind(HWND window, const void* kind);

template <typename T> void SetWindowObject(HWND window, T* object)
{
    SetWindowObjectOfKind(window, &TWindowObjectKind<T>::Tag, object);
}

template <typename T> T* GetWindowObject(HWND window)
{
    return static_cast<T*>(GetWindowObjectOfKind(window, &TWindowObjectKind<T>::Tag));
}
