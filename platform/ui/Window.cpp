// Window records: creation and destruction, parents and owners, geometry, visibility,
// enabled state, text and the per-window values.
#include "platform/ui/WindowState.h"

#include <algorithm>
#include <optional>

namespace {

// Sends the new position, then the client size. The handle is copied first because a WM_MOVE
// handler may destroy the window and its record with it; the IsWindow test then keeps WM_SIZE from
// being sent.
void NotifyMoveAndSize(TWindowRecord& rec, bool moved = true, bool sized = true)
{
    TRect client;
    GetClientRect(rec.Handle, client);
    HWND h = rec.Handle;
    if (moved)
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(rec.Rect.Left, rec.Rect.Top));
    if (sized && IsWindow(h))
        SendMessage(h, WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
}

// The client area with its origin at 0,0. A child has no frame, so it is the whole rectangle;
// otherwise the frame insets come off and the result stops at zero: with 4 on each side, a width
// of 100 gives 92 and a width of 6 gives 0.
TRect ClientSizeOf(const TWindowRecord& rec)
{
    if (rec.IsChild())
        return { 0, 0, rec.Rect.Width(), rec.Rect.Height() };
    auto in = InsetsOf(rec);
    return { 0, 0, std::max(0, rec.Rect.Width() - in.Left - in.Right),
        std::max(0, rec.Rect.Height() - in.Top - in.Bottom) };
}

TNativeWindowInfo NativeInfo(const TWindowRecord& rec)
{
    TNativeWindowInfo info;
    info.ClassName = rec.ClassName;
    info.Title = rec.Text;
    info.Style = rec.Style;
    info.ExStyle = rec.ExStyle;
    info.WindowRect = rec.Rect;
    info.ForeignParent = rec.ForeignParent;
    info.Owner = rec.Owner;
    return info;
}

bool IsForeign(HWND window)
{
    // Our own records are checked first, so the backend is asked only about handles that are not
    // ours.
    return window != 0 && !FindRecord(window) && HasWindowBackend() && WindowBackend().IsForeignWindow(window);
}

// The owner a top-level window gets for a parent handle: the top-level of a window of ours,
// a window of another program as it is, none for the desktop, or nullopt when the handle
// names no window.
std::optional<HWND> OwnerFor(HWND parent)
{
    if (parent == 0 || parent == DesktopHandle)
        return HWND(0);
    if (FindRecord(parent))
        return GetAncestorTopLevel(parent);
    if (IsForeign(parent))
        return parent;
    return std::nullopt;
}

// Gives a top-level window a new owner; false when that would make it own itself.
bool ChangeOwner(TWindowRecord& rec, HWND owner)
{
    // Climbs the owner chain from the proposed owner and refuses if it meets this window. If A
    // owns B, making B the owner of A visits B, then A, and stops there. A foreign owner has no
    // record, so the climb ends at it.
    for (HWND h = owner; h != 0;) {
        if (h == rec.Handle)
            return false;
        auto* above = FindRecord(h);
        h = above ? above->Owner : 0;
    }
    if (rec.Owner == owner)
        return true;
    rec.Owner = owner;
    WindowBackend().SetNativeOwner(rec.Handle, owner);
    return true;
}

// Parent area the window covered, invalidated when it moves or hides.
void InvalidateUnder(const TWindowRecord& rec)
{
    // Reads the record's current parent and rectangle, so callers must run it before they change
    // either one.
    if (!rec.IsChild())
        return;
    if (auto* parent = FindRecord(rec.Parent))
        InvalidateTree(*parent, rec.Rect, true);
}

void RaiseTopLevel(TWindowRecord& rec)
{
    auto& z = WS().TopLevels;
    // The list runs from bottom to top. The handle is taken out first so that it appears once and
    // the search below cannot stop at the window itself.
    z.erase(std::remove(z.begin(), z.end(), rec.Handle), z.end());
    // Topmost windows stay above the others.
    bool topmost = (rec.ExStyle & WS_EX_TOPMOST) != 0;
    auto at = z.end();
    // A window that is not topmost goes just below the first topmost one: raising A in [A, B, T],
    // with T topmost, gives [B, A, T]. The extended style must therefore be up to date before this
    // is called.
    if (!topmost)
        at = std::find_if(z.begin(), z.end(), [](HWND h) {
            auto* r = FindRecord(h);
            return r && (r->ExStyle & WS_EX_TOPMOST);
        });
    z.insert(at, rec.Handle);
    WindowBackend().RaiseNativeWindow(rec.Handle);
}

// Passes activation on when the active window hides or is destroyed: to its visible owner, else to
// the highest visible and enabled top-level window. The window itself is skipped by handle, since
// during destruction it is still listed and may still count as visible.
void ActivateNextAfterHide(HWND hidden)
{
    auto& s = WS();
    if (s.Active != hidden)
        return;
    auto* rec = FindRecord(hidden);
    HWND next = 0;
    if (rec && rec->Owner && IsWindowVisible(rec->Owner))
        next = rec->Owner;
    else
        for (auto it = s.TopLevels.rbegin(); it != s.TopLevels.rend(); ++it)
            if (*it != hidden && IsWindowVisible(*it) && IsWindowEnabled(*it)) {
                next = *it;
                break;
            }
    if (next)
        SetActiveWindow(next);
    else {
        s.Active = 0;
        // Focus is cleared before the message goes out, so a WM_KILLFOCUS handler that sets a new
        // focus does not have it overwritten here.
        if (s.Focus && GetAncestorTopLevel(s.Focus) == hidden) {
            HWND f = s.Focus;
            s.Focus = 0;
            SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
    }
}

} // namespace

TFrameInsets InsetsOf(const TWindowRecord& rec)
{
    if (rec.IsChild() || rec.ForeignParent)
        return {};
    return FrameInsets(rec.Style, rec.ExStyle);
}

// Adds up the child offsets on the way to the top-level window, whose own position is left out: a
// button at (10,20) in a panel at (5,5) gives (15,25). If a parent's record is not found, the
// climb ends at the last window reached, so topLevel is always filled with a real record.
TPoint OriginInTopLevel(const TWindowRecord& rec, TWindowRecord** topLevel)
{
    TPoint p;
    const TWindowRecord* r = &rec;
    while (r->IsChild()) {
        p.X += r->Rect.Left;
        p.Y += r->Rect.Top;
        auto* parent = FindRecord(r->Parent);
        if (!parent)
            break;
        r = parent;
    }
    if (topLevel)
        *topLevel = const_cast<TWindowRecord*>(r);
    return p;
}

// At each level the rectangle is moved into the parent's coordinates and cut to the parent's
// client area. A child 50 wide at left 80 in a parent 100 wide spans 80 to 130 and is cut to 80 to
// 100. Siblings lying on top are not taken into account.
TRect VisibleBoundsInTopLevel(const TWindowRecord& rec)
{
    TRect bounds = ClientSizeOf(rec);
    const TWindowRecord* r = &rec;
    TPoint offset;
    while (r->IsChild()) {
        offset.X += r->Rect.Left;
        offset.Y += r->Rect.Top;
        auto* parent = FindRecord(r->Parent);
        if (!parent)
            break;
        bounds = bounds.Offset(r->Rect.Left, r->Rect.Top);
        bounds = IntersectRect(bounds, ClientSizeOf(*parent));
        r = parent;
    }
    return bounds;
}

// Child offsets, then the top-level position and its frame insets: a child at (10,20) in a window
// at (100,50) with insets of 4 left and 24 top starts at (114,94). Under a foreign parent the
// rectangle is relative to that host, so the host's position is added when the backend can give
// it.
TPoint ClientOriginOnScreen(const TWindowRecord& rec)
{
    TWindowRecord* top = nullptr;
    TPoint p = OriginInTopLevel(rec, &top);
    auto in = InsetsOf(*top);
    p.X += top->Rect.Left + in.Left;
    p.Y += top->Rect.Top + in.Top;
    if (top->ForeignParent)
        if (auto host = WindowBackend().ForeignWindowRect(top->ForeignParent)) {
            p.X += host->Left;
            p.Y += host->Top;
        }
    return p;
}

// Checks class and parent before anything is registered, then stores the record, creates the
// native window for a top-level one, and sends WM_CREATE, the move and size messages and finally
// the show. Handlers can destroy the window at each of these steps, so the handle is checked again
// before it is used.
HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName, DWORD style, int x,
    int y, int width, int height, HWND parent, void* param)
{
    auto& s = WS();
    WNDCLASS wc;
    if (!GetClassInfo(className, wc))
        return 0;
    auto rec = std::make_unique<TWindowRecord>();
    rec->ClassName = wc.lpszClassName;
    rec->Proc = wc.lpfnWndProc;
    rec->ClassStyle = wc.style;
    rec->Background = wc.hbrBackground;
    rec->Cursor = wc.hCursor;
    rec->Text = windowName;
    rec->ExStyle = exStyle;
    bool wantVisible = (style & WS_VISIBLE) != 0;
    // The visible bit is held back until the end. If it were set now, ShowWindow would see no
    // change and skip the messages, the native show and the painting.
    rec->Style = style & ~WS_VISIBLE;
    rec->Rect = Bounds(x, y, std::max(0, width), std::max(0, height));
    if (style & WS_CHILD) {
        if (parent == 0)
            return 0;
        if (FindRecord(parent))
            rec->Parent = parent;
        else if (WindowBackend().IsForeignWindow(parent))
            rec->ForeignParent = parent;
        else
            return 0;
    } else {
        // No value means that the handle names no window, which fails the call; a value of 0 is a
        // valid answer and means no owner.
        auto owner = OwnerFor(parent);
        if (!owner)
            return 0;
        rec->Owner = *owner;
    }
    HWND handle = s.NextHandle++;
    rec->Handle = handle;
    // The reference stays good after the move below, because the move hands over the pointer and
    // not the record itself. It must not be used once WM_CREATE has been sent, since a handler may
    // destroy the window.
    TWindowRecord& r = *rec;
    s.Windows[handle] = std::move(rec);
    if (r.IsChild()) {
        FindRecord(r.Parent)->Children.push_back(handle);
    } else {
        r.Backing = std::make_unique<TBitmap>(ClientSizeOf(r).Width(), ClientSizeOf(r).Height());
        // A new window enters at the bottom of the order; showing it raises it.
        s.TopLevels.insert(s.TopLevels.begin(), handle);
        WindowBackend().CreateNativeWindow(handle, NativeInfo(r));
    }
    // Lives only for the duration of the WM_CREATE call, so a handler must copy what it wants to
    // keep.
    CREATESTRUCT cs { param, parent, style, exStyle, x, y, width, height, windowName, className };
    // A handler vetoes the creation by returning -1.
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    if (!IsWindow(handle))
        return 0;
    NotifyMoveAndSize(*FindRecord(handle));
    if (wantVisible && IsWindow(handle))
        ShowWindow(handle, SW_SHOW);
    return IsWindow(handle) ? handle : 0;
}

// Takes down owned windows, then this window's activation, then sends WM_DESTROY, then destroys
// the children, and only then removes the record. Handlers for WM_DESTROY thus still find the
// window and its children in place.
bool DestroyWindow(HWND window)
{
    auto& s = WS();
    auto* rec = FindRecord(window);
    // The flag turns away a nested call for the same window, for example from its own WM_DESTROY
    // handler, which would otherwise recurse.
    if (!rec || rec->Destroying)
        return false;
    rec->Destroying = true;
    // Owned top-level windows go first, as the window system destroys them with their owner.
    std::vector<HWND> owned;
    // The handles are collected first because each destruction removes entries from the list being
    // walked.
    for (HWND h : s.TopLevels)
        if (auto* o = FindRecord(h); o && o->Owner == window)
            owned.push_back(h);
    for (HWND h : owned)
        DestroyWindow(h);
    if (rec->Visible())
        InvalidateUnder(*rec);
    if (!rec->IsChild())
        ActivateNextAfterHide(window);
    SendMessage(window, WM_DESTROY, 0, 0);
    rec = FindRecord(window);
    if (!rec)
        return true;
    // Walks a copy, since each child erases itself from the parent's list as it goes. The last
    // added child goes first.
    auto children = rec->Children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        DestroyWindow(*it);
    rec = FindRecord(window);
    if (!rec)
        return true;
    RemoveTimersOf(window);
    ForgetWindowInInput(window);
    if (rec->IsChild()) {
        if (auto* parent = FindRecord(rec->Parent)) {
            auto& c = parent->Children;
            c.erase(std::remove(c.begin(), c.end(), window), c.end());
        }
    } else {
        auto& z = s.TopLevels;
        z.erase(std::remove(z.begin(), z.end(), window), z.end());
        WindowBackend().DestroyNativeWindow(window);
    }
    // Done after the handlers have run, so messages they posted to this window are dropped as
    // well.
    std::erase_if(s.Posted, [window](const MSG& m) { return m.hwnd == window; });
    // Frees the record; pointers and references to it are invalid from here on.
    s.Windows.erase(window);
    return true;
}

bool IsWindow(HWND window)
{
    if (window == DesktopHandle)
        return true;
    if (FindRecord(window))
        return true;
    return window != 0 && HasWindowBackend() && WindowBackend().IsForeignWindow(window);
}

// True at any depth below parent, but not for the window itself. Owner links are not followed, so
// an owned top-level window is not a child of its owner.
bool IsChild(HWND parent, HWND window)
{
    auto* rec = FindRecord(window);
    while (rec && rec->IsChild()) {
        if (rec->Parent == parent)
            return true;
        rec = FindRecord(rec->Parent);
    }
    return false;
}

// For a window that is not a child this gives the owner, and the foreign host only when there is
// no owner.
HWND GetParent(HWND window)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return 0;
    if (rec->IsChild())
        return rec->Parent;
    return rec->Owner ? rec->Owner : rec->ForeignParent;
}

HWND GetWindow(HWND window, UINT command)
{
    auto* rec = FindRecord(window);
    if (!rec || command != GW_OWNER || rec->IsChild())
        return 0;
    return rec->Owner;
}

// Uses the climb in OriginInTopLevel and drops the offset; a top-level window gives itself.
HWND GetAncestorTopLevel(HWND window)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return 0;
    TWindowRecord* top = nullptr;
    OriginInTopLevel(*rec, &top);
    return top->Handle;
}

// Moves a child between windows of ours and returns the old parent, or 0 when refused. A new
// parent that is the window itself or lies inside it is refused, as the parent chain would become
// a loop. The rectangle keeps its numbers and is now read relative to the new parent.
HWND SetParent(HWND window, HWND newParent)
{
    auto* rec = FindRecord(window);
    auto* parent = FindRecord(newParent);
    if (!rec || !rec->IsChild() || !parent || newParent == window || IsChild(window, newParent))
        return 0;
    HWND old = rec->Parent;
    // The uncovered area has to be marked while the record still names the old parent.
    if (rec->Visible())
        InvalidateUnder(*rec);
    auto& c = FindRecord(old)->Children;
    c.erase(std::remove(c.begin(), c.end(), window), c.end());
    // Added at the end, which puts it above its new siblings for WindowFromPoint.
    parent->Children.push_back(window);
    rec->Parent = newParent;
    if (rec->Visible())
        InvalidateTree(*rec, { 0, 0, rec->Rect.Width(), rec->Rect.Height() }, true);
    return old;
}

// Returns whether the window's own visible bit was set before the call, not whether the call
// succeeded.
bool ShowWindow(HWND window, int command)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    bool was = rec->Visible();
    bool show = command != SW_HIDE;
    // With nothing to change, no messages are sent; showing a visible top-level window again only
    // activates it, unless SW_SHOWNA is given.
    if (was == show) {
        if (show && command != SW_SHOWNA && !rec->IsChild())
            SetActiveWindow(window);
        return was;
    }
    // Sent while the style still holds the old state. The handler may destroy the window, hence
    // the new lookup.
    SendMessage(window, WM_SHOWWINDOW, show, 0);
    rec = FindRecord(window);
    if (!rec)
        return was;
    if (show)
        rec->Style |= WS_VISIBLE;
    else
        rec->Style &= ~WS_VISIBLE;
    if (rec->IsChild()) {
        if (show)
            InvalidateTree(*rec, { 0, 0, rec->Rect.Width(), rec->Rect.Height() }, true);
        else {
            InvalidateUnder(*rec);
            // Focus must not stay on a window that can no longer be seen, whether it is this child
            // or one nested in it.
            if (WS().Focus == window || IsChild(window, WS().Focus))
                SetFocus(0);
        }
        return was;
    }
    WindowBackend().ShowNativeWindow(window, show);
    if (show) {
        InvalidateTree(*rec, ClientSizeOf(*rec), true);
        // SW_SHOWNA raises the window too; it only leaves out the activation.
        RaiseTopLevel(*rec);
        if (command != SW_SHOWNA && rec->Enabled())
            SetActiveWindow(window);
    } else
        ActivateNextAfterHide(window);
    return was;
}

// Each window up to and including the top-level one must have its visible bit set, so a shown
// child in a hidden window counts as not visible. The owner's state plays no part.
bool IsWindowVisible(HWND window)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    while (rec) {
        if (!rec->Visible())
            return false;
        if (!rec->IsChild())
            return true;
        rec = FindRecord(rec->Parent);
    }
    return false;
}

// Returns whether the window was disabled before the call, so false can mean either that it was
// enabled or that there is no such window.
bool EnableWindow(HWND window, bool enable)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    bool wasDisabled = !rec->Enabled();
    // Both sides say "disabled": enabling an enabled window compares false with false and returns
    // without sending WM_ENABLE.
    if (wasDisabled == !enable)
        return wasDisabled;
    if (enable)
        rec->Style &= ~WS_DISABLED;
    else {
        rec->Style |= WS_DISABLED;
        // A disabled window gives up the mouse capture it holds.
        if (WS().Capture == window)
            WS().Capture = 0;
    }
    if (!rec->IsChild())
        WindowBackend().SetNativeStyle(window, rec->Style, rec->ExStyle);
    SendMessage(window, WM_ENABLE, enable, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND window)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return IsForeign(window);
    return rec->Enabled();
}

bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint)
{
    return SetWindowPos(window, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Applies the order, then the geometry, then visibility. The handlers run by the move and size
// messages may destroy the window, so the steps after them use only the handle, which ShowWindow
// looks up again.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    TRect old = rec->Rect;
    TRect now = old;
    if (!(flags & SWP_NOMOVE))
        now = Bounds(x, y, now.Width(), now.Height());
    // Starts from the position worked out above, so moving and sizing combine, and either flag
    // alone keeps its half of the old rectangle. Negative sizes become 0.
    if (!(flags & SWP_NOSIZE))
        now = Bounds(now.Left, now.Top, std::max(0, cx), std::max(0, cy));
    if (!rec->IsChild() && !(flags & SWP_NOZORDER)) {
        // The style bit is changed before RaiseTopLevel, which reads it to choose the place in the
        // order. Other values of insertAfter leave the bit alone and just raise the window within
        // its group.
        if (insertAfter == HWND_TOPMOST)
            rec->ExStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            rec->ExStyle &= ~WS_EX_TOPMOST;
        WindowBackend().SetNativeStyle(window, rec->Style, rec->ExStyle);
        RaiseTopLevel(*rec);
    }
    if (now != old) {
        // Marks the parent's area under the old rectangle, so it must come before the new one is
        // stored.
        if (rec->IsChild() && rec->Visible())
            InvalidateUnder(*rec);
        rec->Rect = now;
        if (!rec->IsChild()) {
            TRect client = ClientSizeOf(*rec);
            // The backing bitmap follows the client area, not the outer rectangle, and is resized
            // before the repaint is requested.
            rec->Backing->SetSize(client.Width(), client.Height());
            WindowBackend().MoveNativeWindow(window, now);
        }
        if (rec->Visible())
            InvalidateTree(*rec, ClientSizeOf(*rec), true);
        NotifyMoveAndSize(*rec, now.Left != old.Left || now.Top != old.Top,
            now.Width() != old.Width() || now.Height() != old.Height());
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    return true;
}

bool GetWindowRect(HWND window, TRect& rect)
{
    if (window == DesktopHandle) {
        auto size = WindowBackend().ScreenSize();
        rect = { 0, 0, size.cx, size.cy };
        return true;
    }
    auto* rec = FindRecord(window);
    if (!rec) {
        if (window && HasWindowBackend())
            if (auto r = WindowBackend().ForeignWindowRect(window)) {
                rect = *r;
                return true;
            }
        return false;
    }
    if (rec->IsChild()) {
        // A child has no frame, so its client origin is also its outer corner.
        TPoint p = ClientOriginOnScreen(*rec);
        rect = Bounds(p.X, p.Y, rec->Rect.Width(), rec->Rect.Height());
    } else {
        rect = rec->Rect;
        if (rec->ForeignParent)
            if (auto host = WindowBackend().ForeignWindowRect(rec->ForeignParent))
                rect = rect.Offset(host->Left, host->Top);
    }
    return true;
}

// The rectangle starts at 0,0, so its right and bottom edges are the width and height; the desktop
// and foreign windows answer as well.
bool GetClientRect(HWND window, TRect& rect)
{
    if (window == DesktopHandle)
        return GetWindowRect(window, rect);
    auto* rec = FindRecord(window);
    if (!rec) {
        if (window && HasWindowBackend())
            if (auto r = WindowBackend().ForeignWindowRect(window)) {
                rect = { 0, 0, r->Width(), r->Height() };
                return true;
            }
        return false;
    }
    rect = ClientSizeOf(*rec);
    return true;
}

bool ClientToScreen(HWND window, TPoint& p)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    TPoint o = ClientOriginOnScreen(*rec);
    p.X += o.X;
    p.Y += o.Y;
    return true;
}

bool ScreenToClient(HWND window, TPoint& p)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    TPoint o = ClientOriginOnScreen(*rec);
    p.X -= o.X;
    p.Y -= o.Y;
    return true;
}

// The record and the native title are updated before WM_SETTEXT goes out, so the message is a
// notice and not what stores the text. Its pointer is valid only during the call.
bool SetWindowText(HWND window, const std::string& text)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    rec->Text = text;
    if (!rec->IsChild())
        WindowBackend().SetNativeTitle(window, text);
    SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
}

std::string GetWindowText(HWND window)
{
    auto* rec = FindRecord(window);
    return rec ? rec->Text : std::string();
}

std::string GetClassName(HWND window)
{
    auto* rec = FindRecord(window);
    return rec ? rec->ClassName : std::string();
}

LONG_PTR GetWindowLongPtr(HWND window, int index)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return 0;
    switch (index) {
    case GWL_STYLE:
        return LONG_PTR(rec->Style);
    case GWL_EXSTYLE:
        return LONG_PTR(rec->ExStyle);
    case GWLP_USERDATA:
        return rec->UserData;
    case GWLP_HWNDPARENT:
        return LONG_PTR(rec->IsChild() ? rec->Parent : rec->Owner);
    default:
        return 0;
    }
}

// Returns the previous value, or 0 on failure; a previous value of 0 looks the same to the caller.
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return 0;
    LONG_PTR old = GetWindowLongPtr(window, index);
    switch (index) {
    case GWL_STYLE: {
        // These two bits are kept whatever the caller passes: visibility changes through
        // ShowWindow, with its messages and repainting, and being a child is tied to the parent
        // links.
        DWORD keep = rec->Style & (WS_VISIBLE | WS_CHILD);
        rec->Style = (DWORD(value) & ~(WS_VISIBLE | WS_CHILD)) | keep;
        break;
    }
    case GWL_EXSTYLE:
        rec->ExStyle = DWORD(value);
        break;
    case GWLP_USERDATA:
        rec->UserData = value;
        return old;
    case GWLP_HWNDPARENT: {
        // A child's parent changes only through SetParent, which also updates the child lists.
        if (rec->IsChild())
            return 0;
        auto owner = OwnerFor(HWND(value));
        if (!owner || !ChangeOwner(*rec, *owner))
            return 0;
        return old;
    }
    default:
        return 0;
    }
    if (!rec->IsChild())
        WindowBackend().SetNativeStyle(window, rec->Style, rec->ExStyle);
    return old;
}

WNDPROC SetWindowProc(HWND window, WNDPROC proc)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return nullptr;
    // After the swap, proc holds the former procedure, which the caller can keep and forward
    // messages to.
    std::swap(rec->Proc, proc);
    return proc;
}

// Takes the highest visible top-level window under the point, then goes down one level at a time
// to the topmost child that contains it. A disabled or hidden child is passed over, so the point
// falls to whatever lies behind it or to the parent.
HWND WindowFromPoint(TPoint screen)
{
    auto& z = WS().TopLevels;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        TRect r;
        if (!IsWindowVisible(*it) || !GetWindowRect(*it, r) || !r.Contains(screen))
            continue;
        HWND found = *it;
        bool descend = true;
        while (descend) {
            descend = false;
            auto* rec = FindRecord(found);
            // Child rectangles are relative to the parent's client area, so the screen point is
            // converted anew for each level.
            TPoint p = screen;
            ScreenToClient(found, p);
            for (auto c = rec->Children.rbegin(); c != rec->Children.rend(); ++c) {
                auto* child = FindRecord(*c);
                if (child && child->Visible() && child->Enabled() && child->Rect.Contains(p)) {
                    found = *c;
                    descend = true;
                    break;
                }
            }
        }
        return found;
    }
    return 0;
}

// A null argument matches anything. The class name ignores case while the title must be equal, and
// the highest match wins. Windows of other programs are searched only when none of ours fits.
HWND FindWindow(const std::string* className, const std::string* windowName)
{
    auto& z = WS().TopLevels;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        auto* rec = FindRecord(*it);
        if (className && LowerName(rec->ClassName) != LowerName(*className))
            continue;
        if (windowName && rec->Text != *windowName)
            continue;
        return *it;
    }
    if (!HasWindowBackend())
        return 0;
    return WindowBackend().FindForeignWindow(
        className ? *className : std::string(), windowName ? *windowName : std::string());
}

HWND GetDesktopWindow()
{
    return DesktopHandle;
}

// Returns a copy, ordered from bottom to top, so a caller can create or destroy windows while
// walking it.
std::vector<HWND> GetTopLevelWindows()
{
    return WS().TopLevels;
}
