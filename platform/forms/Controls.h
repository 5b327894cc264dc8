// Controls: TControl (a rectangle in a parent, visible and enabled flags, caption, font,
// colour, mouse events), TGraphicControl (drawn by its parent, no window of its own) and
// TWinControl (a window of ours: focus, keys, tab order, child controls), TCustomControl (a
// windowed control that paints itself).
//
// A windowed control's window exists once its parent's window exists (top-level forms create
// theirs when shown or when Handle is asked for). Graphic controls are painted, after their
// parent, in the parent's paint, clipped to their rectangle. Mouse input over a graphic
// control goes to it. An exception that leaves an event handler run from a window message is
// shown by the application's error box and the program goes on.
#pragma once

#include "platform/forms/Component.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/ui/WindowSystem.h"

#include <memory>
#include <optional>

class TWinControl;
class TForm;

using TShiftState = uint8_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Private messages of the form library.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_RELEASE = CM_BASE + 33;

struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = 0;
    std::string WinClassName;
};

TShiftState KeyboardShiftState();
// The control whose window this is; null for any other window (a message box, a menu, a
// window of no control).
TWinControl* FindControl(HWND window);

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    virtual TRect ClientRect() const { return { 0, 0, FWidth, FHeight }; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    virtual void SetClientSize(int width, int height) { SetBounds(FLeft, FTop, width, height); }

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool enabled);
    // Visible here and in every parent, up to a shown form.
    bool Showing() const;

    const std::string& Caption() const { return FCaption; }
    virtual void SetCaption(const std::string& caption);
    const std::string& Text() const { return FCaption; }
    void SetText(const std::string& text) { SetCaption(text); }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);

    TFont Font;
    bool ParentFont = true;
    TColor Color = clBtnFace;
    bool ParentColor = false;
    // Call after changing Font or Color at run time.
    void StyleChanged();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    virtual void Invalidate();
    void Repaint();
    void Update();
    virtual bool IsWindowed() const { return false; }

    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    // The position of this control's client origin in the nearest window's client area.
    TPoint OriginInWindow() const;
    // The form this control lies on (itself for a form), or null.
    TForm* ParentForm() const;

    // Inherited font and colour as the parent gives them (font when ParentFont is set).
    void ParentChanged();

protected:
    friend class TWinControl;
    virtual void BoundsChanged() { }
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    virtual void TextChanged();
    // The part of the parent window this control covers.
    void InvalidateInParent(const TRect& rect);

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    std::string FCaption;
    TAlign FAlign = TAlign::alNone;
    bool FMouseDownHere = false;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    // During its paint the parent's paint canvas moved to this control; otherwise a canvas on
    // the parent's window at this control's place.
    TCanvas& Canvas();
    virtual void Paint() { }

protected:
    friend class TWinControl;
    void PaintIn(TCanvas& parentCanvas);

private:
    TCanvas* FPaintCanvas = nullptr;
    std::unique_ptr<TCanvas> FWindowCanvas;
    TRect FWindowCanvasPlace;
    HWND FWindowCanvasHandle = 0;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    HWND Handle();
    bool HandleAllocated() const { return FHandle != 0; }
    void HandleNeeded() { Handle(); }
    void DestroyHandle();
    // Destroys and creates the window again (styles that only creation applies).
    void RecreateWnd();

    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(size_t(index)); }
    TControl* ControlAtPos(TPoint p, bool allowDisabled = false) const;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop = false;
    // Windowed children in tab order.
    std::vector<TWinControl*> TabList() const;

    bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Canvas on this window: during WM_PAINT the paint canvas, otherwise the client area.
    TCanvas& Canvas();
    bool IsWindowed() const override { return true; }
    void Invalidate() override;

    // The window procedure of the control; overrides call the inherited one for what they
    // do not handle.
    virtual void WndProc(TMessage& message);
    // Key handling before the message is dispatched (dialog keys: Tab, Enter, Escape).
    // Returns true when the key was taken.
    virtual bool PreProcessKey(const MSG& msg);
    // Entry from the window system; runs WndProc and reports exceptions.
    LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A dialog key (Enter, Escape) offered to every control of the form; true when taken.
    virtual bool CMDialogKey(WORD key) { return false; }

    void AlignControls();

protected:
    friend class TControl;
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    // The key-press step of WM_CHAR (form preview, OnKeyPress); false when the key was eaten.
    bool DoKeyPress(TMessage& message);
    virtual void DoEnter();
    virtual void DoExit();
    // Paints the control itself; the default fills nothing (WM_ERASEBKGND filled Color).
    virtual void Paint() { }
    virtual void PaintWindow(TCanvas& canvas);
    virtual LRESULT DialogCode() { return 0; }
    friend class TForm;
    // Passes the message to the window system's default handling.
    void DefaultHandler(TMessage& message);
    // What a key message does after the key events kept it (the control's own keys).
    virtual void DefaultKeyHandler(TMessage& message) { DefaultHandler(message); }
    void BoundsChanged() override;
    void VisibleChanged() override;
    void EnabledChanged() override;
    void TextChanged() override;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void UpdateShowing();
    bool InPaint() const { return FPaintCanvas != nullptr; }

    HWND FHandle = 0;
    std::vector<TControl*> FControls; // z-order, bottom to top
    std::vector<TWinControl*> FTabList;

private:
    void HandleMouse(TMessage& message);
    void HandlePaint();
    TControl* FMouseControl = nullptr;
    TCanvas* FPaintCanvas = nullptr;
    std::unique_ptr<TCanvas> FWindowCanvas;
    TRect FWindowCanvasClient;
};

class TCustomControl : public TWinControl {
public:
    using TWinControl::TWinControl;
};
