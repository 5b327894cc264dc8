// Painting: update rectangles, WM_PAINT for the first window that needs it (parents before
// children), paint and window canvases on the top-level's backing bitmap that push every
// changed rectangle to the backend, and the desktop's captured picture.
#include "platform/ui/WindowState.h"

#include <algorithm>

namespace {

TRect ClientRectOf(const TWindowRecord& rec)
{
    TRect r;
    GetClientRect(rec.Handle, r);
    return r;
}

// Drawing coordinates start at the corner of part, and drawing is limited to what is visible of
// the window. For a window at (10, 20) in its top-level and a part starting at (5, 5), the canvas
// origin is (15, 25).
std::unique_ptr<TCanvas> MakeCanvas(TWindowRecord& rec, const TRect& part)
{
    TWindowRecord* top = nullptr;
    TPoint origin = OriginInTopLevel(rec, &top);
    TRect bounds = IntersectRect(VisibleBoundsInTopLevel(rec), part.Offset(origin.X, origin.Y));
    auto canvas
        = std::make_unique<TCanvas>(top->Backing.get(), TPoint { origin.X + part.Left, origin.Y + part.Top }, bounds);
    canvas->Font = TFont {};
    // The callback keeps the handle, not the record: the canvas may outlive the window, and the
    // lookup at each change then finds nothing.
    HWND topHandle = top->Handle;
    canvas->OnChanged = [topHandle](const TRect& changed) {
        auto* t = FindRecord(topHandle);
        if (t && HasWindowBackend())
            WindowBackend().PushRect(topHandle, *t->Backing, changed);
    };
    return canvas;
}

bool FindPaintIn(TWindowRecord& rec, HWND filter, HWND& found)
{
    // A hidden window hides its whole subtree from painting.
    if (!rec.Visible())
        return false;
    bool inFilter = filter == 0 || rec.Handle == filter || IsChild(filter, rec.Handle);
    if (inFilter && !rec.Update.IsEmpty()) {
        found = rec.Handle;
        return true;
    }
    // Searched even when this window is outside the filter, because the filtered window may lie
    // deeper. Testing the window before its children makes parents paint first.
    for (HWND c : rec.Children)
        if (auto* child = FindRecord(c); child && FindPaintIn(*child, filter, found))
            return true;
    return false;
}

} // namespace

void InvalidateTree(TWindowRecord& rec, const TRect& rect, bool erase)
{
    TRect r = IntersectRect(rect, ClientRectOf(rec));
    if (r.IsEmpty())
        return;
    // One rectangle holds the whole update, so separate areas grow into their common bounds: (0,
    // 0, 10, 10) and (50, 50, 60, 60) become (0, 0, 60, 60).
    rec.Update = UnionRect(rec.Update, r);
    // Once asked for, erasing stays due until the update is taken or validated, even if later
    // calls do not ask for it.
    rec.EraseNeeded = rec.EraseNeeded || erase;
    for (HWND c : rec.Children) {
        auto* child = FindRecord(c);
        if (!child || !child->Visible())
            continue;
        // Child rectangles are in the parent's client coordinates. With r (10, 10, 50, 50) and a
        // child at (30, 30, 80, 80), the shared part is (30, 30, 50, 50), which the child receives
        // as (0, 0, 20, 20).
        TRect part = IntersectRect(r, child->Rect);
        if (!part.IsEmpty())
            InvalidateTree(*child, part.Offset(-child->Rect.Left, -child->Rect.Top), erase);
    }
}

// A null rect means the whole client area. The result tells only whether the window exists, not
// whether anything became due.
bool InvalidateRect(HWND window, const TRect* rect, bool erase)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    TRect r = rect ? *rect : ClientRectOf(*rec);
    InvalidateTree(*rec, r, erase);
    // Siblings above the window that overlap it paint again over it.
    if (rec->IsChild())
        if (auto* parent = FindRecord(rec->Parent)) {
            TRect inParent = IntersectRect(r, ClientRectOf(*rec)).Offset(rec->Rect.Left, rec->Rect.Top);
            auto& siblings = parent->Children;
            auto me = std::find(siblings.begin(), siblings.end(), window);
            // Children are stored from bottom to top, so those after this window lie above it. The
            // end test avoids stepping past the end when the window is not in the list.
            for (auto it = me == siblings.end() ? me : me + 1; it != siblings.end(); ++it)
                if (auto* s = FindRecord(*it); s && s->Visible()) {
                    TRect part = IntersectRect(inParent, s->Rect);
                    if (!part.IsEmpty())
                        InvalidateTree(*s, part.Offset(-s->Rect.Left, -s->Rect.Top), erase);
                }
        }
    return true;
}

// Either clears the whole update or leaves it alone, as a single rectangle cannot have a piece cut
// out. With an update of (0, 0, 60, 60), validating (0, 0, 30, 60) changes nothing.
bool ValidateRect(HWND window, const TRect* rect)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    if (!rect
        || (rect->Left <= rec->Update.Left && rect->Top <= rec->Update.Top && rect->Right >= rec->Update.Right
            && rect->Bottom >= rec->Update.Bottom)) {
        rec->Update = {};
        rec->EraseNeeded = false;
    }
    return true;
}

bool GetUpdateRect(HWND window, TRect& rect)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    rect = rec->Update;
    return !rect.IsEmpty();
}

bool UpdateWindow(HWND window)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return false;
    // Paints the window and then its children, as many as need it.
    for (int guard = 0; guard < 10000; ++guard) {
        MSG msg;
        if (!NextPaintMessage(msg, window))
            break;
        // Sent directly, so the painting is done before UpdateWindow returns, ahead of anything
        // posted.
        SendMessage(msg.hwnd, WM_PAINT, 0, 0);
        // Looked up again because the procedure may have destroyed the window.
        if (auto* r = FindRecord(msg.hwnd); r && !r->Update.IsEmpty())
            ValidateRect(msg.hwnd, nullptr); // a procedure that did not validate must not loop
    }
    return true;
}

// Only describes the paint that is due and changes no state; the update rectangle has to be
// cleared by whoever handles the message.
bool NextPaintMessage(MSG& msg, HWND filter)
{
    for (HWND h : WS().TopLevels) {
        auto* rec = FindRecord(h);
        HWND found = 0;
        if (rec && FindPaintIn(*rec, filter, found)) {
            msg = MSG {};
            msg.hwnd = found;
            msg.message = WM_PAINT;
            return true;
        }
    }
    return false;
}

HDC BeginPaint(HWND window, PAINTSTRUCT& ps)
{
    ps = PAINTSTRUCT {};
    auto* rec = FindRecord(window);
    if (!rec)
        return nullptr;
    // Taken and cleared before any painting code runs, so an area invalidated during the painting
    // stays due and brings another WM_PAINT.
    ps.rcPaint = rec->Update;
    bool erase = rec->EraseNeeded;
    rec->Update = {};
    rec->EraseNeeded = false;
    auto canvas = MakeCanvas(*rec, ClientRectOf(*rec));
    canvas->SelectClipRect(ps.rcPaint);
    // Moving the pointer into the list leaves the canvas at its address, so ps.hdc remains valid
    // until EndPaint releases it.
    ps.hdc = canvas.get();
    WS().DCs.push_back({ std::move(canvas), nullptr });
    // Sent after the clip is set, so the background is filled only where the update was. The
    // record is not used after this, since the handler may destroy the window.
    if (erase)
        ps.fErase = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps.hdc), 0) == 0;
    return ps.hdc;
}

// Must follow each successful BeginPaint, otherwise the canvas stays in the list of device
// contexts.
bool EndPaint(HWND window, const PAINTSTRUCT& ps)
{
    return ReleaseDC(window, ps.hdc) == 1;
}

HDC GetDC(HWND window)
{
    auto& s = WS();
    if (window == 0 || window == DesktopHandle) {
        // Each screen DC holds its own capture, freed with the DC: a screen-sized picture
        // must not outlive the caller's use of it.
        auto size = WindowBackend().ScreenSize();
        auto picture = std::make_unique<TBitmap>();
        picture->SetSize(size.cx, size.cy);
        WindowBackend().CaptureScreen(*picture);
        auto canvas = std::make_unique<TCanvas>(picture.get());
        s.DCs.push_back({ std::move(canvas), std::move(picture) });
        return s.DCs.back().Canvas.get();
    }
    auto* rec = FindRecord(window);
    if (!rec)
        return nullptr;
    s.DCs.push_back({ MakeCanvas(*rec, ClientRectOf(*rec)), nullptr });
    return s.DCs.back().Canvas.get();
}

// The window is ignored and the DC is found by its address. Releasing destroys the canvas, and a
// DC that is not in the list gives 0.
int ReleaseDC(HWND, HDC dc)
{
    auto& dcs = WS().DCs;
    auto n = std::erase_if(dcs, [dc](const TDeviceContext& c) { return c.Canvas.get() == dc; });
    return n ? 1 : 0;
}

// The caller owns this canvas; it is not in the list, so ReleaseDC does not know it.
std::unique_ptr<TCanvas> CreateWindowCanvas(HWND window, const TRect& rect)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return nullptr;
    return MakeCanvas(*rec, rect);
}

// Child windows have no bitmap of their own here: the result is the top-level's, in its
// coordinates, and still belongs to that window's record.
const TBitmap* GetBackingBitmap(HWND window)
{
    auto* rec = FindRecord(window);
    if (!rec)
        return nullptr;
    TWindowRecord* top = nullptr;
    OriginInTopLevel(*rec, &top);
    return top->Backing.get();
}
