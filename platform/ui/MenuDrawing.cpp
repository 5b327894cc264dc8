/*
 * Measures and draws a popup menu from its record. LayoutMenu comes first and fixes the window
 * size and one rectangle per item; PaintMenu draws into those same rectangles, and the menu window
 * also uses them to find the item under the pointer. Both take their font from MenuFont, so the
 * measured width fits what is drawn. Nothing is kept between calls.
 */
#include "platform/ui/MenuDrawing.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/ClassicLook.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int Border = 3; // the raised edge and one pixel of face
constexpr int CheckColumn = 17; // left of the text, where a check mark would go
constexpr int RightGap = 17;
constexpr int ItemPadding = 4; // item height over the text height
constexpr int SeparatorHeight = 8;

TFont MenuFont(bool bold)
{
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = -11;
    font.Style = bold ? uint8_t(TFontStyle::fsBold) : 0;
    return font;
}

void Fill(TCanvas& c, const TRect& r, COLORREF color)
{
    c.BrushColor = color;
    c.FillRect(r);
}

} // namespace

// Stops one short of the end, so a trailing & is ignored. In "A && &B" the pair is skipped as a
// whole and the answer is 'b'.
char MenuAccelerator(const std::string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return char(std::tolower(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

TMenuLayout LayoutMenu(const TMenuRecord& menu)
{
    // The one-pixel bitmap only gives the canvas something to measure on.
    TBitmap scratch(1, 1);
    TCanvas measure(&scratch);
    measure.Font = MenuFont(false);
    int itemHeight = measure.TextHeight("Ag") + ItemPadding;
    int textWidth = 0;
    for (size_t i = 0; i < menu.Items.size(); ++i) {
        // The default item is measured in bold, as it will be drawn; in the plain font it could
        // come out too narrow.
        measure.Font = MenuFont(int(i) == menu.Default);
        textWidth = std::max(textWidth, AcceleratorTextWidth(measure, menu.Items[i].Text));
    }
    TMenuLayout layout;
    // With text 60 wide the menu is 3 + 17 + 60 + 17 + 3 = 100 wide.
    int width = Border + CheckColumn + textWidth + RightGap + Border;
    int y = Border;
    for (const TMenuItemRecord& item : menu.Items) {
        int h = (item.Flags & MF_SEPARATOR) ? SeparatorHeight : itemHeight;
        layout.ItemRects.push_back({ Border, y, width - Border, y + h });
        y += h;
    }
    layout.Size = { width, y + Border };
    return layout;
}

void PaintMenu(TCanvas& c, const TMenuRecord& menu, const TMenuLayout& layout, int highlighted)
{
    TRect all { 0, 0, layout.Size.cx, layout.Size.cy };
    Fill(c, all, clBtnFace);
    // The raised edge: face and black outside, white and grey inside.
    Frame3D(c, all, clBtnFace, clBlack);
    Frame3D(c, { all.Left + 1, all.Top + 1, all.Right - 1, all.Bottom - 1 }, clBtnHighlight, clBtnShadow);
    for (size_t i = 0; i < menu.Items.size() && i < layout.ItemRects.size(); ++i) {
        const TMenuItemRecord& item = menu.Items[i];
        const TRect& r = layout.ItemRects[i];
        if (item.Flags & MF_SEPARATOR) {
            // The two lines sit in the middle of the 8-pixel row: for a row at 20 they are at 23
            // and 24.
            int mid = r.Top + SeparatorHeight / 2 - 1;
            Fill(c, { r.Left + 1, mid, r.Right - 1, mid + 1 }, clBtnShadow);
            Fill(c, { r.Left + 1, mid + 1, r.Right - 1, mid + 2 }, clBtnHighlight);
            continue;
        }
        bool lit = int(i) == highlighted;
        bool grayed = (item.Flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (lit)
            Fill(c, r, clHighlight);
        c.Font = MenuFont(int(i) == menu.Default);
        int x = r.Left + CheckColumn;
        int y = r.Top + (r.Height() - c.TextHeight("Ag")) / 2;
        // Grayed items are embossed on the face; on the highlight bar they are plain grey.
        c.Font.Color = grayed ? clGrayText : lit ? clHighlightText : clWindowText;
        DrawAcceleratorText(c, x, y, item.Text, !grayed || lit);
    }
}
