// Drawing of the classic controls' parts.
#include "platform/gdi/ClassicLook.h"

namespace {
// x2 is excluded. BrushColor stays changed, so the caller has to restore it, as Frame3D does; the
// same holds for VLine.
void HLine(TCanvas& c, int x1, int x2, int y, COLORREF color)
{
    c.BrushColor = color;
    c.FillRect({ x1, y, x2, y + 1 });
}
void VLine(TCanvas& c, int x, int y1, int y2, COLORREF color)
{
    c.BrushColor = color;
    c.FillRect({ x, y1, x + 1, y2 });
}
} // namespace

// The top and left strokes stop one pixel short, which leaves the top-right and bottom-left
// corners to the bottomRight colour. In a 4 × 4 frame at (0, 0) the top stroke covers x 0 to 2 and
// the right stroke fills all of x = 3.
void Frame3D(TCanvas& canvas, const TRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    COLORREF keep = canvas.BrushColor;
    HLine(canvas, r.Left, r.Right - 1, r.Top, topLeft);
    VLine(canvas, r.Left, r.Top, r.Bottom - 1, topLeft);
    HLine(canvas, r.Left, r.Right, r.Bottom - 1, bottomRight);
    VLine(canvas, r.Right - 1, r.Top, r.Bottom, bottomRight);
    canvas.BrushColor = keep;
}

// Works inwards: the default button's black outline takes one pixel, then the face is filled, then
// the edges go over it. A raised default button of 75 × 25 at (0, 0) returns { 3, 3, 72, 22 }.
// BrushColor is left at clBtnFace.
TRect DrawButtonFace(TCanvas& canvas, const TRect& rect, bool pressed, bool isDefault)
{
    TRect r = rect;
    if (isDefault) {
        Frame3D(canvas, r, clBlack, clBlack);
        r = { r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1 };
    }
    canvas.BrushColor = clBtnFace;
    canvas.FillRect(r);
    if (pressed) {
        // The pressed look has a single edge, so the returned area is one pixel larger on each
        // side than that of a raised button.
        Frame3D(canvas, r, clBtnShadow, clBtnShadow);
        return { r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1 };
    }
    Frame3D(canvas, r, clBtnHighlight, clBlack);
    Frame3D(canvas, { r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1 }, clBtnFace, clBtnShadow);
    return { r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2 };
}

TRect DrawSunkenField(TCanvas& canvas, const TRect& rect, COLORREF inside)
{
    Frame3D(canvas, rect, clBtnShadow, clBtnHighlight);
    TRect in { rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1 };
    Frame3D(canvas, in, clBlack, clBtnFace);
    TRect field { in.Left + 1, in.Top + 1, in.Right - 1, in.Bottom - 1 };
    // The brush keeps this colour after the return.
    canvas.BrushColor = inside;
    canvas.FillRect(field);
    return field;
}

void DrawFocusRect(TCanvas& canvas, const TRect& r)
{
    // Opposite sides are drawn in the same step, so their dots line up. The dots count from the
    // rectangle's own corner and are plain black, so drawing a second time does not erase them.
    for (int x = r.Left; x < r.Right; x += 2) {
        canvas.SetPixel(x, r.Top, clBlack);
        canvas.SetPixel(x, r.Bottom - 1, clBlack);
    }
    for (int y = r.Top; y < r.Bottom; y += 2) {
        canvas.SetPixel(r.Left, y, clBlack);
        canvas.SetPixel(r.Right - 1, y, clBlack);
    }
}

std::string StripAccelerator(const std::string& caption)
{
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        // The character after a marker is copied without being examined, so "A && B" gives "A &
        // B". A lone "&" at the very end has nothing to mark and stays. DrawAcceleratorText
        // follows the same rules, which keeps measured and drawn widths equal.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

int AcceleratorTextWidth(TCanvas& canvas, const std::string& caption)
{
    return canvas.TextWidth(StripAccelerator(caption));
}

void DrawAcceleratorText(TCanvas& canvas, int x, int y, const std::string& caption, bool enabled)
{
    std::string plain;
    int underlineFrom = -1, underlineTo = -1;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            // Only the first marked character is underlined, and "&&" never counts as a mark. For
            // "E&xit", plain holds "E" at this point, so the underline starts at the width of "E"
            // and runs for the width of "x".
            if (caption[i] != '&' && underlineFrom < 0) {
                underlineFrom = canvas.TextWidth(plain);
                underlineTo = underlineFrom + canvas.TextWidth(std::string(1, caption[i]));
            }
        }
        plain += caption[i];
    }
    // Draws the text and its underline in one colour at an offset, and puts Font.Color and
    // BrushColor back so the passes do not affect each other.
    auto draw = [&](int dx, int dy, COLORREF color) {
        COLORREF keep = canvas.Font.Color;
        canvas.Font.Color = color;
        canvas.TextOut(x + dx, y + dy, plain);
        if (underlineFrom >= 0) {
            int base = y + dy + canvas.TextHeight(plain) - 2;
            COLORREF b = canvas.BrushColor;
            canvas.BrushColor = color;
            canvas.FillRect({ x + dx + underlineFrom, base, x + dx + underlineTo, base + 1 });
            canvas.BrushColor = b;
        }
        canvas.Font.Color = keep;
    };
    if (enabled)
        draw(0, 0, canvas.Font.Color);
    else {
        // The light copy goes first, one pixel down and right, and the grey one over it; in the
        // other order the highlight would cover the text.
        draw(1, 1, clBtnHighlight);
        draw(0, 0, clBtnShadow);
    }
}
