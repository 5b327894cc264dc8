#include "platform/ui/MenuDrawing.h"

#include "platform/gdi/Bitmap.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr COLORREF Face = clSilver;
constexpr COLORREF Shadow = clGray;
constexpr COLORREF Light = clWhite;
constexpr COLORREF Highlight = clNavy;
constexpr COLORREF HighlightText = clWhite;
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

void Line(TCanvas& c, const TRect& r, COLORREF color)
{
    c.BrushColor = color;
    c.FillRect(r);
}

void RaisedEdge(TCanvas& c, const TRect& r)
{
    Line(c, { r.Left, r.Top, r.Right - 1, r.Top + 1 }, Face);
    Line(c, { r.Left, r.Top, r.Left + 1, r.Bottom - 1 }, Face);
    Line(c, { r.Left, r.Bottom - 1, r.Right, r.Bottom }, clBlack);
    Line(c, { r.Right - 1, r.Top, r.Right, r.Bottom }, clBlack);
    Line(c, { r.Left + 1, r.Top + 1, r.Right - 2, r.Top + 2 }, Light);
    Line(c, { r.Left + 1, r.Top + 1, r.Left + 2, r.Bottom - 2 }, Light);
    Line(c, { r.Left + 1, r.Bottom - 2, r.Right - 1, r.Bottom - 1 }, Shadow);
    Line(c, { r.Right - 2, r.Top + 1, r.Right - 1, r.Bottom - 1 }, Shadow);
}

// Draws the text with every letter after a single & underlined.
void MenuTextOut(TCanvas& c, int x, int y, const std::string& text, COLORREF color)
{
    c.Font.Color = color;
    uint8_t plain = c.Font.Style;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string piece(1, text[i]);
        bool underline = false;
        if (text[i] == '&' && i + 1 < text.size()) {
            underline = text[i + 1] != '&';
            piece = std::string(1, text[++i]);
        }
        c.Font.Style = underline ? uint8_t(plain | uint8_t(TFontStyle::fsUnderline)) : plain;
        c.TextOut(x, y, piece);
        x += c.TextWidth(piece);
    }
    c.Font.Style = plain;
}

} // namespace

std::string MenuDisplayText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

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
    TBitmap scratch(1, 1);
    TCanvas measure(&scratch);
    measure.Font = MenuFont(false);
    int itemHeight = measure.TextHeight("Ag") + ItemPadding;
    int textWidth = 0;
    for (size_t i = 0; i < menu.Items.size(); ++i) {
        measure.Font = MenuFont(int(i) == menu.Default);
        textWidth = std::max(textWidth, measure.TextWidth(MenuDisplayText(menu.Items[i].Text)));
    }
    TMenuLayout layout;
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
    Line(c, all, Face);
    RaisedEdge(c, all);
    for (size_t i = 0; i < menu.Items.size() && i < layout.ItemRects.size(); ++i) {
        const TMenuItemRecord& item = menu.Items[i];
        const TRect& r = layout.ItemRects[i];
        if (item.Flags & MF_SEPARATOR) {
            int mid = r.Top + SeparatorHeight / 2 - 1;
            Line(c, { r.Left + 1, mid, r.Right - 1, mid + 1 }, Shadow);
            Line(c, { r.Left + 1, mid + 1, r.Right - 1, mid + 2 }, Light);
            continue;
        }
        bool lit = int(i) == highlighted;
        bool grayed = (item.Flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (lit)
            Line(c, r, Highlight);
        c.Font = MenuFont(int(i) == menu.Default);
        int x = r.Left + CheckColumn;
        int y = r.Top + (r.Height() - c.TextHeight("Ag")) / 2;
        if (grayed && !lit)
            MenuTextOut(c, x + 1, y + 1, item.Text, Light);
        COLORREF color = grayed ? Shadow : lit ? HighlightText : clBlack;
        MenuTextOut(c, x, y, item.Text, color);
    }
}
