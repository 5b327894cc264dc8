/*
 * Draws the star and builds the leaf outlines with cairo, in coordinates where y points down.
 * DrawFacetedStar paints at once and restores the graphics state. MapleLeafPath and MapleLeafVeins
 * only append to the current path, so the caller starts that path and fills or strokes it. These
 * two repeat the same angles, scale and offset to keep the veins inside the lobes, so a change to
 * one needs the same change in the other.
 */
#include "tools/pictures/Emblems.h"

#include "tools/pictures/CairoSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
// Blends each channel separately, from a at t = 0 to b at t = 1: 0x00 and 0xFF at 0.25 give 64.
// Keep t within 0..1, since a result outside a byte would run into the neighbouring channel.
uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    auto ch = [&](int shift) {
        double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
        return uint32_t(std::lround(va + (vb - va) * t)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}
} // namespace

void DrawFacetedStar(cairo_t* cr, const TStarShape& star, double rim)
{
    cairo_save(cr);
    // Rim: the star blunted by half the rim width.
    cairo_new_path(cr);
    StarPath(cr, star);
    SetSourceHex(cr, Brand::Rim);
    cairo_fill_preserve(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, rim);
    cairo_stroke(cr);

    // Facets inside the rim.
    TStarShape inner = star;
    // A rim of 1.6 takes 1.44 off the radius and so leaves a dark border. The radius must be
    // larger than this cut, because the facets divide by the length of their ridge.
    inner.Radius -= rim * 0.9;
    auto c = StarCorners(inner);
    cairo_new_path(cr);
    StarPath(cr, inner);
    cairo_clip(cr);
    const double lightX = -0.55, lightY = -0.83;
    for (int i = 0; i < 10; ++i) {
        // Triangle centre - corner i - corner i+1; its ridge is the side through the outer point.
        int a = i, b = (i + 1) % 10;
        // Even corners are the outer points. Each point gets two facets, number i on one side and
        // i - 1 on the other; facet 9 wraps round to corner 0.
        int tip = (a % 2 == 0) ? a : b;
        int valley = (a % 2 == 0) ? b : a;
        double rx = c[tip][0] - star.CX, ry = c[tip][1] - star.CY;
        double len = std::hypot(rx, ry);
        // Normal of the facet leaning toward its valley side.
        double nx = -ry / len, ny = rx / len;
        double vx = c[valley][0] - star.CX, vy = c[valley][1] - star.CY;
        // Of the two perpendiculars to the ridge, this keeps the one on the valley side. The two
        // facets of a point thus get opposite normals, and their lit values add up to 1.
        if (nx * vx + ny * vy < 0) {
            nx = -nx;
            ny = -ny;
        }
        double lit = 0.5 + 0.5 * (-(nx * lightX + ny * lightY));
        uint32_t base = Mix(Brand::GoldDark, Brand::GoldLight, std::clamp(lit, 0.0, 1.0));
        cairo_pattern_t* g = cairo_pattern_create_linear(star.CX, star.CY, c[tip][0], c[tip][1]);
        auto stop = [&](double at, uint32_t rgb) {
            cairo_pattern_add_color_stop_rgb(
                g, at, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
        };
        stop(0, Mix(base, Brand::GoldLight, 0.25));
        stop(1, Mix(base, Brand::GoldDark, 0.2));
        cairo_set_source(cr, g);
        cairo_new_path(cr);
        cairo_move_to(cr, star.CX, star.CY);
        // Stretch the triangle a little past the corners so that facets meet the clip edge.
        cairo_line_to(cr, star.CX + (c[a][0] - star.CX) * 1.05, star.CY + (c[a][1] - star.CY) * 1.05);
        cairo_line_to(cr, star.CX + (c[b][0] - star.CX) * 1.05, star.CY + (c[b][1] - star.CY) * 1.05);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Ridges catch the light.
    cairo_set_line_width(cr, std::max(0.8, star.Radius / 110));
    for (int i = 0; i < 10; i += 2) {
        cairo_move_to(cr, star.CX, star.CY);
        cairo_line_to(cr, c[i][0], c[i][1]);
    }
    SetSourceHex(cr, Brand::GoldLight, 0.55);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void MapleLeafPath(cairo_t* cr, double cx, double cy, double size, double angle)
{
    // Lobes: direction from straight up (degrees) and length. Each lobe's outline is given in
    // its own frame (along its axis, across it) with two coarse teeth per side; sinuses lie
    // between the lobes.
    struct TLobe {
        double Deg, Len;
    };
    const TLobe lobes[] = { { -128, 0.42 }, { -62, 0.8 }, { 0, 1.0 }, { 62, 0.8 }, { 128, 0.42 } };
    const double outline[][2] = { { 0.30, -0.20 }, { 0.55, -0.27 }, { 0.60, -0.17 }, { 0.80, -0.17 }, { 0.84, -0.08 },
        { 1.0, 0.0 }, { 0.84, 0.08 }, { 0.80, 0.17 }, { 0.60, 0.17 }, { 0.55, 0.27 }, { 0.30, 0.20 } };
    // The top tip lands at 0.12 - 0.62 = -0.5 of size and the stem ends at 0.12 + 0.36 = 0.48, so
    // the leaf is about size high around its centre.
    const double scale = size * 0.62, oy = size * 0.12; // leaf centre a bit above the stem base
    std::vector<std::array<double, 2>> pts;
    auto polar = [&](double deg, double r) {
        double a = deg * std::numbers::pi / 180;
        pts.push_back({ std::sin(a) * r, -std::cos(a) * r });
    };
    polar(-168, 0.10);
    for (int i = 0; i < 5; ++i) {
        const TLobe& l = lobes[i];
        double a = l.Deg * std::numbers::pi / 180;
        // (dx, dy) runs along the lobe and (px, py) across it. At 0 degrees they are (0, -1) and
        // (1, 0), so each outline starts on its left side and the points run clockwise round the
        // leaf.
        double dx = std::sin(a), dy = -std::cos(a), px = std::cos(a), py = std::sin(a);
        for (auto& o : outline)
            pts.push_back({ (o[0] * dx + o[1] * px) * l.Len, (o[0] * dy + o[1] * py) * l.Len });
        if (i < 4)
            polar((l.Deg + lobes[i + 1].Deg) / 2, 0.3);
    }
    polar(168, 0.10);
    // Cairo transforms points as they are added, so the path stays turned and in place after the
    // restore.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    for (size_t i = 0; i < pts.size(); ++i) {
        double x = pts[i][0] * scale, y = oy + pts[i][1] * scale;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    // Stem.
    cairo_line_to(cr, size * 0.025, oy + size * 0.36);
    // The outline ended at the right base point, so the stem goes down its right edge first;
    // closing the path returns to the left base point. The other order would cross the edges.
    cairo_line_to(cr, -size * 0.025, oy + size * 0.36);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void MapleLeafVeins(cairo_t* cr, double cx, double cy, double size, double angle)
{
    const double degs[] = { -128, -62, 0, 62, 128 };
    // The factor 0.86 below stops the veins short of the tips: the middle one ends at about -0.41
    // of size, the lobe at -0.5.
    const double lens[] = { 0.42, 0.78, 1.0, 0.78, 0.42 };
    const double scale = size * 0.62, oy = size * 0.12;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    for (int i = 0; i < 5; ++i) {
        double a = degs[i] * std::numbers::pi / 180;
        cairo_move_to(cr, 0, oy);
        cairo_line_to(cr, std::sin(a) * lens[i] * scale * 0.86, oy - std::cos(a) * lens[i] * scale * 0.86);
    }
    cairo_move_to(cr, 0, oy);
    cairo_line_to(cr, 0, oy + size * 0.34);
    cairo_restore(cr);
}
