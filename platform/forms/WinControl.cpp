// TWinControl: the window of a control, its procedure, children, tab order, focus, keys,
// mouse routing to graphic children and painting.
#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WindowObject.h"

#include <algorithm>

namespace {

// Window procedure shared by the classes EnsureClass registers. CreateWnd passes its control as
// the creation parameter; WM_CREATE ties it to the window, and messages that arrive before that
// get default handling.
LRESULT ControlWndProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(l);
        SetWindowObject(h, static_cast<TWinControl*>(cs->lpCreateParams));
    }
    TWinControl* control = FindControl(h);
    if (!control)
        return DefWindowProc(h, m, w, l);
    LRESULT r = control->MainWndProc(h, m, w, l);
    // The link goes only after the control has seen WM_DESTROY. Later messages for this window
    // fall to DefWindowProc and cannot reach a control that may be gone.
    if (m == WM_DESTROY)
        SetWindowObject<TWinControl>(h, nullptr);
    return r;
}

void EnsureClass(const std::string& name)
{
    WNDCLASS wc;
    if (GetClassInfo(name, wc))
        return;
    wc.lpszClassName = name;
    // Without CS_DBLCLKS the window system sends no double-click messages, and HandleMouse would
    // not call DblClick.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ControlWndProc;
    RegisterClass(wc);
}

TMouseButton ButtonOf(UINT m)
{
    switch (m) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return TMouseButton::mbRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return TMouseButton::mbMiddle;
    default:
        return TMouseButton::mbLeft;
    }
}

TShiftState MouseShift(WPARAM w)
{
    TShiftState s = 0;
    if (w & MK_SHIFT)
        s |= ssShift;
    if (w & MK_CONTROL)
        s |= ssCtrl;
    if (w & MK_LBUTTON)
        s |= ssLeft;
    if (w & MK_RBUTTON)
        s |= ssRight;
    if (w & MK_MBUTTON)
        s |= ssMiddle;
    // Mouse messages carry no flag for Alt, so it is read from the keyboard; a negative value
    // means the key is down.
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

} // namespace

TWinControl* FindControl(HWND window)
{
    return window ? GetWindowObject<TWinControl>(window) : nullptr;
}

TWinControl::TWinControl(TComponent* owner)
    : TControl(owner)
{
    SetClassName("TWinControl");
}

TWinControl::~TWinControl()
{
    // Counts on Free taking the child out of FControls, since the list is tested again after each
    // one.
    while (!FControls.empty())
        FControls.back()->Free();
    DestroyHandle();
}

HWND TWinControl::Handle()
{
    if (!FHandle)
        CreateWnd();
    return FHandle;
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.Caption = FCaption;
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FVisible)
        params.Style |= WS_VISIBLE;
    if (!FEnabled)
        params.Style |= WS_DISABLED;
    if (TabStop)
        params.Style |= WS_TABSTOP;
    params.X = FLeft;
    params.Y = FTop;
    params.Width = FWidth;
    params.Height = FHeight;
    params.WndParent = FParent ? FParent->Handle() : 0;
    params.WinClassName = ClassName();
}

void TWinControl::CreateWnd()
{
    // Creating the parent's window also creates its windowed children, this one included if it is
    // already in the list. The second look at FHandle keeps it from getting a second window.
    if (FParent && !FParent->HandleAllocated()) {
        FParent->HandleNeeded();
        if (FHandle)
            return;
    }
    TCreateParams params;
    CreateParams(params);
    EnsureClass(params.WinClassName);
    HWND h = CreateWindowEx(params.ExStyle, params.WinClassName, params.Caption, params.Style, params.X, params.Y,
        params.Width, params.Height, params.WndParent, this);
    if (!h)
        throw EOutOfResources("Error creating window");
    FHandle = h;
    for (auto* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && !w->HandleAllocated())
            w->CreateWnd();
}

void TWinControl::DestroyHandle()
{
    FWindowCanvas.reset();
    if (!FHandle)
        return;
    // FHandle stays set during the call, so that DefaultHandler still has a window for the
    // messages that destruction sends.
    HWND h = FHandle;
    ::DestroyWindow(h);
    FHandle = 0;
}

void TWinControl::RecreateWnd()
{
    if (!FHandle)
        return;
    // Has to be read before the window goes, as Focused compares the focus with FHandle.
    bool focused = Focused();
    DestroyHandle();
    CreateWnd();
    if (focused)
        SetFocus();
}

void TWinControl::InsertControl(TControl* control)
{
    FControls.push_back(control);
    // Set before CreateWnd, which takes the parent window from it. If this control has no window
    // yet, the child gets its own when this one is created.
    control->FParent = this;
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        FTabList.push_back(w);
        if (FHandle)
            w->CreateWnd();
    } else if (control->FVisible)
        control->Invalidate();
    if (control->FAlign != TAlign::alNone)
        AlignControls();
}

void TWinControl::RemoveControl(TControl* control)
{
    // Graphic children have no window of their own, so their area is marked for repainting while
    // the parent is still set.
    if (control->FVisible && !control->IsWindowed())
        control->Invalidate();
    // Otherwise HandleMouse would go on sending moves and the button release to a control that is
    // no longer here.
    if (FMouseControl == control)
        FMouseControl = nullptr;
    std::erase(FControls, control);
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        std::erase(FTabList, w);
        if (auto* form = ParentForm(); form && form->FActiveControl && (form->FActiveControl == w))
            form->FActiveControl = nullptr;
        w->DestroyHandle();
    }
    control->FParent = nullptr;
}

// Goes from last to first because PaintWindow draws later graphic children over earlier ones, so
// the topmost wins where two overlap.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const
{
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        auto* c = *it;
        if (c->FVisible && (allowDisabled || c->FEnabled) && c->BoundsRect().Contains(p))
            return c;
    }
    return nullptr;
}

int TWinControl::TabOrder() const
{
    if (!FParent)
        return -1;
    auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!FParent)
        return;
    auto& list = FParent->FTabList;
    std::erase(list, this);
    // The limit is the list without this control. With A, B, C and order 5 for A, the list is B,
    // C, so 5 becomes 2 and the result is B, C, A.
    order = std::clamp(order, 0, int(list.size()));
    list.insert(list.begin() + order, this);
}

std::vector<TWinControl*> TWinControl::TabList() const
{
    return FTabList;
}

bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->FEnabled)
            return false;
    return true;
}

bool TWinControl::Focused() const
{
    return FHandle && GetFocus() == FHandle;
}

void TWinControl::SetFocus()
{
    if (auto* form = ParentForm()) {
        // A form that is not showing just notes the control as its active one, without the
        // CanFocus test, so nothing is focused and nothing throws.
        if (!form->Showing() && form != this) {
            form->FActiveControl = this;
            return;
        }
    }
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
}

TCanvas& TWinControl::Canvas()
{
    // While painting, drawing goes to the canvas of the paint cycle. At other times a window
    // canvas is kept and reused until the client area changes or the window is gone.
    if (FPaintCanvas)
        return *FPaintCanvas;
    HWND h = Handle();
    if (!FWindowCanvas || FWindowCanvasClient != ClientRect() || !IsWindow(h)) {
        FWindowCanvas = CreateWindowCanvas(h, ClientRect());
        FWindowCanvas->Font = Font;
        FWindowCanvasClient = ClientRect();
    }
    return *FWindowCanvas;
}

void TWinControl::Invalidate()
{
    if (FHandle)
        InvalidateRect(FHandle, nullptr, true);
}

void TWinControl::BoundsChanged()
{
    if (FHandle && FParent)
        MoveWindow(FHandle, FLeft, FTop, FWidth, FHeight, true);
    AlignControls();
    if (FParent && FAlign != TAlign::alNone)
        return;
}

void TWinControl::VisibleChanged()
{
    if (FHandle)
        ShowWindow(FHandle, FVisible ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::EnabledChanged()
{
    if (FHandle)
        EnableWindow(FHandle, FEnabled);
    Invalidate();
}

void TWinControl::TextChanged()
{
    if (FHandle)
        SetWindowText(FHandle, FCaption);
    Invalidate();
}

// Children take their share in list order, each from what the earlier ones left. In a client area
// of 200 by 100, alTop with height 20 gets the full width, then alLeft with width 50 gets 50 by 80
// below it, and alClient gets the remaining 150 by 80. alClient does not reduce the area, so an
// aligned child after it overlaps it.
void TWinControl::AlignControls()
{
    TRect area = ClientRect();
    for (auto* c : FControls) {
        switch (c->FAlign) {
        case TAlign::alClient:
            c->SetBounds(area.Left, area.Top, area.Width(), area.Height());
            break;
        case TAlign::alTop:
            c->SetBounds(area.Left, area.Top, area.Width(), c->FHeight);
            area.Top += c->FHeight;
            break;
        case TAlign::alBottom:
            c->SetBounds(area.Left, area.Bottom - c->FHeight, area.Width(), c->FHeight);
            area.Bottom -= c->FHeight;
            break;
        case TAlign::alLeft:
            c->SetBounds(area.Left, area.Top, c->FWidth, area.Height());
            area.Left += c->FWidth;
            break;
        case TAlign::alRight:
            c->SetBounds(area.Right - c->FWidth, area.Top, c->FWidth, area.Height());
            area.Right -= c->FWidth;
            break;
        default:
            break;
        }
    }
}

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::DefaultHandler(TMessage& m)
{
    if (FHandle)
        m.Result = DefWindowProc(FHandle, m.Msg, m.WParam, m.LParam);
}

bool TWinControl::PreProcessKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    WORD key = WORD(msg.wParam);
    if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE)
        return false;
    TForm* form = ParentForm();
    if (!form)
        return false;
    // The control can claim keys through its dialog code: DLGC_WANTTAB keeps Tab, DLGC_WANTALLKEYS
    // keeps Tab, Enter and Escape.
    LRESULT code = SendMessage(FHandle, WM_GETDLGCODE, key, 0);
    if (key == VK_TAB) {
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return false;
        // GetKeyState is negative while Shift is held, so the flag is true for Tab and false for
        // Shift+Tab.
        form->SelectNext(this, GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    if (code & DLGC_WANTALLKEYS)
        return false;
    return form->DialogKey(key);
}

LRESULT TWinControl::MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CREATE arrives before CreateWindowEx returns; storing the handle here lets handlers use
    // the window during creation.
    if (message == WM_CREATE && !FHandle)
        FHandle = window;
    TMessage m { message, wParam, lParam, 0 };
    CallEventHandler([this, &m] { WndProc(m); });
    return m.Result;
}

void TWinControl::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_PAINT:
        HandlePaint();
        return;
    case WM_ERASEBKGND: {
        auto* canvas = reinterpret_cast<TCanvas*>(m.WParam);
        canvas->BrushColor = Color;
        canvas->FillRect(ClientRect());
        m.Result = 1;
        return;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        HandleMouse(m);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        WORD key = WORD(m.WParam);
        bool down = m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN;
        TShiftState shift = KeyboardShiftState();
        TForm* form = ParentForm();
        // With KeyPreview on, the form gets the key first, by reference, and then the control.
        // Either can set it to 0 to stop it there, or change it, and the changed key is what the
        // default handling gets.
        if (form && form != this && form->KeyPreview)
            down ? form->KeyDown(key, shift) : form->KeyUp(key, shift);
        if (key)
            down ? KeyDown(key, shift) : KeyUp(key, shift);
        if (!key)
            return;
        m.WParam = key;
        DefaultKeyHandler(m);
        return;
    }
    case WM_CHAR:
        if (DoKeyPress(m))
            DefaultHandler(m);
        return;
    case WM_SETFOCUS:
        if (auto* form = ParentForm())
            form->FocusChanged(this);
        DoEnter();
        Invalidate();
        return;
    case WM_KILLFOCUS:
        DoExit();
        Invalidate();
        return;
    case WM_GETDLGCODE:
        m.Result = DialogCode();
        return;
    default:
        DefaultHandler(m);
    }
}

bool TWinControl::DoKeyPress(TMessage& m)
{
    char key = char(m.WParam);
    TForm* form = ParentForm();
    if (form && form != this && form->KeyPreview)
        form->KeyPress(key);
    if (key)
        KeyPress(key);
    if (!key)
        return false;
    // The cast keeps a byte above 127 from turning negative where char is signed: 0xE9 stays 233
    // instead of becoming a huge WParam.
    m.WParam = uint8_t(key);
    return true;
}

void TWinControl::HandleMouse(TMessage& m)
{
    TPoint p { GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam) };
    TShiftState shift = MouseShift(m.WParam);
    TMouseButton button = ButtonOf(m.Msg);
    // A graphic child that took a button press keeps getting the mouse until a release, even when
    // the pointer leaves it.
    TControl* target = FMouseControl;
    if (!target) {
        TControl* under = ControlAtPos(p);
        // A windowed child gets the mouse through its own window, so just graphic children are
        // picked here.
        target = (under && !under->IsWindowed()) ? under : this;
    }
    // Graphic children expect coordinates from their own corner: (50, 40) over a child at (30, 10)
    // becomes (20, 30).
    TPoint local { p.X - (target == this ? 0 : target->FLeft), p.Y - (target == this ? 0 : target->FTop) };
    switch (m.Msg) {
    case WM_MOUSEMOVE:
        target->MouseMove(shift, local.X, local.Y);
        return;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        shift |= ssDouble;
        [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (target != this)
            FMouseControl = target;
        // Capture brings the release here even when the pointer has left the window; without it
        // the press state would stay set.
        SetCapture(FHandle);
        if (button == TMouseButton::mbLeft)
            target->FMouseDownHere = true;
        if (shift & ssDouble)
            target->DblClick();
        target->MouseDown(button, shift, local.X, local.Y);
        return;
    default: {
        FMouseControl = nullptr;
        // Capture lasts until the last button is up, so releasing left while right is held keeps
        // it.
        if (GetKeyState(VK_LBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0 && GetKeyState(VK_MBUTTON) >= 0)
            ReleaseCapture();
        // Worked out before the flag is cleared and before MouseUp runs. A left press on the
        // target released at (-3, 5) gives MouseUp but no Click.
        bool click = button == TMouseButton::mbLeft && target->FMouseDownHere
            && TRect { 0, 0, target->FWidth, target->FHeight }.Contains(local);
        if (button == TMouseButton::mbLeft)
            target->FMouseDownHere = false;
        target->MouseUp(button, shift, local.X, local.Y);
        if (click)
            target->Click();
    }
    }
}

void TWinControl::HandlePaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(FHandle, ps);
    if (!dc)
        return;
    dc->Font = Font;
    // Makes Canvas() return this canvas, so drawing done in Paint lands in the paint cycle.
    FPaintCanvas = dc;
    try {
        PaintWindow(*dc);
    } catch (...) {
        // EndPaint has to run on failure too, and the pointer must not outlast the paint cycle, or
        // Canvas() would go on returning it.
        FPaintCanvas = nullptr;
        EndPaint(FHandle, ps);
        throw;
    }
    FPaintCanvas = nullptr;
    EndPaint(FHandle, ps);
}

void TWinControl::PaintWindow(TCanvas& canvas)
{
    // Own content goes first so that graphic children lie over it. Windowed children are left out,
    // as they paint on their own WM_PAINT.
    Paint();
    for (auto* c : FControls)
        if (auto* g = dynamic_cast<TGraphicControl*>(c); g && g->FVisible)
            g->PaintIn(canvas);
}
