// The headless screen picture: the desktop, then every visible top-level window bottom to
// top (topmost ones last), each with a classic frame and caption drawn around what it pushed.
#include "platform/gdi/Canvas.h"
#include "platform/ui/Messages.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstring>

namespace {

// Clipping to the bitmap comes first because the row pointers are used without any further check,
// so callers may pass rectangles that hang off the screen. Right and Bottom are exclusive.
void Fill(TBitmap& screen, TRect r, COLORREF color)
{
    r = IntersectRect(r, { 0, 0, screen.Width(), screen.Height() });
    uint32_t p = ColorToPixel(color);
    for (int y = r.Top; y < r.Bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(screen.ScanLine(y));
        std::fill(row + r.Left, row + r.Right, p);
    }
}

// A raised edge: light top-left, dark bottom-right.
void Edge(TBitmap& screen, const TRect& r, COLORREF light, COLORREF dark)
{
    // The dark strokes go last, so the top-right and bottom-left corner pixels end up dark.
    Fill(screen, { r.Left, r.Top, r.Right, r.Top + 1 }, light);
    Fill(screen, { r.Left, r.Top, r.Left + 1, r.Bottom }, light);
    Fill(screen, { r.Left, r.Bottom - 1, r.Right, r.Bottom }, dark);
    Fill(screen, { r.Right - 1, r.Top, r.Right, r.Bottom }, dark);
}

} // namespace

void THeadlessBackend::DrawFrame(TBitmap& screen, const TNative& w, bool active) const
{
    auto in = FrameInsets(w.Info.Style, w.Info.ExStyle);
    const TRect& r = w.Info.WindowRect;
    if (in.Left == 0 && in.Top == 0)
        return;
    // An inset of one pixel means a plain black border; wider insets get the raised two-ring
    // frame.
    if (in.Left == 1) {
        Edge(screen, r, clBlack, clBlack);
    } else {
        // This paints the client area too, so the frame has to be drawn before the window's
        // surface is copied in.
        Fill(screen, r, clSilver);
        Edge(screen, r, clSilver, clBlack);
        Edge(screen, { r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1 }, clWhite, clGray);
    }
    // A caption exists only when the top inset exceeds the side inset by at least 18: insets of 4
    // and 22 give one, 4 and 4 do not.
    if (in.Top - in.Left < 18)
        return;
    // The bar is 17 pixels high. With a window top of 100 and insets of 4 and 22 it covers rows
    // 104 to 120, and row 121 stays silver above the client area at 122.
    TRect bar { r.Left + in.Left, r.Top + in.Left, r.Right - in.Right, r.Top + in.Left + 18 - 1 };
    Fill(screen, bar, active ? clNavy : clGray);
    TCanvas canvas(&screen);
    // Long titles are cut 20 pixels before the bar's end, which keeps them off the close box.
    canvas.SelectClipRect(TRect { bar.Left, bar.Top, bar.Right - 20, bar.Bottom });
    canvas.Font.Name = "MS Sans Serif";
    canvas.Font.Height = -11;
    canvas.Font.Style = uint8_t(TFontStyle::fsBold);
    canvas.Font.Color = active ? clWhite : clSilver;
    int th = canvas.TextHeight(w.Info.Title);
    canvas.TextOut(bar.Left + 3, bar.Top + (bar.Height() - th) / 2, w.Info.Title);
    if (w.Info.Style & WS_SYSMENU) {
        // The close box: a small raised button with a cross.
        TRect box { bar.Right - 18, bar.Top + 2, bar.Right - 2, bar.Bottom - 2 };
        Fill(screen, box, clSilver);
        Edge(screen, box, clWhite, clBlack);
        Edge(screen, { box.Left, box.Top, box.Right - 1, box.Bottom - 1 }, clWhite, clGray);
        // The box is 16 by 13 and the cross 8 by 7, so margins of 4 and 3 centre it.
        int cx = box.Left + 4, cy = box.Top + 3;
        for (int i = 0; i < 7; ++i) {
            Fill(screen, { cx + i, cy + i, cx + i + 2, cy + i + 1 }, clBlack);
            Fill(screen, { cx + 6 - i, cy + i, cx + 8 - i, cy + i + 1 }, clBlack);
        }
    }
}

TBitmap THeadlessBackend::Screenshot() const
{
    TBitmap screen;
    ComposeScreen(screen);
    return screen;
}

std::optional<TRect> THeadlessBackend::ShownWindowsBounds() const
{
    // Stays empty when no window is shown, which callers can tell apart from an empty rectangle.
    std::optional<TRect> bounds;
    for (HWND h : FZOrder) {
        const auto& w = FWindows.at(h);
        if (!w.Visible || w.Info.ForeignParent)
            continue;
        const TRect& r = w.Info.WindowRect;
        bounds = bounds ? TRect { std::min(bounds->Left, r.Left), std::min(bounds->Top, r.Top),
            std::max(bounds->Right, r.Right), std::max(bounds->Bottom, r.Bottom) }
                        : r;
    }
    return bounds;
}

std::string THeadlessBackend::TopShownWindowTitle() const
{
    // The walk runs bottom to top, so the last match wins; with no shown window the title is
    // empty.
    std::string title;
    for (HWND h : FZOrder) {
        const auto& w = FWindows.at(h);
        if (w.Visible && !w.Info.ForeignParent)
            title = w.Info.Title;
    }
    return title;
}

void THeadlessBackend::ComposeScreen(TBitmap& screen) const
{
    screen.Assign(FDesktop); // reuses the pixel buffer when the size already matches
    auto drawLayer = [&](bool topmost) {
        for (HWND h : FZOrder) {
            auto& w = FWindows.at(h);
            if (!w.Visible || ((w.Info.ExStyle & WS_EX_TOPMOST) != 0) != topmost || w.Info.ForeignParent)
                continue;
            DrawFrame(screen, w, h == FForeground);
            auto in = FrameInsets(w.Info.Style, w.Info.ExStyle);
            int ox = w.Info.WindowRect.Left + in.Left, oy = w.Info.WindowRect.Top + in.Top;
            // Clipping can move dst away from the surface's origin, so the copy subtracts ox and
            // oy again: with ox at -5, dst.Left is 0 and each row is read from surface column 5.
            TRect dst = IntersectRect(
                Bounds(ox, oy, w.Surface.Width(), w.Surface.Height()), { 0, 0, screen.Width(), screen.Height() });
            for (int y = dst.Top; y < dst.Bottom; ++y)
                std::memcpy(screen.ScanLine(y) + dst.Left * 4, w.Surface.ScanLine(y - oy) + (dst.Left - ox) * 4,
                    size_t(dst.Width()) * 4);
        }
    };
    drawLayer(false);
    drawLayer(true);
}
