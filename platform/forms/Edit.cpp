// TEdit.
#include "platform/forms/Edit.h"

#include "platform/gdi/ClassicLook.h"

#include <algorithm>

// Holds a line of text with a caret and an anchor, both indexes from 0 to the text length; the
// selection is the span between them, and equal values mean none. Typed characters arrive through
// WndProc and TypeChar, other keys through DefaultKeyHandler and KeyMove, and clicks through
// MouseDown. Edits update text and caret, invalidate the field and then raise OnChange, so a
// handler sees the finished state. Paint and MouseDown measure the same displayed string.
TEdit::TEdit(TComponent* owner)
    : TWinControl(owner)
{
    SetClassName("TEdit");
    FWidth = 121;
    FHeight = 21;
    TabStop = true;
    Color = clWindow;
}

void TEdit::SetCaption(const std::string& text)
{
    if (text == FCaption)
        return;
    FCaption = text;
    // Old positions could lie past the end of the new text, so both go to the start.
    FCaret = FAnchor = 0;
    TextChanged();
    Change();
}

void TEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TEdit::SetSelStart(int start)
{
    FCaret = FAnchor = std::clamp(start, 0, int(FCaption.size()));
    Invalidate();
}

void TEdit::SetSelLength(int length)
{
    FAnchor = SelStart();
    // The end is held inside the text: with "hello", start 2 and length 10, the caret lands on 5
    // and 3 characters are selected.
    FCaret = std::clamp(FAnchor + length, 0, int(FCaption.size()));
    Invalidate();
}

void TEdit::SelectAll()
{
    FAnchor = 0;
    FCaret = int(FCaption.size());
    Invalidate();
}

void TEdit::DoEnter()
{
    // When a mouse press brings the focus, the press places the caret itself, so selecting
    // everything is left out.
    if (AutoSelect && GetKeyState(VK_LBUTTON) >= 0)
        SelectAll();
    TWinControl::DoEnter();
}

LRESULT TEdit::DialogCode()
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (FHandle && (GetWindowLongPtr(FHandle, GWL_STYLE) & ES_MULTILINE))
        code |= DLGC_WANTALLKEYS;
    return code;
}

std::string TEdit::Shown() const
{
    // The mask has as many characters as the text, so caret and selection indexes fit both
    // strings.
    return PasswordChar ? std::string(FCaption.size(), PasswordChar) : FCaption;
}

int TEdit::TextX(TCanvas& c) const
{
    DWORD style = FHandle ? DWORD(GetWindowLongPtr(FHandle, GWL_STYLE)) : 0;
    int inner = FWidth - 8;
    int w = c.TextWidth(Shown());
    // The low two style bits hold the alignment. With width 121 the inner width is 113, so text 40
    // wide starts at 77 when right-aligned and at 40 when centred; text too wide starts at 4.
    if ((style & 3) == ES_RIGHT)
        return 4 + std::max(0, inner - w);
    if ((style & 3) == ES_CENTER)
        return 4 + std::max(0, (inner - w) / 2);
    return 4;
}

void TEdit::TypeChar(char ch)
{
    if (ReadOnly)
        return;
    std::string text = FCaption;
    int start = SelStart(), length = SelLength();
    if (ch == '\b') {
        // Without a selection, Backspace treats the character before the caret as selected; at the
        // start of the text nothing happens.
        if (length == 0 && start > 0) {
            --start;
            length = 1;
        }
        if (length == 0)
            return;
        text.erase(size_t(start), size_t(length));
    } else {
        // Selected characters are about to be replaced and do not count: with MaxLength 5, a full
        // field with 2 selected still accepts a character.
        if (MaxLength > 0 && int(text.size()) - length >= MaxLength) {
            MessageBeep(0);
            return;
        }
        text.replace(size_t(start), size_t(length), 1, ch);
        ++start;
    }
    // Assigned directly, because SetCaption would send the caret back to the start after each key.
    FCaption = text;
    FCaret = FAnchor = start;
    if (FHandle)
        SetWindowText(FHandle, FCaption);
    Invalidate();
    Change();
}

void TEdit::KeyMove(WORD key, bool extend)
{
    int n = int(FCaption.size());
    switch (key) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to its near edge instead of
        // moving one character.
        FCaret = (!extend && SelLength() > 0) ? SelStart() : std::max(0, FCaret - 1);
        break;
    case VK_RIGHT:
        FCaret = (!extend && SelLength() > 0) ? SelStart() + SelLength() : std::min(n, FCaret + 1);
        break;
    case VK_HOME:
        FCaret = 0;
        break;
    case VK_END:
        FCaret = n;
        break;
    case VK_DELETE:
        if (ReadOnly)
            return;
        // Selects the character after the caret so one erase serves both cases: "abc" with the
        // caret at 1 becomes "ac".
        if (SelLength() == 0 && FCaret < n)
            FAnchor = FCaret + 1;
        if (SelLength() > 0) {
            int start = SelStart();
            FCaption.erase(size_t(start), size_t(SelLength()));
            FCaret = FAnchor = start;
            if (FHandle)
                SetWindowText(FHandle, FCaption);
            Invalidate();
            Change();
        }
        return;
    default:
        return;
    }
    if (!extend)
        FAnchor = FCaret;
    Invalidate();
}

void TEdit::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_CHAR:
        if (!DoKeyPress(m))
            return;
        // The edit holds 8-bit text: a character beyond Latin-1 is not typed.
        if (char ch = char(m.WParam); m.WParam <= 0xFF && (ch == '\b' || static_cast<unsigned char>(ch) >= 32))
            TypeChar(ch);
        return;
    default:
        TWinControl::WndProc(m);
    }
}

void TEdit::DefaultKeyHandler(TMessage& m)
{
    if (m.Msg == WM_KEYDOWN)
        KeyMove(WORD(m.WParam), GetKeyState(VK_SHIFT) < 0);
    else
        DefaultHandler(m);
}

void TEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == TMouseButton::mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        // This canvas is only for measuring text outside a paint.
        TBitmap scratch(1, 1);
        TCanvas& c = scratch.Canvas();
        c.Font = Font;
        std::string shown = Shown();
        int tx = FHandle ? TextX(c) : 4;
        int pos = int(shown.size());
        for (int i = 0; i < int(shown.size()); ++i) {
            // The caret goes to the nearer side of a character. With text at 4 and characters 6
            // wide, x = 6 gives position 0 and x = 7 gives 1; past the last middle it stays at the
            // end.
            int mid = tx + c.TextWidth(shown.substr(0, size_t(i))) + c.TextWidth(shown.substr(size_t(i), 1)) / 2;
            if (x < mid) {
                pos = i;
                break;
            }
        }
        FCaret = pos;
        if (!(shift & ssShift))
            FAnchor = pos;
        Invalidate();
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TEdit::Paint()
{
    TCanvas& c = Canvas();
    TRect field = DrawSunkenField(c, ClientRect(), FEnabled ? Color : clBtnFace);
    c.Font = Font;
    if (!FEnabled)
        c.Font.Color = clGrayText;
    std::string shown = Shown();
    int x = TextX(c);
    int th = c.TextHeight("Wg");
    int y = std::max(field.Top + 1, (FHeight - th) / 2);
    COLORREF keep = c.BrushColor;
    c.SelectClipRect(field);
    c.TextOut(x, y, shown);
    bool focused = Focused();
    // The selected part is drawn again over the plain text, and only with the focus.
    if (focused && SelLength() > 0) {
        int sx = x + c.TextWidth(shown.substr(0, size_t(SelStart())));
        std::string sel = shown.substr(size_t(SelStart()), size_t(SelLength()));
        c.BrushColor = clHighlight;
        c.FillRect({ sx, y, sx + c.TextWidth(sel), y + th });
        COLORREF fc = c.Font.Color;
        c.Font.Color = clHighlightText;
        c.TextOut(sx, y, sel);
        c.Font.Color = fc;
    }
    if (focused) {
        int cx = x + c.TextWidth(shown.substr(0, size_t(FCaret)));
        c.BrushColor = clBlack;
        c.FillRect({ cx, y, cx + 1, y + th });
    }
    // Clip and brush are put back because the canvas outlives this call.
    c.SelectClipRect(std::nullopt);
    c.BrushColor = keep;
}
