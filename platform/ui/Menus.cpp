// Popup menu records: creating, filling, the default item and destroying. Showing a menu is
// in MenuTracking.cpp.
#include "platform/ui/Menus.h"

#include "platform/ui/WindowState.h"

namespace {

// MF_STRING is 0 and needs no entry here; a flag outside this set makes AppendMenuA refuse the
// item.
constexpr UINT SupportedItemFlags = MF_GRAYED | MF_DISABLED | MF_SEPARATOR;

TMenuRecord* FindMenu(HMENU menu)
{
    auto& menus = WS().Menus;
    auto it = menus.find(menu);
    return it == menus.end() ? nullptr : &it->second;
}

} // namespace

HMENU CreatePopupMenu()
{
    auto& s = WS();
    HMENU menu = s.NextMenu++;
    s.Menus[menu] = TMenuRecord {};
    return menu;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, const char* text)
{
    TMenuRecord* rec = FindMenu(menu);
    if (!rec || (flags & ~SupportedItemFlags) != 0)
        return 0;
    TMenuItemRecord item;
    item.Flags = flags;
    // A separator keeps the default identifier and an empty text, whatever was passed. A refused
    // item leaves the menu unchanged.
    if (!(flags & MF_SEPARATOR)) {
        if (!text)
            return 0;
        item.Id = id;
        item.Text = text;
    }
    rec->Items.push_back(std::move(item));
    return 1;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    TMenuRecord* rec = FindMenu(menu);
    if (!rec)
        return 0;
    if (item == UINT(-1)) {
        rec->Default = -1;
        return 1;
    }
    int index = -1;
    if (byPosition) {
        if (item < rec->Items.size())
            index = int(item);
    } else {
        // The first item with the identifier wins if several share it. Separators are passed over,
        // as their identifier is not one the caller gave.
        for (size_t i = 0; i < rec->Items.size() && index < 0; ++i)
            if (!(rec->Items[i].Flags & MF_SEPARATOR) && rec->Items[i].Id == item)
                index = int(i);
    }
    // Catches a separator named by position; a refused call keeps the previous default.
    if (index < 0 || (rec->Items[size_t(index)].Flags & MF_SEPARATOR))
        return 0;
    rec->Default = index;
    return 1;
}

BOOL DestroyMenu(HMENU menu)
{
    if (WS().Menus.erase(menu) == 0)
        return 0;
    // The record may go first because the open menu works on its own copy; this call then makes
    // its loop end.
    EndMenuIfOpen(menu);
    return 1;
}

BOOL IsMenu(HMENU menu)
{
    return FindMenu(menu) ? 1 : 0;
}

int GetMenuItemCount(HMENU menu)
{
    TMenuRecord* rec = FindMenu(menu);
    return rec ? int(rec->Items.size()) : -1;
}
