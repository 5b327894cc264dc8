// TComboBox and its drop-down list window.
#include "platform/forms/ComboBox.h"

#include "platform/gdi/ClassicLook.h"
#include "platform/forms/Form.h"

#include <algorithm>
#include <cctype>

// The open list: a borderless topmost popup owned by the combo's form.
class TComboList : public TCustomControl {
public:
    TComboList(TComboBox* combo)
        : TCustomControl(nullptr)
        , FCombo(combo)
    {
        SetClassName("TComboList");
        Font = combo->Font;
        Color = clWindow;
        // The list starts hidden; SetDroppedDown sizes it, creates its window and then shows it.
        FVisible = false;
    }

protected:
    void CreateParams(TCreateParams& p) override
    {
        TCustomControl::CreateParams(p);
        p.Style = WS_POPUP | WS_BORDER;
        // WS_EX_NOACTIVATE keeps a click on the list from activating it, so the combo keeps the
        // focus and goes on receiving the keys.
        p.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        TForm* form = FCombo->ParentForm();
        p.WndParent = form ? form->Handle() : 0;
    }
    void Paint() override
    {
        TCanvas& c = Canvas();
        c.Font = Font;
        int h = FCombo->ItemHeight();
        for (int i = 0; i < int(FCombo->Items.size()); ++i) {
            TRect r { 0, i * h, FWidth, (i + 1) * h };
            bool hot = i == FCombo->FHot;
            c.BrushColor = hot ? clHighlight : clWindow;
            c.FillRect(r);
            c.Font.Color = hot ? clHighlightText : clWindowText;
            c.TextOut(2, r.Top + 1, FCombo->Items[size_t(i)]);
        }
    }
    void MouseMove(TShiftState shift, int x, int y) override
    {
        int i = y / FCombo->ItemHeight();
        // Repaints only when the mouse reaches another row, not on each move within one.
        if (i >= 0 && i < int(FCombo->Items.size()) && i != FCombo->FHot) {
            FCombo->FHot = i;
            Invalidate();
        }
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        // The list must not free itself inside its own mouse handling: the combo closes it
        // when the posted choice arrives.
        int i = y / FCombo->ItemHeight();
        // The row index travels in the message's WParam to TComboBox::WndProc. A release below the
        // last row or of another button posts nothing, and the list stays open.
        if (button == TMouseButton::mbLeft && i >= 0 && i < int(FCombo->Items.size()))
            PostMessage(FCombo->Handle(), CM_COMBOCHOICE, WPARAM(i), 0);
    }

private:
    TComboBox* FCombo;
};

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner)
{
    SetClassName("TComboBox");
    FWidth = 145;
    FHeight = 21;
    TabStop = true;
    Color = clWindow;
}

TComboBox::~TComboBox()
{
    // The list is created without an owner component, so an open one has to be freed here.
    if (FList) {
        FList->Free();
        FList = nullptr;
    }
}

int TComboBox::ItemHeight() const
{
    // Measures on a one-pixel bitmap, so the height is known without the combo's window. A text
    // height of 13 gives rows of 15.
    TBitmap scratch(1, 1);
    scratch.Canvas().Font = Font;
    return scratch.Canvas().TextHeight("Wg") + 2;
}

void TComboBox::SetItemIndex(int index)
{
    // -1 means no selection; anything else outside the list raises EListError. Setting the index
    // from code does not raise OnChange, which is left to UserSelect.
    if (index < -1 || index >= int(Items.size()))
        throw EListError();
    FItemIndex = index;
    Invalidate();
}

std::string TComboBox::Text() const
{
    return FItemIndex >= 0 ? Items[size_t(FItemIndex)] : std::string();
}

void TComboBox::UserSelect(int index)
{
    // Quietly ignores the current index and those out of range, so callers can pass a computed one
    // unchecked: with no items, End passes -1 and nothing happens.
    if (index == FItemIndex || index < 0 || index >= int(Items.size()))
        return;
    SetItemIndex(index);
    if (OnChange)
        OnChange(this);
}

void TComboBox::SetDroppedDown(bool dropped)
{
    if (dropped == DroppedDown())
        return;
    if (!dropped) {
        // FList is cleared before the list is freed, so code that runs meanwhile cannot reach the
        // dying window through it.
        TComboList* list = FList;
        FList = nullptr;
        list->Free();
        Invalidate();
        return;
    }
    if (Items.empty())
        return;
    // With nothing selected the highlight starts on the first row.
    FHot = std::max(FItemIndex, 0);
    FList = new TComboList(this);
    int rows = std::min(int(Items.size()), std::max(1, DropDownCount));
    TPoint at = ClientToScreen({ 0, FHeight });
    // Three items with a DropDownCount of 8 and rows of 15 give a height of 3 * 15 + 2 = 47; the 2
    // leaves room for the border.
    FList->SetBounds(at.X, at.Y, FWidth, rows * ItemHeight() + 2);
    FList->HandleNeeded();
    // SW_SHOWNA shows the list without activating it. If the combo lost the focus here, DoExit
    // would close the list at once.
    ShowWindow(FList->Handle(), SW_SHOWNA);
}

void TComboBox::WndProc(TMessage& m)
{
    if (m.Msg == CM_COMBOCHOICE) {
        // Closes the list before selecting, so an OnChange handler runs with it already gone.
        SetDroppedDown(false);
        UserSelect(int(m.WParam));
        return;
    }
    TWinControl::WndProc(m);
}

LRESULT TComboBox::DialogCode()
{
    // While the list is open the combo claims all keys, so that Enter and Escape reach KeyDown
    // instead of acting as dialog keys.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (DroppedDown() ? DLGC_WANTALLKEYS : 0);
}

void TComboBox::DoExit()
{
    SetDroppedDown(false);
    TWinControl::DoExit();
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == TMouseButton::mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        SetDroppedDown(!DroppedDown());
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TComboBox::KeyDown(WORD& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    int n = int(Items.size());
    if (key == VK_F4 || ((shift & ssAlt) && (key == VK_DOWN || key == VK_UP))) {
        SetDroppedDown(!DroppedDown());
        return;
    }
    // In an open list the arrows move only the highlight. The selection changes on Enter, and
    // Escape closes the list without touching it.
    if (DroppedDown()) {
        if (key == VK_RETURN) {
            int hot = FHot;
            SetDroppedDown(false);
            UserSelect(hot);
        } else if (key == VK_ESCAPE)
            SetDroppedDown(false);
        else if (key == VK_DOWN || key == VK_UP) {
            FHot = std::clamp(FHot + (key == VK_DOWN ? 1 : -1), 0, n - 1);
            FList->Invalidate();
        }
        return;
    }
    switch (key) {
    case VK_DOWN:
    case VK_RIGHT:
        // From no selection, -1, both Down and Up lead to item 0. At either end the index stays
        // put and UserSelect does nothing.
        UserSelect(std::min(FItemIndex + 1, n - 1));
        break;
    case VK_UP:
    case VK_LEFT:
        UserSelect(std::max(FItemIndex - 1, 0));
        break;
    case VK_HOME:
        UserSelect(0);
        break;
    case VK_END:
        UserSelect(n - 1);
        break;
    default:
        break;
    }
}

void TComboBox::KeyPress(char& key)
{
    TWinControl::KeyPress(key);
    if (static_cast<unsigned char>(key) < 32)
        return;
    int n = int(Items.size());
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // above 127 may have.
    auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    for (int step = 1; step <= n; ++step) {
        // The search starts after the selected item and wraps, so repeating a letter steps through
        // its matches. With 4 items and index 2 it tries 3, 0, 1 and last 2 itself.
        int i = (std::max(FItemIndex, -1) + step) % n;
        const auto& item = Items[size_t(i)];
        if (!item.empty() && lower(item[0]) == lower(key)) {
            UserSelect(i);
            break;
        }
    }
}

void TComboBox::Paint()
{
    TCanvas& c = Canvas();
    TRect field = DrawSunkenField(c, ClientRect(), FEnabled ? Color : clBtnFace);
    TRect button { field.Right - 16, field.Top, field.Right, field.Bottom };
    TRect face = DrawButtonFace(c, button, DroppedDown(), false);
    int ax = (face.Left + face.Right) / 2 - 3, ay = (face.Top + face.Bottom) / 2 - 1;
    c.BrushColor = FEnabled ? clBlack : clBtnShadow;
    // Four rows of 7, 5, 3 and 1 pixels form the downward arrow.
    for (int i = 0; i < 4; ++i)
        c.FillRect({ ax + i, ay + i, ax + 7 - i, ay + i + 1 });
    TRect text { field.Left + 1, field.Top + 1, button.Left - 1, field.Bottom - 1 };
    c.Font = Font;
    bool focused = Focused() && !DroppedDown();
    if (focused) {
        c.BrushColor = clHighlight;
        c.FillRect(text);
        c.Font.Color = clHighlightText;
    }
    // Comes after the focus colours so that grey wins in a disabled combo.
    if (!FEnabled)
        c.Font.Color = clGrayText;
    // Clipping keeps a long item from running over the button; it is lifted again right after the
    // text.
    c.SelectClipRect(text);
    c.TextOut(text.Left + 1, text.Top + (text.Height() - c.TextHeight("Wg")) / 2, Text());
    c.SelectClipRect(std::nullopt);
    if (focused)
        DrawFocusRect(c, text);
}
