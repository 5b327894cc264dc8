// Icon handles: copies of pictures kept under numbers that live until DestroyIcon.
#include "platform/ui/WindowSystem.h"

#include "platform/core/Exceptions.h"

#include <map>

namespace {

// Handles count up from 1 and a destroyed one is not given out again, so a stale handle finds
// nothing.
struct TIconTable {
    std::map<HICON, TIcon> Icons;
    HICON Next = 1;
};

TIconTable& Icons()
{
    static TIconTable table;
    return table;
}

} // namespace

HICON CreateIconHandle(const TIcon& icon)
{
    if (icon.Empty())
        return 0;
    auto& t = Icons();
    // Next is 0 only once the numbers have wrapped round; 0 must stay the answer for failure.
    if (t.Next == 0)
        throw EOutOfResources("Out of system resources");
    HICON handle = t.Next++;
    t.Icons.emplace(handle, icon);
    return handle;
}

bool DestroyIcon(HICON icon)
{
    return Icons().Icons.erase(icon) != 0;
}

// The pointer stays valid until DestroyIcon, since map entries do not move when others come and
// go.
const TIcon* IconFromHandle(HICON icon)
{
    auto& t = Icons();
    auto it = t.Icons.find(icon);
    return it == t.Icons.end() ? nullptr : &it->second;
}
