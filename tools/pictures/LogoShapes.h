// Geometry of the three "Tarnwick" logos and of their masks, in the 600 × 400 space of a mask.
// The scene centres both the logo picture and the mask on the screen, so a logo's frame lands
// at a fixed place in mask space (LogoOriginInMask); shapes are defined there so that each
// mask's outline and its logo's outline share one centre and one form, the mask a size larger.
#pragma once

#include <array>
#include <cairo.h>
#include <string>

constexpr int MaskWidth = 600;
constexpr int MaskHeight = 400;

// Inclusive pixel extents of a mask's black area.
struct TExtent {
    int Left, Top, Right, Bottom;
};

struct TLogoSpec {
    const char* Name; // frame name in the logos list
    int Width, Height; // frame size
    TExtent MaskBlack; // where the mask's black pixels lie
    const char* MaskComponent; // the picture holder of the main form
};

// Index 0 star "ster", 1 label "etiket", 2 band "bar"; masks in the same order.
extern const std::array<TLogoSpec, 3> LogoSpecs;

// Top-left of the logo frame in mask space when logo and mask are centred on a screen
// of the given size (integer halving truncates toward zero, as the scene computes it).
struct TIntPoint {
    int X, Y;
};
TIntPoint LogoOriginInMask(int logo, int screenWidth, int screenHeight);

// The screen size the logos are drawn for (an even width and height; odd sizes move a logo
// one pixel right or down relative to its mask, which the margins absorb).
constexpr int DesignScreenWidth = 1024;
constexpr int DesignScreenHeight = 768;

// Star: five points, point up. centre, outer radius, inner radius as a fraction of it,
// horizontal stretch.
struct TStarShape {
    double CX, CY, Radius, InnerRatio, StretchX;
};
void StarPath(cairo_t* cr, const TStarShape& star);
// The 10 corners, outer and inner alternately, starting with the top point.
std::array<std::array<double, 2>, 10> StarCorners(const TStarShape& star);

// Rounded rectangle with the given corner radius.
void RoundedRectPath(cairo_t* cr, double x0, double y0, double x1, double y1, double radius);

// Band: a wide horizontal band whose half-height grows from Middle at the centre to
// Middle + Flare at its ends (by |t|^Power), with ends cut in by a concave notch.
struct TBandShape {
    double CX, CY, HalfLength, Middle, Flare, Power, Notch;
};
void BandPath(cairo_t* cr, const TBandShape& band);

// The outline of each mask and of each logo, in mask space.
TStarShape MaskStar();
TStarShape LogoStar();
struct TRoundedRect {
    double X0, Y0, X1, Y1, Radius;
};
TRoundedRect MaskLabel();
TRoundedRect LogoLabel();
TBandShape MaskBand();
TBandShape LogoBand();
// Rounding of the star points (stroke radius around the polygon).
constexpr double MaskStarBlunt = 18.0;
constexpr double LogoStarBlunt = 6.0;

// Text, drawn as a path in the given face so that it can be filled and stroked; letter
// spacing in pixels. Returns the advance width; with draw false only measures.
double TextPath(cairo_t* cr, const std::string& text, const char* face, bool bold, double size, double spacing,
    double x, double baseline, bool draw = true);
// Font size at which the text (with spacing proportional to size) is exactly width wide.
double FitTextSize(
    cairo_t* cr, const std::string& text, const char* face, bool bold, double spacingRatio, double width);

// The brand's type face.
constexpr const char* BrandFace = "P052";
