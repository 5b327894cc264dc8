// Popup menus under the window system's names: a menu is a list of items (a string with an
// optional & before its accelerator letter, "&&" for a plain ampersand, or a separator), with
// at most one default item, shown by TrackPopupMenu until the user chooses or dismisses it.
//
// TrackPopupMenu is modal: it shows the menu as a top-level popup window of its own (class
// "#32768", topmost, never active) with its top-left corner at (x, y), or flipped to the
// left of x and above y where the menu would leave the screen, then pushed inside it. While
// the menu is open it takes every key and pointer event of the display (the backend grabs
// them), and the other windows go on getting their timers and paint. The user
// - moves the highlight with the pointer, the Up and Down keys (they wrap and skip
//   separators), Home and End;
// - chooses with a release of the left button over an item (of the right button too with
//   TPM_RIGHTBUTTON), with Enter on the highlighted item, or with an item's accelerator
//   letter (several items with the same letter: the letter moves the highlight among them);
// - dismisses with Escape or a press of any button outside the menu (the press is used up).
// Grayed items are drawn grey and cannot be chosen. After the menu has closed, a chosen
// command is posted to the owner as WM_COMMAND (wParam: high word 0, low word the
// identifier; lParam 0); with TPM_RETURNCMD it is returned instead and nothing is posted.
// A dismissed menu posts nothing. A WM_QUIT that arrives while the menu is open dismisses
// it and stays pending for the program's own loop.
//
// Results: TrackPopupMenu answers FALSE for a menu that does not exist or has no items, an
// owner that is not a window of ours, while another menu is open, when the display gives no
// pointer and keyboard to the menu, and when the owner is destroyed while the menu is open.
// Otherwise it answers TRUE, or with TPM_RETURNCMD the chosen identifier (0: dismissed).
// The rectangle argument is ignored, as is reserved. A destroyed menu is refused by every
// call; destroying a menu while it is open dismisses it.
#pragma once

#include "platform/ui/Messages.h"

#include <optional>
#include <string>
#include <vector>

HMENU CreatePopupMenu(); // 0 on failure
// flags: MF_STRING (text required) or MF_SEPARATOR (text ignored), with MF_GRAYED or
// MF_DISABLED (both: not choosable). Other flags (bitmaps, owner-drawn, submenus, check
// marks) are not supported: FALSE.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, const char* text);
// Makes the item with the identifier item (byPosition 0) or at position item (byPosition
// not 0) the default, drawn bold; item (UINT)-1 takes the default away. FALSE when there is
// no such item or it is a separator.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const TRect* rect);
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
int GetMenuItemCount(HMENU menu); // -1 for a menu that does not exist

// The menu TrackPopupMenu shows at this moment, as the user sees it (for tests and tools).
struct TPopupMenuItemView {
    UINT_PTR Id = 0;
    std::string Text; // as appended, accelerator marks included
    bool Separator = false;
    bool Grayed = false;
    bool Default = false;
    TRect Rect; // screen coordinates
};
struct TPopupMenuView {
    HMENU Menu = 0;
    HWND Window = 0; // the popup window that shows it
    HWND Owner = 0;
    TRect Rect; // screen coordinates
    int Highlighted = -1; // item index, -1 for none
    std::vector<TPopupMenuItemView> Items;
};
// Null when no menu is open.
std::optional<TPopupMenuView> OpenPopupMenu();
