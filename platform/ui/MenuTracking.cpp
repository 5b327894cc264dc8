// TrackPopupMenu: the menu window, its input and the modal loop that runs while it is open.
#include "platform/ui/MenuDrawing.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowState.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* MenuClass = "#32768";

// The one menu that is open: a copy of its items as they were when it opened.
struct TTracking {
    HMENU Menu = 0;
    HWND Owner = 0;
    UINT Flags = 0;
    HWND Window = 0;
    TMenuRecord Items;
    TMenuLayout Layout;
    int Highlighted = -1;
    bool Done = false;
    bool Chosen = false;
    UINT_PTR Command = 0;
};

// Points at the TTracking on the stack of TrackPopupMenu while a menu is open, null otherwise.
// TMenuSession sets and clears it, and a second TrackPopupMenu is refused while it is set.
TTracking* Current = nullptr;

bool IsSeparator(const TMenuItemRecord& item)
{
    return (item.Flags & MF_SEPARATOR) != 0;
}

// Grayed items fail here but pass IsSeparator, so they can be highlighted and not chosen.
bool Choosable(const TMenuItemRecord& item)
{
    return (item.Flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) == 0;
}

// The item under a point of the menu's client area; -1 for none, a separator or the edge.
int ItemAt(const TTracking& t, TPoint p)
{
    for (size_t i = 0; i < t.Layout.ItemRects.size(); ++i)
        if (t.Layout.ItemRects[i].Contains(p))
            return IsSeparator(t.Items.Items[i]) ? -1 : int(i);
    return -1;
}

// Repaints only on a change, so pointer moves within one item cost nothing.
void SetHighlight(TTracking& t, int index)
{
    if (index == t.Highlighted)
        return;
    t.Highlighted = index;
    InvalidateRect(t.Window, nullptr, false);
}

// Ends the loop with a choice. An index of -1 or a grayed item is ignored and the menu stays open.
// Chosen is kept apart from Command because an identifier may be 0.
void Choose(TTracking& t, int index)
{
    if (index < 0 || !Choosable(t.Items.Items[size_t(index)]))
        return;
    t.Chosen = true;
    t.Command = t.Items.Items[size_t(index)].Id;
    t.Done = true;
}

// The next item that is not a separator, from (not including) index in direction step,
// wrapping around; from -1 the first (step 1) or the last (step -1).
int NextItem(const TTracking& t, int index, int step)
{
    int n = int(t.Items.Items.size());
    // With no highlight the walk starts just outside the list: for 3 items, -1 steps down to 0 and
    // 3 steps up to 2.
    int at = index < 0 ? (step > 0 ? -1 : n) : index;
    for (int k = 0; k < n; ++k) {
        // The remainder of a negative number is negative, so n is added before the second one:
        // from 0 upwards in 3 items, -1 becomes 2. At most n steps are made, so a menu of
        // separators alone ends with -1.
        at = ((at + step) % n + n) % n;
        if (!IsSeparator(t.Items.Items[size_t(at)]))
            return at;
    }
    return -1;
}

void OnKey(TTracking& t, WPARAM key)
{
    switch (key) {
    case VK_DOWN:
        SetHighlight(t, NextItem(t, t.Highlighted, 1));
        break;
    case VK_UP:
        SetHighlight(t, NextItem(t, t.Highlighted, -1));
        break;
    case VK_HOME:
        SetHighlight(t, NextItem(t, -1, 1));
        break;
    case VK_END:
        SetHighlight(t, NextItem(t, -1, -1));
        break;
    case VK_RETURN:
        Choose(t, t.Highlighted);
        break;
    case VK_ESCAPE:
        t.Done = true;
        break;
    default:
        break;
    }
}

// An accelerator letter chooses its item; shared by several items it moves the highlight
// to the next of them.
void OnChar(TTracking& t, WPARAM ch)
{
    // 0 is what MenuAccelerator answers for an item without a letter, so it would match all of
    // those; tolower is only defined for values up to 0xFF here.
    if (ch == 0 || ch > 0xFF)
        return;
    char wanted = char(std::tolower(int(ch)));
    std::vector<int> matches;
    for (size_t i = 0; i < t.Items.Items.size(); ++i)
        if (!IsSeparator(t.Items.Items[i]) && MenuAccelerator(t.Items.Items[i].Text) == wanted)
            matches.push_back(int(i));
    if (matches.empty())
        return;
    // A single match that is grayed only takes the highlight, and the menu stays open.
    if (matches.size() == 1) {
        if (Choosable(t.Items.Items[size_t(matches[0])]))
            Choose(t, matches[0]);
        else
            SetHighlight(t, matches[0]);
        return;
    }
    // The matches are in ascending order, so this finds the first one after the highlight. With
    // matches 1, 4 and 6, a highlight on 4 moves to 6, on 6 wraps to 1, and none (-1) gives 1.
    auto next = std::upper_bound(matches.begin(), matches.end(), t.Highlighted);
    SetHighlight(t, next == matches.end() ? matches.front() : *next);
}

LRESULT MenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TTracking* t = Current;
    // Messages sent while the window is being created arrive before Window is filled in, and those
    // of its destruction by TMenuSession after Current is cleared; both get the default handling.
    if (!t || t->Window != window)
        return DefWindowProc(window, message, wParam, lParam);
    // Only meaningful for the mouse messages; the other cases do not use it.
    TPoint p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    TRect client { 0, 0, t->Layout.Size.cx, t->Layout.Size.cy };
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, ps);
        PaintMenu(*dc, t->Items, t->Layout, t->Highlighted);
        EndPaint(window, ps);
        return 0;
    }
    // PaintMenu fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY:
        // Gone with its owner: the loop ends, woken by a message of its own.
        t->Done = true;
        PostMessage(0, WM_NULL, 0, 0);
        return 0;
    case WM_MOUSEMOVE:
        SetHighlight(*t, ItemAt(*t, p));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // InputGrab sends presses anywhere on the screen to this window, so one outside the menu
        // arrives here with coordinates beyond the client area and goes no further.
        if (!client.Contains(p))
            t->Done = true;
        else
            SetHighlight(*t, ItemAt(*t, p));
        return 0;
    // No earlier press inside the menu is needed, so a button held since before the menu opened
    // can be dragged to an item and released there.
    case WM_LBUTTONUP:
        Choose(*t, ItemAt(*t, p));
        return 0;
    case WM_RBUTTONUP:
        if (t->Flags & TPM_RIGHTBUTTON)
            Choose(*t, ItemAt(*t, p));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKey(*t, wParam);
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        OnChar(*t, wParam);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Top-left corner of a menu of the given size opened at (x, y): flipped to the left of x
// and above y where it would leave the screen, then kept inside it.
TPoint PlaceMenu(int x, int y, TSize size)
{
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 800 wide, a menu 100 wide opened at 750 flips to 650.
    int left = x + size.cx > screenWidth ? x - size.cx : x;
    int top = y + size.cy > screenHeight ? y - size.cy : y;
    // The inner max keeps the upper bound from going below 0 for a menu larger than the screen,
    // which clamp does not allow; such a menu starts at 0.
    left = std::clamp(left, 0, std::max(0, screenWidth - size.cx));
    top = std::clamp(top, 0, std::max(0, screenHeight - size.cy));
    return { left, top };
}

// Ends what an open menu holds, however the loop ends (a test screen that stalls throws).
class TMenuSession {
public:
    explicit TMenuSession(TTracking& t)
        : FTracking(t)
    {
        Current = &t;
    }
    ~TMenuSession()
    {
        auto& s = WS();
        // Cleared before DestroyWindow, so that the WM_DESTROY it causes does not post a wake-up
        // message for a loop that has already ended.
        Current = nullptr;
        if (FGrabbed)
            WindowBackend().ReleasePopupInput();
        if (s.InputGrab == FTracking.Window)
            s.InputGrab = 0;
        // The window may already have gone with its owner.
        if (FTracking.Window && IsWindow(FTracking.Window))
            DestroyWindow(FTracking.Window);
    }
    // Routes input to the menu before asking the backend, so events that arrive in between already
    // find it. After a refusal the destructor still resets InputGrab but does not release a grab
    // that was never given.
    bool Grab()
    {
        WS().InputGrab = FTracking.Window;
        FGrabbed = WindowBackend().GrabPopupInput(FTracking.Window);
        return FGrabbed;
    }

private:
    TTracking& FTracking;
    bool FGrabbed = false;
};

} // namespace

// Checks the arguments, copies the menu, runs the loop inside a TMenuSession and reports the
// result only when that session has ended, so the owner hears of a command after the menu window
// is gone.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const TRect*)
{
    auto& s = WS();
    auto found = s.Menus.find(menu);
    TWindowRecord* ownerRec = FindRecord(owner);
    if (found == s.Menus.end() || found->second.Items.empty() || !ownerRec || Current)
        return 0;
    WNDCLASS wc;
    if (!GetClassInfo(MenuClass, wc)) {
        wc.lpfnWndProc = MenuProc;
        wc.lpszClassName = MenuClass;
        RegisterClass(wc);
    }

    TTracking t;
    t.Menu = menu;
    t.Owner = owner;
    t.Flags = flags;
    // A copy, because handlers running in the loop may append to the menu or destroy it.
    t.Items = found->second;
    t.Layout = LayoutMenu(t.Items);
    bool quit = false;
    int quitCode = 0;
    {
        TMenuSession session(t);
        TPoint at = PlaceMenu(x, y, t.Layout.Size);
        // WS_POPUP alone has no border or caption, so the layout size serves as the window size
        // and both share one origin.
        t.Window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, MenuClass, "", WS_POPUP, at.X,
            at.Y, t.Layout.Size.cx, t.Layout.Size.cy, owner);
        if (!t.Window)
            return 0;
        ShowWindow(t.Window, SW_SHOWNA);
        UpdateWindow(t.Window);
        if (!session.Grab())
            return 0;
        MSG msg;
        // Checked again after each message, since its handler may have destroyed the menu, its
        // window or the owner. GetMessage waits, so whoever ends the menu from outside its input
        // must also post a message.
        while (!t.Done && IsMenu(menu) && IsWindow(t.Window) && FindRecord(owner)) {
            // 0 means WM_QUIT has been taken from the queue. Its code is kept and posted again
            // after the menu has closed, so the outer loop still ends.
            if (GetMessage(msg, 0, 0, 0) == 0) {
                quit = true;
                quitCode = int(msg.wParam);
                break;
            }
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
    if (quit)
        PostQuitMessage(quitCode);
    if (!FindRecord(owner))
        return 0;
    bool chosen = t.Chosen && !quit;
    if (flags & TPM_RETURNCMD)
        return chosen ? BOOL(t.Command) : 0;
    // Only the low word is posted: identifier 0x10005 arrives as 5.
    if (chosen)
        PostMessage(owner, WM_COMMAND, WPARAM(LOWORD(t.Command)), 0);
    return 1;
}

// Only marks the menu as done; TrackPopupMenu does the closing itself. The WM_NULL wakes its loop,
// which may be waiting with an empty queue.
void EndMenuIfOpen(HMENU menu)
{
    if (Current && Current->Menu == menu) {
        Current->Done = true;
        PostMessage(0, WM_NULL, 0, 0);
    }
}

std::optional<TPopupMenuView> OpenPopupMenu()
{
    TTracking* t = Current;
    // During creation Current is set but Window is still 0, which counts as no open menu.
    if (!t || !t->Window)
        return std::nullopt;
    TPopupMenuView view;
    view.Menu = t->Menu;
    view.Window = t->Window;
    view.Owner = t->Owner;
    GetWindowRect(t->Window, view.Rect);
    view.Highlighted = t->Highlighted;
    for (size_t i = 0; i < t->Items.Items.size(); ++i) {
        const TMenuItemRecord& item = t->Items.Items[i];
        TPopupMenuItemView v;
        v.Id = item.Id;
        v.Text = item.Text;
        v.Separator = IsSeparator(item);
        v.Grayed = (item.Flags & (MF_GRAYED | MF_DISABLED)) != 0;
        v.Default = int(i) == t->Items.Default;
        // The layout is relative to the menu window, so its top-left corner on the screen is
        // added.
        v.Rect = t->Layout.ItemRects[i].Offset(view.Rect.Left, view.Rect.Top);
        view.Items.push_back(std::move(v));
    }
    return view;
}
