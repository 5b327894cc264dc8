// The foreground window through the window manager's _NET_ACTIVE_WINDOW: read from the
// root, requested with a ClientMessage to the root. Without a window manager that keeps
// the property, the input focus stands in for it and a request sets the focus directly.
#pragma once

#include <X11/Xlib.h>

class TX11Display;

Window ActiveX11Window(TX11Display& display);
void ActivateX11Window(TX11Display& display, Window window);
// True when a window manager announces EWMH support (_NET_SUPPORTING_WM_CHECK).
bool HasEwmhWindowManager(TX11Display& display);
