// The grabs of an open popup menu: its window gets every pointer and key event of the display
// (owner events off, so presses on other windows, ours included, reach the menu and close
// it). Asked for right after the menu is mapped; another client's grab is retried for a
// short while, then the menu gives up.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

class TX11Display;

// True when both grabs are held; a half success is undone.
bool GrabForPopup(TX11Display& display, Window window,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(500),
    std::chrono::milliseconds retryInterval = std::chrono::milliseconds(20));
// Releases both grabs; the server has processed the release when it returns.
void UngrabForPopup(TX11Display& display);
