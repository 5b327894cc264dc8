// TControl and TGraphicControl: geometry, flags, caption, mouse events, invalidation and
// the graphic control's canvases.
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

// Gives controls their place in a parent, their state flags and their events, and lets windowless
// controls draw on the parent's window. Setters store the new value first and then call a virtual
// hook such as BoundsChanged or TextChanged, which windowed controls override; the default hooks
// that repaint invalidate the control's rectangle in the parent. A graphic control draws through a
// canvas lent to it during the parent's paint, and through a cached window canvas at other times.
TShiftState KeyboardShiftState()
{
    TShiftState s = 0;
    // GetKeyState sets the high bit while a key is down, which makes the result negative; the low
    // toggle bit must not count as pressed.
    if (GetKeyState(VK_SHIFT) < 0)
        s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0)
        s |= ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0)
        s |= ssRight;
    if (GetKeyState(VK_MBUTTON) < 0)
        s |= ssMiddle;
    return s;
}

TControl::TControl(TComponent* owner)
    : TComponent(owner)
{
    SetClassName("TControl");
}

TControl::~TControl()
{
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == FParent)
        return;
    if (parent == this)
        throw EComponentError("A control cannot have itself as its parent");
    // The old parent lets go before the new one takes the control, so it is never in two child
    // lists.
    if (FParent)
        FParent->RemoveControl(this);
    FParent = nullptr;
    if (parent) {
        parent->InsertControl(this);
        ParentChanged();
    }
}

void TControl::ParentChanged()
{
    if (!FParent)
        return;
    if (ParentFont)
        Font = FParent->Font;
    if (ParentColor)
        Color = FParent->Color;
}

void TControl::StyleChanged()
{
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < self->ControlCount(); ++i) {
            auto* c = self->Controls(i);
            // The child takes over this control's font and colour before its own children are
            // visited, so a change travels down level by level. It stops mattering below a child
            // whose ParentFont and ParentColor are both off.
            c->ParentChanged();
            c->StyleChanged();
        }
    Invalidate();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    bool graphic = !IsWindowed();
    // The old place must be invalidated before the fields change, since the rectangle is computed
    // from them. Moving a 50 wide control from left 10 to 30 marks 10 to 60 here and 30 to 80
    // below.
    if (graphic && FVisible)
        InvalidateInParent(ClientRect());
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (graphic && FVisible)
        InvalidateInParent(ClientRect());
    BoundsChanged();
}

void TControl::SetVisible(bool visible)
{
    if (visible == FVisible)
        return;
    FVisible = visible;
    VisibleChanged();
}

void TControl::VisibleChanged()
{
    InvalidateInParent(ClientRect());
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    EnabledChanged();
}

void TControl::EnabledChanged()
{
    Invalidate();
}

bool TControl::Showing() const
{
    if (!FVisible)
        return false;
    return FParent ? FParent->Showing() : true;
}

void TControl::SetCaption(const std::string& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    TextChanged();
}

void TControl::TextChanged()
{
    Invalidate();
}

void TControl::SetAlign(TAlign align)
{
    // Realigns even when the value is unchanged, so setting the same alignment again forces a new
    // layout.
    FAlign = align;
    if (FParent)
        FParent->AlignControls();
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::InvalidateInParent(const TRect& rect)
{
    if (FParent && FParent->HandleAllocated()) {
        TRect r = rect.Offset(FLeft, FTop);
        InvalidateRect(FParent->Handle(), &r, true);
    }
}

void TControl::Invalidate()
{
    InvalidateInParent(ClientRect());
}

void TControl::Update()
{
    if (FParent && FParent->HandleAllocated())
        UpdateWindow(FParent->Handle());
}

void TControl::Repaint()
{
    // Invalidate only marks the area; Update then has the pending paint done at once instead of
    // when the message queue runs empty.
    Invalidate();
    Update();
}

TPoint TControl::OriginInWindow() const
{
    return { FLeft, FTop };
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    // A control with a window of its own lets the system convert. Others add their offset and ask
    // the parent: point (3, 4) in a label at (10, 20) becomes (13, 24) there.
    if (auto* w = dynamic_cast<const TWinControl*>(this); w && w->HandleAllocated()) {
        ::ClientToScreen(w->FHandle, p);
        return p;
    }
    if (!FParent)
        return p;
    return FParent->ClientToScreen({ p.X + FLeft, p.Y + FTop });
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    if (auto* w = dynamic_cast<const TWinControl*>(this); w && w->HandleAllocated()) {
        ::ScreenToClient(w->FHandle, p);
        return p;
    }
    if (!FParent)
        return p;
    TPoint q = FParent->ScreenToClient(p);
    return { q.X - FLeft, q.Y - FTop };
}

TForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c->FParent)
        c = c->FParent;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner)
{
    SetClassName("TGraphicControl");
}

TCanvas& TGraphicControl::Canvas()
{
    if (FPaintCanvas)
        return *FPaintCanvas;
    if (!FParent)
        throw EComponentError("Control '" + Name() + "' has no parent window");
    HWND parent = FParent->Handle();
    // The cached canvas is tied to one window and one rectangle, so a recreated parent window or a
    // moved control needs a new one.
    if (!FWindowCanvas || FWindowCanvasHandle != parent || !IsWindow(parent) || FWindowCanvasPlace != BoundsRect()) {
        FWindowCanvas = CreateWindowCanvas(parent, BoundsRect());
        FWindowCanvas->Font = Font;
        FWindowCanvasHandle = parent;
        FWindowCanvasPlace = BoundsRect();
    }
    return *FWindowCanvas;
}

void TGraphicControl::PaintIn(TCanvas& parentCanvas)
{
    TPoint origin { parentCanvas.Origin().X + FLeft, parentCanvas.Origin().Y + FTop };
    // The parent's clip box is relative to its origin, so it is shifted to target coordinates
    // before being cut to the target and to this control. An empty result means nothing would
    // show, and Paint is not called.
    TRect clip = IntersectRect(
        parentCanvas.ClipBox().Offset(parentCanvas.Origin().X, parentCanvas.Origin().Y), parentCanvas.Bounds());
    clip = IntersectRect(clip, Bounds(origin.X, origin.Y, FWidth, FHeight));
    if (clip.IsEmpty())
        return;
    TCanvas canvas(parentCanvas.Target(), origin, clip);
    canvas.OnChanged = parentCanvas.OnChanged;
    canvas.Font = Font;
    // The canvas lives on this stack frame, so the pointer must be cleared on both ways out or
    // Canvas() would later return a dead object.
    FPaintCanvas = &canvas;
    try {
        Paint();
    } catch (...) {
        FPaintCanvas = nullptr;
        throw;
    }
    FPaintCanvas = nullptr;
}
