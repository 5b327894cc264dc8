/*
 * Turns the design numbers of the three logos and their masks into cairo paths. Coordinates are in
 * mask space with y growing downward. The path functions only append an outline to the current
 * path, so the caller clears it beforehand and fills or strokes it afterwards. Text works the same
 * way but also leaves its font set on the context.
 */
#include "tools/pictures/LogoShapes.h"

#include <cmath>
#include <numbers>

const std::array<TLogoSpec, 3> LogoSpecs { {
    { "ster", 357, 350, { 85, 0, 503, 392 }, "imgMaskStar" },
    { "etiket", 269, 335, { 142, 7, 455, 387 }, "imgMaskEtiket" },
    { "bar", 496, 186, { 20, 73, 577, 326 }, "imgMaskBar" },
} };

// Subtracts the mask's screen corner from the logo's. For the star on 1024 × 768 that is (333,
// 209) - (212, 184) = (121, 25). An index outside 0 to 2 throws.
TIntPoint LogoOriginInMask(int logo, int screenWidth, int screenHeight)
{
    const TLogoSpec& s = LogoSpecs.at(logo);
    // C++ integer division truncates toward zero, as the scene's div does.
    int logoX = (screenWidth - s.Width) / 2;
    int logoY = (screenHeight - s.Height) / 2;
    int maskX = screenWidth / 2 - MaskWidth / 2;
    int maskY = screenHeight / 2 - MaskHeight / 2;
    return { logoX - maskX, logoY - maskY };
}

std::array<std::array<double, 2>, 10> StarCorners(const TStarShape& star)
{
    std::array<std::array<double, 2>, 10> corners {};
    for (int i = 0; i < 10; ++i) {
        // Starts at -90 degrees, which points up because y grows downward, and turns 36 degrees
        // per corner.
        double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        double r = (i % 2 == 0) ? star.Radius : star.Radius * star.InnerRatio;
        corners[i] = { star.CX + star.StretchX * r * std::cos(angle), star.CY + r * std::sin(angle) };
    }
    return corners;
}

void StarPath(cairo_t* cr, const TStarShape& star)
{
    auto corners = StarCorners(star);
    cairo_move_to(cr, corners[0][0], corners[0][1]);
    for (int i = 1; i < 10; ++i)
        cairo_line_to(cr, corners[i][0], corners[i][1]);
    cairo_close_path(cr);
}

void RoundedRectPath(cairo_t* cr, double x0, double y0, double x1, double y1, double r)
{
    using std::numbers::pi;
    // Keeps cairo from drawing a line from an earlier current point to the first arc. The straight
    // sides are the lines cairo_arc adds between arcs, so the corners must stay in this order.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -pi / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, pi / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, pi / 2, pi);
    cairo_arc(cr, x0 + r, y0 + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void BandPath(cairo_t* cr, const TBandShape& b)
{
    const int steps = 120;
    auto half = [&](double x) {
        // t runs from 0 at the centre to 1 at the ends. Halfway out, the logo band's half-height
        // is 73 + 16 * 0.5^3 = 75.
        double t = std::abs(x - b.CX) / b.HalfLength;
        return b.Middle + b.Flare * std::pow(std::min(t, 1.0), b.Power);
    };
    const double ends = b.Middle + b.Flare;
    // Top edge, left to right.
    for (int i = 0; i <= steps; ++i) {
        double x = b.CX - b.HalfLength + 2 * b.HalfLength * i / steps;
        if (i == 0)
            cairo_move_to(cr, x, b.CY - half(x));
        else
            cairo_line_to(cr, x, b.CY - half(x));
    }
    // Right end, top to bottom, notched inward.
    for (int i = 1; i < steps; ++i) {
        // Steps 0 and 120 are skipped because the long edges already place those corners. The cut
        // is the full Notch at u = 0 and nothing at the corners.
        double dy = -ends + 2 * ends * i / steps;
        double u = dy / ends;
        cairo_line_to(cr, b.CX + b.HalfLength - b.Notch * (1 - u * u), b.CY + dy);
    }
    // Bottom edge, right to left.
    for (int i = 0; i <= steps; ++i) {
        double x = b.CX + b.HalfLength - 2 * b.HalfLength * i / steps;
        cairo_line_to(cr, x, b.CY + half(x));
    }
    // Left end, bottom to top.
    for (int i = 1; i < steps; ++i) {
        double dy = ends - 2 * ends * i / steps;
        double u = dy / ends;
        cairo_line_to(cr, b.CX - b.HalfLength + b.Notch * (1 - u * u), b.CY + dy);
    }
    cairo_close_path(cr);
}

namespace {
constexpr double StarRatio = 0.45;
constexpr double StarStretch = 1.0187;
// Mask star: top point at row 0 and lower points at row 392 once blunted by MaskStarBlunt.
constexpr double MaskStarRadius = (393.0 - 2 * MaskStarBlunt) / 1.80902;
} // namespace

TStarShape MaskStar()
{
    // The radius is about 197.3 and the centre y 215.3. The lower points lie 0.809 radius below
    // the centre, so with 18 of blunting they end at 393, the lower edge of row 392.
    return { 294.5, MaskStarRadius + MaskStarBlunt, MaskStarRadius, StarRatio, StarStretch };
}
TStarShape LogoStar()
{
    return { 294.5, MaskStarRadius + MaskStarBlunt, 168.0, StarRatio, StarStretch };
}

TRoundedRect MaskLabel()
{
    return { 142, 7, 456, 388, 36 };
}
TRoundedRect LogoLabel()
{
    TIntPoint o = LogoOriginInMask(1, DesignScreenWidth, DesignScreenHeight);
    // The frame starts at (165, 32), so this outline leaves 2 pixels free on each side of it.
    return { o.X + 2.0, o.Y + 2.0, o.X + 267.0, o.Y + 333.0, 20 };
}

TBandShape MaskBand()
{
    return { 299, 200, 279, 107, 20, 3, 14 };
}
TBandShape LogoBand()
{
    return { 299, 200, 243, 73, 16, 3, 10 };
}

namespace {
void SelectFace(cairo_t* cr, const char* face, bool bold, double size)
{
    cairo_select_font_face(cr, face, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    // Unhinted advances grow in proportion to the size, which FitTextSize relies on.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}
} // namespace

double TextPath(cairo_t* cr, const std::string& text, const char* face, bool bold, double size, double spacing,
    double x, double baseline, bool draw)
{
    SelectFace(cr, face, bold, size);
    double advance = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each byte is measured and drawn as one letter, so the text must be ASCII.
        std::string ch(1, text[i]);
        cairo_text_extents_t e;
        cairo_text_extents(cr, ch.c_str(), &e);
        if (draw) {
            cairo_move_to(cr, x + advance, baseline);
            cairo_text_path(cr, ch.c_str());
        }
        advance += e.x_advance + (i + 1 < text.size() ? spacing : 0);
    }
    return advance;
}

double FitTextSize(cairo_t* cr, const std::string& text, const char* face, bool bold, double spacingRatio, double width)
{
    // A text 500 wide at size 100 needs size 39.2 to be 196 wide. The text must have a non-zero
    // width.
    double w = TextPath(cr, text, face, bold, 100, 100 * spacingRatio, 0, 0, false);
    return 100 * width / w;
}
