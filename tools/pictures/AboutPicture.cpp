/*
 * Paints the about picture back to front on one cairo surface and can reduce it to 256 colours.
 * DrawAboutPictureRgb lays down the ground, scatters leaves from a fixed table with small random
 * shifts, then adds the dark band, star, title and frame, so the order of these steps decides what
 * covers what. A spot goes to DrawLeafPicture if pictures were given and to DrawLeaf otherwise.
 * DrawAboutPicture runs the same drawing and maps the result to a palette.
 */
#include "tools/pictures/AboutPicture.h"

#include "tools/pictures/CairoSupport.h"
#include "tools/pictures/Emblems.h"
#include "tools/pictures/Quantize.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

// Picture comes last and has a default, so the table loop can fill the first six fields and leave
// the picture to a later step.
struct TLeafSpot {
    double X, Y, Size, Angle;
    uint32_t Light, Dark;
    int Picture = -1; // index into the given leaf pictures, or -1 for our own maple
};

// Leaf colours from yellow to crimson (0x00RRGGBB pairs: light, dark).
const uint32_t LeafColours[][2] = {
    { 0xF0C23A, 0xC98A1E },
    { 0xF0901E, 0xB85A14 },
    { 0xE2622A, 0xA8341A },
    { 0xD9481C, 0x8E2216 },
    { 0xB5231E, 0x6E1418 },
    { 0xE2B52C, 0x9C7A1E },
};

// MapleLeafPath and MapleLeafVeins only append to the current path, so each use begins with an
// empty one. The shadow is drawn first, and the body covers it except where it sticks out to the
// lower right.
void DrawLeaf(cairo_t* cr, const TLeafSpot& s)
{
    // Shadow.
    cairo_new_path(cr);
    MapleLeafPath(cr, s.X + s.Size * 0.06, s.Y + s.Size * 0.08, s.Size, s.Angle);
    cairo_set_source_rgba(cr, 0.05, 0.02, 0.0, 0.45);
    cairo_fill(cr);
    // Body, lit from the upper left.
    cairo_new_path(cr);
    MapleLeafPath(cr, s.X, s.Y, s.Size, s.Angle);
    cairo_pattern_t* g
        = cairo_pattern_create_linear(s.X - s.Size / 2, s.Y - s.Size / 2, s.X + s.Size / 2, s.Y + s.Size / 2);
    auto stop = [&](double at, uint32_t rgb) {
        cairo_pattern_add_color_stop_rgb(
            g, at, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    };
    stop(0, s.Light);
    stop(1, s.Dark);
    cairo_set_source(cr, g);
    // Keeps the path for the outline stroke below. The context holds its own reference to the
    // gradient, so ours can be released before that stroke.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgba(cr, 0.30, 0.10, 0.04, 0.8);
    // Size 64 gives a width of about 1.07; size 24 would give 0.4, so the floor of 0.6 applies.
    cairo_set_line_width(cr, std::max(0.6, s.Size / 60));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Veins, paler than the blade.
    cairo_new_path(cr);
    MapleLeafVeins(cr, s.X, s.Y, s.Size, s.Angle);
    cairo_set_source_rgba(cr, 1.0, 0.88, 0.55, 0.55);
    cairo_set_line_width(cr, std::max(0.6, s.Size / 50));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A leaf picture centred on the spot, its longer side Size pixels, turned by Angle, with a
// soft shadow below it.
void DrawLeafPicture(cairo_t* cr, const TLeafSpot& s, const TRgbImage& leaf)
{
    TCairoSurface picture = ImageToSurface(leaf);
    const double scale = s.Size / std::max(leaf.Width, leaf.Height);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_save(cr);
        // The shift is applied outside the rotation, in picture coordinates, so shadows fall to
        // the lower right at any leaf angle.
        const double shift = pass == 0 ? s.Size * 0.07 : 0;
        cairo_translate(cr, s.X + shift, s.Y + shift);
        cairo_rotate(cr, s.Angle);
        cairo_scale(cr, scale, scale);
        // Cairo applies these steps to a point in reverse: centre the picture on the origin,
        // scale, turn, move to the spot. A 400 x 300 leaf at size 60 is scaled by 0.15 to 60 x 45.
        cairo_translate(cr, -leaf.Width / 2.0, -leaf.Height / 2.0);
        if (pass == 0) {
            cairo_set_source_rgba(cr, 0.05, 0.02, 0.0, 0.5);
            // Only the picture's alpha counts here: it stencils the flat shadow colour into the
            // leaf's outline.
            cairo_mask_surface(cr, picture.get(), 0, 0);
        } else {
            cairo_set_source_surface(cr, picture.get(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }
}

} // namespace

TRgbImage DrawAboutPictureRgb(const std::vector<TRgbImage>& leaves)
{
    TCairoSurface surface = NewSurface(AboutWidth, AboutHeight);
    TCairo context = NewContext(surface);
    cairo_t* cr = context.get();
    const double cx = 110.5; // middle of the visible 221 columns

    // Ground: warm dark brown, lighter toward the upper middle.
    cairo_pattern_t* ground = cairo_pattern_create_radial(cx, 90, 10, cx, 120, 190);
    cairo_pattern_add_color_stop_rgb(ground, 0, 0x7A / 255.0, 0x3A / 255.0, 0x1E / 255.0);
    cairo_pattern_add_color_stop_rgb(ground, 1, 0x24 / 255.0, 0x10 / 255.0, 0x0A / 255.0);
    cairo_set_source(cr, ground);
    cairo_paint(cr);
    cairo_pattern_destroy(ground);

    // Leaves around the edges, bigger ones first so that small ones lie on top.
    std::mt19937 random(1897);
    // The fixed seed repeats the same sequence on each run. The braces below evaluate left to
    // right, so draws go to X, Y and Angle in that order; an extra draw in between would move all
    // later leaves.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TLeafSpot> spots;
    const double fixedSpots[][3] = {
        { 22, 26, 58 },
        { 190, 30, 64 },
        { 92, 12, 40 },
        { 150, 8, 34 },
        { 14, 110, 44 },
        { 206, 118, 40 },
        { 30, 200, 62 },
        { 186, 206, 60 },
        { 108, 226, 46 },
        { 62, 238, 30 },
        { 150, 236, 32 },
        { 56, 62, 26 },
        { 166, 72, 24 },
        { 8, 160, 28 },
        { 214, 168, 26 },
    };
    for (auto& f : fixedSpots) {
        // Colour pairs repeat after six spots. The shifts stay within 3 pixels and the angles
        // within 0.9 pi, or 162 degrees, either way.
        const uint32_t* c = LeafColours[spots.size() % std::size(LeafColours)];
        spots.push_back({ f[0] + (unit(random) - 0.5) * 6, f[1] + (unit(random) - 0.5) * 6, f[2],
            (unit(random) * 2 - 1) * std::numbers::pi * 0.9, c[0], c[1] });
    }
    // Done before sorting, so pictures cycle in table order: with 4 leaves, spot 5 gets leaf 1.
    for (size_t i = 0; i < spots.size(); ++i)
        spots[i].Picture = leaves.empty() ? -1 : int(i % leaves.size());
    // Stable, so spots of equal size, such as the two of 40, keep their table order and overlap
    // the same way each time.
    std::stable_sort(
        spots.begin(), spots.end(), [](const TLeafSpot& a, const TLeafSpot& b) { return a.Size > b.Size; });
    for (const TLeafSpot& s : spots) {
        if (s.Picture < 0)
            DrawLeaf(cr, s);
        else
            DrawLeafPicture(cr, s, leaves[s.Picture]);
    }

    // A soft dark band behind the title keeps it readable over the leaves.
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 78, 0, 170);
    // The stops are fractions of rows 78 to 170, so the band holds its full 0.78 from row 101 to
    // row 147 and fades out beyond.
    cairo_pattern_add_color_stop_rgba(band, 0, 0.12, 0.05, 0.03, 0.0);
    cairo_pattern_add_color_stop_rgba(band, 0.25, 0.12, 0.05, 0.03, 0.78);
    cairo_pattern_add_color_stop_rgba(band, 0.75, 0.12, 0.05, 0.03, 0.78);
    cairo_pattern_add_color_stop_rgba(band, 1, 0.12, 0.05, 0.03, 0.0);
    cairo_rectangle(cr, 0, 78, AboutWidth, 92);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);

    DrawFacetedStar(cr, { cx, 94, 13, 0.45, 1.0 }, 1.6);

    // Fits a size to the wanted width, then calls TextPath once just for the resulting width and
    // discards any path. A width of 140 starts the text at 110.5 - 70 = 40.5 and its shadow at 42,
    // which is filled first so that the gold lies on top.
    auto title = [&](const char* text, double width, double baseline, double spacingRatio) {
        double size = FitTextSize(cr, text, BrandFace, true, spacingRatio, width);
        double w = TextPath(cr, text, BrandFace, true, size, size * spacingRatio, 0, 0, false);
        cairo_new_path(cr);
        TextPath(cr, text, BrandFace, true, size, size * spacingRatio, cx - w / 2 + 1.5, baseline + 1.5);
        cairo_set_source_rgba(cr, 0.05, 0.02, 0.01, 0.9);
        cairo_fill(cr);
        cairo_new_path(cr);
        TextPath(cr, text, BrandFace, true, size, size * spacingRatio, cx - w / 2, baseline);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, baseline - size * 0.7, 0, baseline);
        cairo_pattern_add_color_stop_rgb(g, 0, 0xFF / 255.0, 0xF6 / 255.0, 0xE0 / 255.0);
        cairo_pattern_add_color_stop_rgb(g, 1, 0xF2 / 255.0, 0xC8 / 255.0, 0x62 / 255.0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    };
    title("Tarnwick", 150, 136, 0.02);
    title("Autumn", 118, 164, 0.04);

    // Thin frame just inside the visible area.
    cairo_rectangle(cr, 3.5, 3.5, 221 - 7, AboutHeight - 7);
    SetSourceHex(cr, Brand::Gold, 0.7);
    // Half-pixel coordinates centre this one-pixel line on columns 3 and 217, so it stays crisp
    // and leaves three of the 221 visible columns free on either side.
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    TRgbImage image = SurfaceToImage(surface);
    for (uint32_t& p : image.Pixels)
        p |= 0xFF000000;
    return image;
}

TIndexedImage DrawAboutPicture(const std::vector<TRgbImage>& leaves)
{
    TRgbImage rgb = DrawAboutPictureRgb(leaves);
    std::vector<uint32_t> colours;
    colours.reserve(rgb.Pixels.size());
    for (uint32_t p : rgb.Pixels)
        colours.push_back(ArgbToColor(p));
    TPaletteRequest request;
    request.MaxColors = 256;
    return MapToPalette(rgb, BuildPalette(colours, request));
}
