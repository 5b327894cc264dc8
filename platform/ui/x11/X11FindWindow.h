// FindWindow across the display: searches every window below the root, at any depth (a
// window manager puts mapped windows inside its frames; unmapped ones stay on the root),
// mapped or not, for one whose WM_CLASS class part and WM_NAME match.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

class TX11Display;

// An absent class or title matches any. The children of a window are tried (in stacking
// order from the bottom) before any of their descendants; 0 when nothing matches. Windows that vanish during the walk
// are skipped.
Window FindX11Window(
    TX11Display& display, const std::optional<std::string>& className, const std::optional<std::string>& title);

// The WM_CLASS class part and WM_NAME of a window (_NET_WM_NAME when WM_NAME is missing);
// nullopt when the window has none or no longer exists.
std::optional<std::string> X11WindowClass(TX11Display& display, Window window);
std::optional<std::string> X11WindowTitle(TX11Display& display, Window window);
