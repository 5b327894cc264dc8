// The look of an open popup menu, as the classic menus of our dialogs: a grey face in a
// raised two-pixel edge, items in the dialog font with the accelerator letter underlined,
// the default item bold, grayed items embossed, a navy highlight bar with white text, and
// separators as a grey line over a white one. Used by the menu window (MenuTracking.cpp).
#pragma once

#include "platform/gdi/Canvas.h"
#include "platform/ui/WindowState.h"

#include <string>
#include <vector>

// Client size of the menu window and each item's rectangle in it.
struct TMenuLayout {
    TSize Size;
    std::vector<TRect> ItemRects;
};

TMenuLayout LayoutMenu(const TMenuRecord& menu);
void PaintMenu(TCanvas& canvas, const TMenuRecord& menu, const TMenuLayout& layout, int highlighted);

// The accelerator letter (the character after the first single &), lower case; 0 for none.
char MenuAccelerator(const std::string& text);
