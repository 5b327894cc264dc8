/*
 * Draws the black and white mask of each logo and makes its black area fill exactly the extents
 * listed in LogoSpecs. DrawLogoMask picks the shape, and FitToExtent draws it repeatedly through
 * Rasterise, measures the result with IndexExtent and corrects scale and offset until all four
 * sides agree.
 */
#include "tools/pictures/Masks.h"

#include "tools/pictures/CairoSupport.h"
#include "tools/pictures/LogoShapes.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

TFoundExtent IndexExtent(const TIndexedImage& image, uint8_t index)
{
    TFoundExtent e;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (image.At(x, y) == index) {
                // A negative Left means nothing has been found yet; the first match sets all four
                // sides.
                if (e.Left < 0) {
                    e = { x, y, x, y };
                    continue;
                }
                e.Left = std::min(e.Left, x);
                e.Right = std::max(e.Right, x);
                e.Top = std::min(e.Top, y);
                e.Bottom = std::max(e.Bottom, y);
            }
    return e;
}

namespace {

using TShapeDrawer = std::function<void(cairo_t*)>;

// Renders the shape under an axis-wise affine map and thresholds its coverage at one half.
TIndexedImage Rasterise(const TShapeDrawer& draw, double sx, double tx, double sy, double ty)
{
    TCairoSurface surface = NewSurface(MaskWidth, MaskHeight);
    TCairo cr = NewContext(surface);
    // Translation comes before scaling so that a point x lands on sx * x + tx, the form refit
    // solves for. In the other order the offset would be scaled as well.
    cairo_translate(cr.get(), tx, ty);
    cairo_scale(cr.get(), sx, sy);
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    draw(cr.get());
    TRgbImage rgba = SurfaceToImage(surface);
    TIndexedImage mask(MaskWidth, MaskHeight);
    mask.Palette = { 0xFFFFFF, 0x000000 };
    // Alpha serves as the coverage, so soft edges become a hard choice between white (0) and black
    // (1).
    for (size_t i = 0; i < rgba.Pixels.size(); ++i)
        mask.Indexes[i] = (rgba.Pixels[i] >> 24) >= 128 ? 1 : 0;
    return mask;
}

// Adjusts the map until the black extents are exactly the wanted ones.
TIndexedImage FitToExtent(const TShapeDrawer& draw, const TExtent& want)
{
    double sx = 1, tx = 0, sy = 1, ty = 0;
    for (int round = 0; round < 12; ++round) {
        TIndexedImage mask = Rasterise(draw, sx, tx, sy, ty);
        TFoundExtent got = IndexExtent(mask, 1);
        if (got.Left == want.Left && got.Right == want.Right && got.Top == want.Top && got.Bottom == want.Bottom)
            return mask;
        // Edges in shape space of what was found, mapped onto the wanted edges.
        auto refit = [](double& s, double& t, int gotLo, int gotHi, int wantLo, int wantHi) {
            // The + 1 turns the last pixel into its outer edge. With s = 1 and t = 0, found 86 to
            // 502 and wanted 85 to 503 give s = 419 / 417 = 1.0048 and t = -1.41.
            double lo = (gotLo - t) / s, hi = (gotHi + 1 - t) / s;
            s = (wantHi + 1 - wantLo) / (hi - lo);
            t = wantLo - s * lo;
        };
        refit(sx, tx, got.Left, got.Right, want.Left, want.Right);
        refit(sy, ty, got.Top, got.Bottom, want.Top, want.Bottom);
    }
    throw std::runtime_error("mask shape cannot be fitted to its extents");
}

} // namespace

TIndexedImage DrawLogoMask(int index)
{
    const TLogoSpec& logo = LogoSpecs.at(index);
    TShapeDrawer draw;
    switch (index) {
    case 0:
        draw = [](cairo_t* cr) {
            StarPath(cr, MaskStar());
            // The path is kept for a round-joined stroke 36 wide, whose outer half adds 18 around
            // the polygon and rounds its points.
            cairo_fill_preserve(cr);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_width(cr, 2 * MaskStarBlunt);
            cairo_stroke(cr);
        };
        break;
    case 1:
        draw = [](cairo_t* cr) {
            TRoundedRect r = MaskLabel();
            RoundedRectPath(cr, r.X0, r.Y0, r.X1, r.Y1, r.Radius);
            cairo_fill(cr);
        };
        break;
    default:
        draw = [](cairo_t* cr) {
            BandPath(cr, MaskBand());
            cairo_fill(cr);
        };
        break;
    }
    return FitToExtent(draw, logo.MaskBlack);
}
