// TForm: the top-level window, its styles and size, showing, modal showing, closing, the
// active control and dialog keys.
#include "platform/forms/Form.h"

#include "platform/forms/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ModalLoop.h"

#include <algorithm>

namespace {

// Turns the border, icon and style properties into Win32 style bits, and keeps the form's fields
// in step with its real window. The same bits serve window creation and the frame arithmetic, so
// client sizes computed before the window exists agree with the window made later. Showing creates
// the window, places it, runs OnShow and then moves the focus, while moves and sizes come back
// through WndProc into the fields. Close decides at once, but for a modal form it only sets
// ModalResult, which the loop in ShowModal examines.
struct TStyles {
    DWORD Style;
    DWORD ExStyle;
};

TStyles StylesFor(TFormBorderStyle border, TBorderIcons icons, TFormStyle formStyle)
{
    TStyles s { WS_CLIPCHILDREN, 0 };
    switch (border) {
    case TFormBorderStyle::bsNone:
        s.Style |= WS_POPUP;
        break;
    case TFormBorderStyle::bsSingle:
        s.Style |= WS_CAPTION;
        break;
    case TFormBorderStyle::bsSizeable:
        s.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case TFormBorderStyle::bsDialog:
        s.Style |= WS_POPUP | WS_CAPTION;
        s.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case TFormBorderStyle::bsToolWindow:
        s.Style |= WS_CAPTION;
        s.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case TFormBorderStyle::bsSizeToolWin:
        s.Style |= WS_CAPTION | WS_THICKFRAME;
        s.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // Windows shows the minimize and maximize boxes only along with WS_SYSMENU, so both tests sit
    // inside this one. With biSystemMenu and biMinimize a bsSizeable form gets the system menu and
    // the minimize box, a bsDialog form the system menu alone.
    if (border != TFormBorderStyle::bsNone && (icons & biSystemMenu)) {
        s.Style |= WS_SYSMENU;
        if (border != TFormBorderStyle::bsDialog && border != TFormBorderStyle::bsToolWindow
            && border != TFormBorderStyle::bsSizeToolWin) {
            if (icons & biMinimize)
                s.Style |= WS_MINIMIZEBOX;
            if (icons & biMaximize)
                s.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (formStyle == TFormStyle::fsStayOnTop)
        s.ExStyle |= WS_EX_TOPMOST;
    return s;
}

void CollectTabList(TWinControl* parent, std::vector<TWinControl*>& out)
{
    for (auto* c : parent->TabList()) {
        out.push_back(c);
        CollectTabList(c, out);
    }
}

bool OfferDialogKey(TWinControl* parent, WORD key)
{
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i))) {
            if (w->CMDialogKey(key) || OfferDialogKey(w, key))
                return true;
        }
    return false;
}

} // namespace

TForm::TForm(TComponent* owner)
    : TWinControl(owner)
{
    SetClassName("TForm");
    FVisible = false;
    FWidth = 320;
    FHeight = 240;
    Color = clBtnFace;
    ParentFont = false;
}

TForm::~TForm()
{
    BeforeDestruction();
}

void TForm::AfterConstruction()
{
    if (FCreated)
        return;
    FCreated = true;
    if (OnCreate)
        OnCreate(this);
}

void TForm::BeforeDestruction()
{
    if (FDestroyed)
        return;
    // Set before the handler runs, so OnDestroy runs once even if the destructor calls this again
    // after an earlier call.
    FDestroyed = true;
    if (OnDestroy)
        OnDestroy(this);
}

TFrameInsets TForm::Insets() const
{
    if (!HasWindowBackend())
        return {};
    auto s = StylesFor(BorderStyle, BorderIcons, FormStyle);
    return FrameInsets(s.Style, s.ExStyle);
}

TRect TForm::ClientRect() const
{
    auto in = Insets();
    // With 8 pixels of frame on each side, a form 320 wide has a client width of 304, and
    // SetClientSize(304, ...) asks for 320 again. A form smaller than its frame gives 0.
    return { 0, 0, std::max(0, FWidth - in.Left - in.Right), std::max(0, FHeight - in.Top - in.Bottom) };
}

void TForm::SetClientSize(int width, int height)
{
    auto in = Insets();
    SetBounds(FLeft, FTop, width + in.Left + in.Right, height + in.Top + in.Bottom);
}

void TForm::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    auto s = StylesFor(BorderStyle, BorderIcons, FormStyle);
    // Replaces the style bits the base class chose. WS_VISIBLE is not among them, so the window
    // starts hidden until SetVisible shows it.
    params.Style = s.Style | (FEnabled ? 0 : WS_DISABLED);
    params.ExStyle = s.ExStyle;
    params.WndParent = 0;
}

void TForm::CreateWnd()
{
    TWinControl::CreateWnd();
}

void TForm::BoundsChanged()
{
    // With a window, SetWindowPos makes Windows report the change as WM_MOVE and WM_SIZE, and
    // WndProc aligns the controls and runs Resize from there. Without one no message comes, so
    // both are done here.
    if (FHandle)
        SetWindowPos(FHandle, 0, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    else {
        AlignControls();
        Resize();
    }
}

void TForm::TextChanged()
{
    if (FHandle)
        SetWindowText(FHandle, FCaption);
}

void TForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TForm::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TForm::DoClose(TCloseAction& action)
{
    if (OnClose)
        OnClose(this, action);
}

// Runs on each show, so a centred form the user has moved is centred again next time. On a 1920 by
// 1080 screen a 320 by 240 form goes to 800, 420.
void TForm::PlaceOnScreen()
{
    if (Position != TPosition::poScreenCenter && Position != TPosition::poDesktopCenter
        && Position != TPosition::poMainFormCenter && Position != TPosition::poOwnerFormCenter)
        return;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    SetBounds((sw - FWidth) / 2, (sh - FHeight) / 2, FWidth, FHeight);
}

void TForm::SetVisible(bool visible)
{
    if (visible == FVisible && (!visible || (FHandle && IsWindowVisible(FHandle))))
        return;
    FVisible = visible;
    if (visible) {
        HandleNeeded();
        PlaceOnScreen();
        DoShow();
        // An OnShow handler may have hidden the form again, and showing the window now would
        // contradict FVisible.
        if (!FVisible || !FHandle)
            return;
        ShowWindow(FHandle, SW_SHOW);
        FocusFirst();
    } else {
        if (FHandle)
            ShowWindow(FHandle, SW_HIDE);
        if (OnHide)
            OnHide(this);
    }
}

void TForm::BringToFront()
{
    if (FHandle)
        SetForegroundWindow(FHandle);
}

void TForm::FocusChanged(TWinControl* control)
{
    // Focus on the form itself leaves the remembered control in place, so the next WM_ACTIVATE can
    // give the focus back to it.
    if (control != this)
        FActiveControl = control;
}

void TForm::SetActiveControl(TWinControl* control)
{
    FActiveControl = control;
    if (control && FHandle && IsWindowVisible(FHandle) && control->CanFocus())
        control->SetFocus();
}

void TForm::FocusFirst()
{
    if (FActiveControl && FActiveControl->CanFocus()) {
        ::SetFocus(FActiveControl->Handle());
        return;
    }
    std::vector<TWinControl*> list;
    CollectTabList(this, list);
    for (auto* c : list)
        if (c->TabStop && c->CanFocus()) {
            ::SetFocus(c->Handle());
            return;
        }
    ::SetFocus(FHandle);
}

void TForm::SelectNext(TWinControl* current, bool forward)
{
    std::vector<TWinControl*> list;
    CollectTabList(this, list);
    // The current control stays in the list even if it is no tab stop, because the search starts
    // from its position.
    std::erase_if(list, [current](TWinControl* c) { return c != current && (!c->TabStop || !c->CanFocus()); });
    if (list.empty())
        return;
    auto it = std::find(list.begin(), list.end(), current);
    size_t n = list.size();
    // When current is not in the list, forward starts at n - 1 and so reaches index 0 first, and
    // backward starts at 0 and reaches n - 1.
    size_t at = it == list.end() ? (forward ? n - 1 : 0) : size_t(it - list.begin());
    for (size_t step = 1; step <= n; ++step) {
        // Adding n keeps the unsigned subtraction from wrapping: with n = 3 and at = 0, one step
        // back is (0 + 3 - 1) % 3 = 2.
        size_t i = forward ? (at + step) % n : (at + n - step % n) % n;
        if (list[i] != current) {
            list[i]->SetFocus();
            return;
        }
    }
}

bool TForm::DialogKey(WORD key)
{
    return OfferDialogKey(this, key);
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    // The modal loop sees this result and calls CloseQuery and DoClose itself; calling them here
    // too would run the events twice.
    if (FModal) {
        ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    if (action == TCloseAction::caNone)
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == TCloseAction::caHide || action == TCloseAction::caMinimize)
        Hide();
    else
        Release();
}

// Deletion is posted, not done here, because Close may be running inside one of the form's own
// handlers, which must return first. Handle() makes the window if there is none, since the message
// needs one.
void TForm::Release()
{
    PostMessage(Handle(), CM_RELEASE, 0, 0);
}

TModalResult TForm::ShowModal()
{
    if (FVisible || !FEnabled || FModal)
        throw EInvalidOperation("Cannot make a visible window modal");
    ReleaseCapture();
    HWND previousActive = GetActiveWindow();
    TModalDisabler disabler;
    disabler.DisableAllBut(Handle());
    FModal = true;
    ModalResult = mrNone;
    auto restore = [&] {
        FModal = false;
        disabler.Restore();
        if (IsWindow(previousActive))
            SetActiveWindow(previousActive);
    };
    // A result ends the loop only when the form agrees to close.
    auto finished = [&] {
        if (Application->Terminated())
            ModalResult = mrCancel;
        else if (ModalResult != mrNone) {
            TCloseAction action = TCloseAction::caHide;
            if (!CloseQuery())
                ModalResult = mrNone;
            else {
                DoClose(action);
                if (action == TCloseAction::caNone)
                    ModalResult = mrNone;
            }
        }
        return ModalResult != mrNone;
    };
    try {
        Show();
        if (!RunModalLoop(finished, [](const MSG& msg) { Application->Dispatch(msg); }))
            ModalResult = mrCancel;
        // The other windows must be enabled before this one hides; otherwise Windows finds none of
        // them fit to activate and may bring another program forward.
        disabler.Restore();
        Hide();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return ModalResult;
}

void TForm::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_CLOSE:
        // Returns without the default handling, which would destroy the window even when the form
        // refuses to close.
        Close();
        return;
    case CM_RELEASE:
        Free();
        return;
    case WM_ACTIVATE:
        if (LOWORD(m.WParam) != WA_INACTIVE) {
            if (FActiveControl && FActiveControl->CanFocus())
                ::SetFocus(FActiveControl->Handle());
            else
                DefaultHandler(m);
            if (OnActivate)
                OnActivate(this);
        }
        return;
    case WM_MOVE:
    case WM_SIZE: {
        TRect r;
        // The real rectangle is read back because Windows may limit the size asked for. The fields
        // are written directly, without another SetWindowPos.
        if (FHandle && GetWindowRect(FHandle, r)) {
            bool resized = r.Width() != FWidth || r.Height() != FHeight;
            FLeft = r.Left;
            FTop = r.Top;
            FWidth = r.Width();
            FHeight = r.Height();
            if (m.Msg == WM_SIZE) {
                AlignControls();
                Resize();
            }
            (void)resized;
        }
        return;
    }
    default:
        TWinControl::WndProc(m);
    }
}
