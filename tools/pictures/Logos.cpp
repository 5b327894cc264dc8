/*
 * Paints the three logos with cairo and packs them into one palette picture. DrawLogo covers a
 * frame with the green surround, shifts the origin so that mask-space coordinates land in the
 * frame, runs one of the three painters and then checks and adjusts the finished pixels. The
 * painters work in layers from back to front and share the context's path, source, line settings
 * and font, so the order of their calls matters. BuildLogoStrip calls DrawLogo for each index and
 * reduces the joined result to 256 colours.
 */
#include "tools/pictures/Logos.h"

#include "tools/pictures/CairoSupport.h"
#include "tools/pictures/Emblems.h"
#include "tools/pictures/LogoShapes.h"
#include "tools/pictures/Quantize.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Uses up the current path: cairo_fill clears it, so a shape that also needs an outline must be
// filled with cairo_fill_preserve instead.
void Fill(cairo_t* cr, uint32_t rgb, double alpha = 1)
{
    SetSourceHex(cr, rgb, alpha);
    cairo_fill(cr);
}

// Takes 0xRRGGBB colours. The caller owns the returned pattern and may destroy it straight after
// cairo_set_source, because the context holds its own reference.
cairo_pattern_t* VerticalGradient(double y0, double y1, uint32_t top, uint32_t bottom)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    auto stop = [&](double at, uint32_t rgb) {
        cairo_pattern_add_color_stop_rgb(
            g, at, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    };
    stop(0, top);
    stop(1, bottom);
    return g;
}

// Text centred on cx with its capitals' middle on cy, with a soft drop shadow.
void CentredText(cairo_t* cr, const std::string& text, bool bold, double size, double spacing, double cx,
    double baseline, uint32_t colour, uint32_t shadow, double shadowOffset)
{
    // Measures first, so that the text can start half its width left of cx. The baseline is used
    // as given.
    double w = TextPath(cr, text, BrandFace, bold, size, spacing, 0, 0, false);
    // The shadow goes down before the text, which then covers most of it. With an offset of 0 it
    // is skipped and its colour is not used.
    if (shadowOffset > 0) {
        cairo_new_path(cr);
        TextPath(cr, text, BrandFace, bold, size, spacing, cx - w / 2 + shadowOffset, baseline + shadowOffset);
        Fill(cr, shadow, 0.75);
    }
    cairo_new_path(cr);
    TextPath(cr, text, BrandFace, bold, size, spacing, cx - w / 2, baseline);
    Fill(cr, colour);
}

void DrawStarLogo(cairo_t* cr)
{
    TStarShape star = LogoStar();
    DrawFacetedStar(cr, star, 2 * LogoStarBlunt);

    // Medallion with the monogram.
    const double r = 58;
    cairo_new_path(cr);
    // This disc of radius 62 shows as a 4 pixel rim around the next one. It stays within the
    // star's inner corners, which lie 168 * 0.45 = 75.6 from the centre.
    cairo_arc(cr, star.CX, star.CY, r + 4, 0, 2 * std::numbers::pi);
    Fill(cr, Brand::Rim);
    // The small circle sits up and to the left, which puts the light spot there. It must stay
    // inside the large one for the gradient to cover the whole disc: its far side is about 28.4 +
    // 6 = 34.4 from the centre, below 58.
    cairo_pattern_t* g = cairo_pattern_create_radial(star.CX - 18, star.CY - 22, 6, star.CX, star.CY, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 0xB8 / 255.0, 0x43 / 255.0, 0x4A / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0x5E / 255.0, 0x14 / 255.0, 0x20 / 255.0);
    cairo_new_path(cr);
    cairo_arc(cr, star.CX, star.CY, r, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_new_path(cr);
    cairo_arc(cr, star.CX, star.CY, r - 3, 0, 2 * std::numbers::pi);
    cairo_set_line_width(cr, 4);
    SetSourceHex(cr, Brand::Gold);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, star.CX, star.CY, r - 9, 0, 2 * std::numbers::pi);
    cairo_set_line_width(cr, 1.2);
    SetSourceHex(cr, Brand::Cream, 0.8);
    cairo_stroke(cr);

    const double size = 84;
    cairo_text_extents_t e;
    // Called only to select the face and size, since cairo_text_extents measures with the
    // context's current font.
    TextPath(cr, "T", BrandFace, true, size, 0, 0, 0, false);
    cairo_text_extents(cr, "T", &e);
    // Centres the inked box of the letter rather than its advance. y_bearing is negative for ink
    // above the baseline: with a height of 60 and a bearing of -60, the baseline falls 30 below
    // the centre.
    double x = star.CX - e.width / 2 - e.x_bearing;
    double y = star.CY - e.height / 2 - e.y_bearing;
    cairo_new_path(cr);
    TextPath(cr, "T", BrandFace, true, size, 0, x + 2, y + 2);
    Fill(cr, Brand::Rim, 0.8);
    cairo_new_path(cr);
    TextPath(cr, "T", BrandFace, true, size, 0, x, y);
    cairo_pattern_t* tg = VerticalGradient(y + e.y_bearing, y, Brand::Cream, Brand::GoldLight);
    cairo_set_source(cr, tg);
    cairo_fill(cr);
    cairo_pattern_destroy(tg);
}

void DrawLabelLogo(cairo_t* cr)
{
    TRoundedRect L = LogoLabel();
    const double cx = (L.X0 + L.X1) / 2;
    cairo_new_path(cr);
    RoundedRectPath(cr, L.X0, L.Y0, L.X1, L.Y1, L.Radius);
    cairo_pattern_t* g = VerticalGradient(L.Y0, L.Y1, Brand::BurgundyLight, Brand::BurgundyDeep);
    cairo_set_source(cr, g);
    // Keeps the path so that the rim can be stroked along the same outline. Half of that 2 pixel
    // line falls outside it, within the 2 pixels the frame leaves free.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetSourceHex(cr, Brand::Rim);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);

    cairo_new_path(cr);
    // The radius shrinks by the same amount as the inset, which keeps the corners concentric with
    // the outer one. The cream field below does the same with 11.
    RoundedRectPath(cr, L.X0 + 6, L.Y0 + 6, L.X1 - 6, L.Y1 - 6, L.Radius - 6);
    SetSourceHex(cr, Brand::Gold);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);

    const double inset = 11;
    cairo_new_path(cr);
    RoundedRectPath(cr, L.X0 + inset, L.Y0 + inset, L.X1 - inset, L.Y1 - inset, L.Radius - inset);
    g = VerticalGradient(L.Y0, L.Y1, 0xFAF4E6, Brand::CreamShade);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_new_path(cr);
    RoundedRectPath(cr, L.X0 + inset + 5, L.Y0 + inset + 5, L.X1 - inset - 5, L.Y1 - inset - 5, 5);
    SetSourceHex(cr, Brand::Burgundy, 0.85);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // Emblem, name, rule with a leaf, line of small capitals, year.
    DrawFacetedStar(cr, { cx, L.Y0 + 66, 32, 0.45, 1.0 }, 3);
    // The ratio given here must match the spacing factor in the CentredText call that follows, or
    // the name will not come out 196 wide. The other lines of text are paired in the same way.
    double nameSize = FitTextSize(cr, "TARNWICK", BrandFace, true, 0.05, 196);
    CentredText(cr, "TARNWICK", true, nameSize, nameSize * 0.05, cx, L.Y0 + 150, Brand::Burgundy, Brand::Gold, 0);

    const double ruleY = L.Y0 + 174;
    cairo_new_path(cr);
    // Two separate pieces in one stroke, with a gap of 40 in the middle for the leaf.
    cairo_move_to(cr, cx - 92, ruleY);
    cairo_line_to(cr, cx - 20, ruleY);
    cairo_move_to(cr, cx + 20, ruleY);
    cairo_line_to(cr, cx + 92, ruleY);
    SetSourceHex(cr, Brand::Burgundy);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_new_path(cr);
    MapleLeafPath(cr, cx, ruleY, 28, 0);
    SetSourceHex(cr, Brand::Rust);
    cairo_fill_preserve(cr);
    SetSourceHex(cr, Brand::Rim, 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);

    double autumnSize = FitTextSize(cr, "AUTUMN", BrandFace, false, 0.3, 150);
    CentredText(cr, "AUTUMN", false, autumnSize, autumnSize * 0.3, cx, L.Y0 + 222, Brand::Burgundy, 0, 0);
    double reserveSize = FitTextSize(cr, "RESERVE", BrandFace, false, 0.35, 104);
    CentredText(cr, "RESERVE", false, reserveSize, reserveSize * 0.35, cx, L.Y0 + 246, Brand::GoldDark, 0, 0);

    cairo_new_path(cr);
    cairo_move_to(cr, cx - 40, L.Y0 + 268);
    cairo_line_to(cr, cx + 40, L.Y0 + 268);
    SetSourceHex(cr, Brand::Gold);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    double yearSize = FitTextSize(cr, "EST. 1897", BrandFace, true, 0.2, 82);
    CentredText(cr, "EST. 1897", true, yearSize, yearSize * 0.2, cx, L.Y0 + 296, Brand::Burgundy, 0, 0);
}

void DrawBarLogo(cairo_t* cr)
{
    TBandShape band = LogoBand();
    cairo_new_path(cr);
    BandPath(cr, band);
    // Runs over the full height at the flared ends, 111 to 289, so the thinner middle shows
    // neither end colour in full.
    cairo_pattern_t* g = VerticalGradient(band.CY - band.Middle - band.Flare, band.CY + band.Middle + band.Flare,
        Brand::BurgundyLight, Brand::BurgundyDeep);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetSourceHex(cr, Brand::Rim);
    cairo_set_line_width(cr, 3);
    // Stays set on the context, so the gold lines below get round joins too.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);

    // Shrinks the band by different amounts in each field to keep the gap nearly even: 9 at the
    // centre, 10 at the end corners and, with the notch one less, 9 at the middle of each end.
    TBandShape inner { band.CX, band.CY, band.HalfLength - 10, band.Middle - 9, band.Flare - 2, band.Power,
        band.Notch - 1 };
    cairo_new_path(cr);
    BandPath(cr, inner);
    SetSourceHex(cr, Brand::Gold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    TBandShape inner2 { band.CX, band.CY, band.HalfLength - 16, band.Middle - 15, band.Flare - 3, band.Power,
        band.Notch - 1 };
    cairo_new_path(cr);
    BandPath(cr, inner2);
    SetSourceHex(cr, Brand::Gold, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    double size = FitTextSize(cr, "TARNWICK", BrandFace, true, 0.06, 322);
    cairo_text_extents_t e;
    TextPath(cr, "T", BrandFace, true, size, 0, 0, 0, false);
    cairo_text_extents(cr, "T", &e);
    // Puts the middle of the capitals on the band's centre line: a T 50 high stands on a baseline
    // 25 below it.
    double baseline = band.CY + e.height / 2;
    double w = TextPath(cr, "TARNWICK", BrandFace, true, size, size * 0.06, 0, 0, false);
    cairo_new_path(cr);
    TextPath(cr, "TARNWICK", BrandFace, true, size, size * 0.06, band.CX - w / 2 + 2, baseline + 3);
    Fill(cr, Brand::Rim, 0.8);
    cairo_new_path(cr);
    TextPath(cr, "TARNWICK", BrandFace, true, size, size * 0.06, band.CX - w / 2, baseline);
    g = VerticalGradient(baseline - e.height, baseline, 0xFFF8E8, Brand::GoldLight);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);

    // With the text 322 wide, each star is centred 161 + 34 = 195 from the middle, so a radius of
    // 17 leaves about 17 pixels to the lettering.
    for (int side : { -1, 1 })
        DrawFacetedStar(cr, { band.CX + side * (w / 2 + 34), band.CY, 17, 0.45, 1.0 }, 2);
}

} // namespace

TRgbImage DrawLogo(int index)
{
    // Throws for an index outside 0 to 2, so the default case below is reached by 2 alone.
    const TLogoSpec& logo = LogoSpecs.at(index);
    TCairoSurface surface = NewSurface(logo.Width, logo.Height);
    TCairo cr = NewContext(surface);
    // Painting the whole surface first makes the soft edges of the shapes blend into the green and
    // keeps every pixel opaque, which the loop at the end checks.
    cairo_set_source_rgb(cr.get(), 0, 127 / 255.0, 0);
    cairo_paint(cr.get());
    TIntPoint o = LogoOriginInMask(index, DesignScreenWidth, DesignScreenHeight);
    // Moves the frame's corner in mask space to pixel (0, 0); for the star, (121, 25) is taken off
    // each coordinate.
    cairo_translate(cr.get(), -o.X, -o.Y);
    switch (index) {
    case 0:
        DrawStarLogo(cr.get());
        break;
    case 1:
        DrawLabelLogo(cr.get());
        break;
    default:
        DrawBarLogo(cr.get());
        break;
    }
    TRgbImage image = SurfaceToImage(surface);
    for (uint32_t& p : image.Pixels) {
        if ((p >> 24) != 0xFF)
            throw std::runtime_error("logo pixel not opaque");
        if ((p & 0xFFFFFF) == 0)
            p = 0xFF040404; // black is the list's transparent colour
    }
    return image;
}

TLogoStrip BuildLogoStrip()
{
    TLogoStrip result {};
    int width = 0, height = 0;
    std::vector<TRgbImage> logos;
    for (int i = 0; i < 3; ++i) {
        logos.push_back(DrawLogo(i));
        // The running width before this logo is added gives 0, 357 and 626.
        result.Left[i] = width;
        width += logos.back().Width;
        height = std::max(height, logos.back().Height);
    }
    TRgbImage strip(width, height, 0xFFFFFFFF);
    std::vector<uint32_t> colours;
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < logos[i].Height; ++y)
            for (int x = 0; x < logos[i].Width; ++x) {
                strip.At(result.Left[i] + x, y) = logos[i].At(x, y);
                // Only logo pixels are collected, so the white filler below the shorter logos has
                // no weight in the choice of colours. White still gets its entry through Fixed.
                colours.push_back(ArgbToColor(logos[i].At(x, y)));
            }
    TPaletteRequest request;
    request.MaxColors = 256;
    request.Fixed = { SurroundGreen, 0xFFFFFF };
    // Keeps the reduction from bringing back the black that DrawLogo has replaced with 0x040404.
    request.Forbidden = { 0x000000 };
    result.Strip = MapToPalette(strip, BuildPalette(colours, request));
    return result;
}
