/*
 * Draws points, fills, frames and lines on a target bitmap and forwards picture copies to BitBlt
 * and StretchBlt with the current CopyMode. The drawing methods take logical coordinates, add
 * FOrigin to get device coordinates, limit the result to DeviceClipRect, and then write pixels and
 * report the touched area through Changed. The clipping has to come before the raw writes, since
 * it is what keeps them within the target. Colours are converted to the target's raw pixel value
 * once per call where many pixels are written.
 */
#include "platform/gdi/Canvas.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/PixelAccess.h"
#include "platform/gdi/Raster.h"

#include <cstdlib>

TCanvas::TCanvas(TBitmap* target)
    : FTarget(target)
{
}

TCanvas::TCanvas(TBitmap* target, TPoint origin, TRect bounds)
    : FTarget(target)
    , FOrigin(origin)
    , FBounds(bounds)
{
}

TRect TCanvas::Bounds() const
{
    // Fixed bounds win; otherwise the target is asked at each call, so a resized bitmap needs no
    // update here. With neither, the rectangle is empty.
    if (FBounds)
        return *FBounds;
    return FTarget ? TRect { 0, 0, FTarget->Width(), FTarget->Height() } : TRect {};
}

void TCanvas::SelectClipRect(std::optional<TRect> clip)
{
    FClip = clip;
}

TRect TCanvas::ClipBox() const
{
    // Bounds are device coordinates, so the origin is taken off: bounds from 100 to 300 with
    // origin 100 become 0 to 200.
    const TRect whole = Bounds().Offset(-FOrigin.X, -FOrigin.Y);
    return FClip ? IntersectRect(*FClip, whole) : whole;
}

TRect TCanvas::DeviceClipRect() const
{
    if (!FTarget)
        return {};
    const TRect target { 0, 0, FTarget->Width(), FTarget->Height() };
    // The last intersection matters when fixed bounds reach beyond the bitmap, for instance after
    // it has become smaller.
    return IntersectRect(IntersectRect(ClipBox().Offset(FOrigin.X, FOrigin.Y), Bounds()), target);
}

void TCanvas::Changed(const TRect& deviceRect)
{
    // Empty rectangles are dropped here, so callers can pass an accumulated area without testing
    // whether anything was drawn.
    if (OnChanged && !deviceRect.IsEmpty())
        OnChanged(deviceRect);
}

COLORREF TCanvas::GetPixel(int x, int y) const
{
    const TPoint device { x + FOrigin.X, y + FOrigin.Y };
    // Without a target the clip is empty; the test must stay ahead of the use of FTarget.
    if (!DeviceClipRect().Contains(device))
        return CLR_INVALID;
    return FTarget->GetPixel(device.X, device.Y);
}

void TCanvas::SetPixel(int x, int y, COLORREF color)
{
    const TPoint device { x + FOrigin.X, y + FOrigin.Y };
    if (!DeviceClipRect().Contains(device))
        return;
    FTarget->SetPixel(device.X, device.Y, color);
    Changed({ device.X, device.Y, device.X + 1, device.Y + 1 });
}

void TCanvas::FillRect(const TRect& rect)
{
    if (!FTarget)
        return;
    const TRect device = IntersectRect(rect.Offset(FOrigin.X, FOrigin.Y), DeviceClipRect());
    if (device.IsEmpty())
        return;
    FillRaw(*FTarget, device, ColorToRaw(*FTarget, BrushColor));
    Changed(device);
}

void TCanvas::FrameRect(const TRect& rect)
{
    if (!FTarget || rect.IsEmpty())
        return;
    const TRect clip = DeviceClipRect();
    const TRect r = rect.Offset(FOrigin.X, FOrigin.Y);
    const uint32_t raw = ColorToRaw(*FTarget, BrushColor);
    // The sides share their corner pixels, which is harmless because they are all painted with the
    // same value. Each side is clipped on its own, so a side outside the clip does not show up at
    // the clip's edge.
    const TRect sides[4] = {
        { r.Left, r.Top, r.Right, r.Top + 1 },
        { r.Left, r.Bottom - 1, r.Right, r.Bottom },
        { r.Left, r.Top, r.Left + 1, r.Bottom },
        { r.Right - 1, r.Top, r.Right, r.Bottom },
    };
    TRect changed;
    for (const TRect& side : sides) {
        const TRect part = IntersectRect(side, clip);
        if (part.IsEmpty())
            continue;
        FillRaw(*FTarget, part, raw);
        changed = UnionRect(changed, part);
    }
    Changed(changed);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = { x, y };
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = FPenPos;
    // The pen moves before the target is checked, so its position advances even when nothing can
    // be drawn.
    FPenPos = { x, y };
    if (!FTarget)
        return;
    const TRect clip = DeviceClipRect();
    const uint32_t raw = ColorToRaw(*FTarget, PenColor);
    // Bresenham from the pen position to (x, y), the end point left out.
    const int dx = std::abs(x - from.X);
    const int dy = -std::abs(y - from.Y);
    const int stepX = from.X < x ? 1 : -1;
    const int stepY = from.Y < y ? 1 : -1;
    // dy is held negative, so one error term serves both axes. From (0, 0) to (4, 2) it starts at
    // 4 - 2 = 2, and the loop plots (0, 0), (1, 1), (2, 1) and (3, 2).
    int error = dx + dy;
    TPoint p = from;
    TRect changed;
    while (p.X != x || p.Y != y) {
        const TPoint device { p.X + FOrigin.X, p.Y + FOrigin.Y };
        // The line is not shortened to the clip beforehand: the walk covers its full length and
        // tests each pixel, which keeps the visible part on the same pixels whatever the clip.
        if (clip.Contains(device)) {
            WriteRaw(*FTarget, device.X, device.Y, raw);
            changed = UnionRect(changed, { device.X, device.Y, device.X + 1, device.Y + 1 });
        }
        // Taken before either update, so both tests judge the same error and one pass can step in
        // x and y together.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.X += stepX;
        }
        if (twice <= dx) {
            error += dx;
            p.Y += stepY;
        }
    }
    Changed(changed);
}

void TCanvas::Rectangle(const TRect& rect)
{
    if (!FTarget || rect.IsEmpty())
        return;
    // The handler is set aside so that the fill and the frame give one report at the end instead
    // of two. The explicit nullptr is needed because a moved-from std::function has an unspecified
    // value.
    const auto onChanged = std::move(OnChanged);
    OnChanged = nullptr;
    const COLORREF brush = BrushColor;
    FillRect({ rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1 });
    // FrameRect paints with BrushColor, so the pen colour is lent to it and the brush put back
    // afterwards.
    BrushColor = PenColor;
    FrameRect(rect);
    BrushColor = brush;
    OnChanged = onChanged;
    Changed(IntersectRect(rect.Offset(FOrigin.X, FOrigin.Y), DeviceClipRect()));
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect)
{
    // Widths and heights go through with their sign, which is how a reversed dest reaches
    // StretchBlt as mirroring.
    StretchBlt(this, dest.Left, dest.Top, dest.Width(), dest.Height(), &source, sourceRect.Left, sourceRect.Top,
        sourceRect.Width(), sourceRect.Height(), CopyMode);
}

void TCanvas::Draw(int x, int y, TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    BitBlt(this, x, y, bitmap.Width(), bitmap.Height(), &bitmap.Canvas(), 0, 0, CopyMode);
}

void TCanvas::StretchDraw(const TRect& dest, TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    StretchBlt(this, dest.Left, dest.Top, dest.Width(), dest.Height(), &bitmap.Canvas(), 0, 0, bitmap.Width(),
        bitmap.Height(), CopyMode);
}
