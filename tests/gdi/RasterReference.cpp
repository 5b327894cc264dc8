/*
 * Performs a stretch blit by visiting each pixel in the destination clip and working out its value
 * independently. ReferenceStretchBlt checks the operation and canvases, turns signed extents into
 * a box plus mirror flags, and maps each pixel centre back to a source pixel. SourceValue converts
 * that pixel to the destination's format, after which the operation combines raw values and the
 * result is written. The union of written pixels is reported to the destination canvas once, at
 * the end.
 */
#include "tests/gdi/RasterReference.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/PixelAccess.h"

#include <cstdlib>

namespace {

// The source value at a device point, turned into what the destination format holds.
uint32_t SourceValue(
    const TBitmap& source, const TCanvas& sourceCanvas, int x, int y, const TBitmap& dest, const TCanvas& destCanvas)
{
    const uint32_t raw = ReadRaw(source, x, y);
    const TPixelFormat from = source.PixelFormat();
    const TPixelFormat to = dest.PixelFormat();
    // Equal formats pass the raw value through, so no palette and no text or background colour
    // plays a part.
    if (from == to)
        return raw;
    // Going from monochrome to colour, a 1 takes the destination canvas's BackColor and a 0 its
    // TextColor.
    if (from == TPixelFormat::pf1bit) {
        const COLORREF color = raw ? destCanvas.BackColor : destCanvas.TextColor;
        return ColorToRaw(dest, color);
    }
    // Going to monochrome, only pixels equal to the source canvas's BackColor become 1. The top
    // byte of BackColor is masked off so that just the three colour bytes are compared.
    const COLORREF color = RawToColor(source, raw);
    if (to == TPixelFormat::pf1bit)
        return color == (sourceCanvas.BackColor & 0x00FFFFFF) ? 1 : 0;
    return ColorToRaw(dest, color);
}

// Gives the bits DSTINVERT flips. At 32 bits the top byte is left out and keeps its value.
uint32_t FormatMask(const TBitmap& bitmap)
{
    switch (bitmap.PixelFormat()) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf8bit:
        return 0xFF;
    case TPixelFormat::pf32bit:
        return 0x00FFFFFF;
    }
    return 0;
}

} // namespace

bool ReferenceStretchBlt(
    TCanvas* dest, int x, int y, int w, int h, TCanvas* source, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (!dest || !dest->Target())
        return false;
    const bool usesSource = rop == SRCCOPY || rop == SRCAND || rop == SRCPAINT || rop == SRCINVERT;
    if (!usesSource && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS)
        return false;
    if (usesSource && (!source || !source->Target()))
        return false;
    // Copying the extents keeps the mirror flags false and stops unused source sizes of 0 from
    // ending the call early.
    if (!usesSource) {
        sw = w;
        sh = h;
    }
    // An empty extent counts as success with nothing drawn, and it also keeps the divisions by
    // width and height below from dividing by zero.
    if (w == 0 || h == 0 || sw == 0 || sh == 0)
        return true;

    TBitmap& target = *dest->Target();
    // Read from a copy, so that drawing a bitmap onto itself sees the pixels as they were.
    const TBitmap original = usesSource ? *source->Target() : TBitmap();
    const TRect readable
        = usesSource ? IntersectRect(source->Bounds(), { 0, 0, original.Width(), original.Height() }) : TRect {};
    const TRect clip = dest->DeviceClipRect();

    // Mirroring needs opposite signs; two negative extents cancel out.
    const bool mirrorX = (w < 0) != (sw < 0);
    const bool mirrorY = (h < 0) != (sh < 0);
    // A negative extent reaches back from the start point: x = 10 with w = -4 covers pixels 6 to
    // 9. The sums are 64-bit so that large coordinates do not overflow.
    const int64_t left = int64_t(x) + dest->Origin().X + (w < 0 ? w : 0);
    const int64_t top = int64_t(y) + dest->Origin().Y + (h < 0 ? h : 0);
    const int64_t width = std::llabs(w);
    const int64_t height = std::llabs(h);
    const int64_t sourceLeft = usesSource ? int64_t(sx) + source->Origin().X + (sw < 0 ? sw : 0) : 0;
    const int64_t sourceTop = usesSource ? int64_t(sy) + source->Origin().Y + (sh < 0 ? sh : 0) : 0;
    const int64_t sourceWidth = std::llabs(sw);
    const int64_t sourceHeight = std::llabs(sh);

    TRect changed;
    for (int py = clip.Top; py < clip.Bottom; ++py) {
        if (py < top || py >= top + height)
            continue;
        for (int px = clip.Left; px < clip.Right; ++px) {
            if (px < left || px >= left + width)
                continue;
            uint32_t result = 0;
            // The operations work on raw values, so at 8 bits they combine palette indices and not
            // colours.
            const uint32_t old = ReadRaw(target, px, py);
            if (usesSource) {
                // The source pixel under the centre of this destination pixel.
                const int64_t i = mirrorX ? left + width - 1 - px : px - left;
                const int64_t j = mirrorY ? top + height - 1 - py : py - top;
                // Adding 0.5 samples at the pixel's centre. Shrinking 4 source pixels to 2 gives
                // 1.0 and 3.0, so source pixels 1 and 3 are taken.
                const double fx = (double(i) + 0.5) * double(sourceWidth) / double(width);
                const double fy = (double(j) + 0.5) * double(sourceHeight) / double(height);
                const int64_t srcX = sourceLeft + int64_t(fx);
                const int64_t srcY = sourceTop + int64_t(fy);
                // Where the source has no pixel the destination keeps its old one, and the pixel
                // does not count as changed.
                if (!readable.Contains({ int(srcX), int(srcY) }))
                    continue;
                const uint32_t value = SourceValue(original, *source, int(srcX), int(srcY), target, *dest);
                if (rop == SRCCOPY)
                    result = value;
                else if (rop == SRCAND)
                    result = old & value;
                else if (rop == SRCPAINT)
                    result = old | value;
                else
                    result = old ^ value;
            } else if (rop == DSTINVERT) {
                result = old ^ FormatMask(target);
            } else {
                result = ColorToRaw(target, rop == BLACKNESS ? clBlack : clWhite);
            }
            WriteRaw(target, px, py, result);
            changed = UnionRect(changed, { px, py, px + 1, py + 1 });
        }
    }
    dest->Changed(changed);
    return true;
}
