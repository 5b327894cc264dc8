/*
 * Paints the upper and under faces of a leaf into a texture. PaintLeafTexture measures the shape,
 * draws blade, petiole and veins as separate cairo masks, derives distances to the margin and to
 * the veins, and then colours each covered texel from these and from seeded noise. All masks share
 * one size and one mapping, so an index means the same spot in each of them.
 */
#include "tools/leaves/LeafTexture.h"

#include "tools/leaves/DistanceField.h"

#include <algorithm>
#include <cairo.h>
#include <memory>

namespace LeafArt {

namespace {

    struct TCairoMask {
        // Must stay declared before Cr: members are initialised in declaration order, and the
        // context is created on this surface.
        cairo_surface_t* Surface;
        cairo_t* Cr;
        TCairoMask(int w, int h)
            : Surface(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h))
            , Cr(cairo_create(Surface))
        {
        }
        ~TCairoMask()
        {
            cairo_destroy(Cr);
            cairo_surface_destroy(Surface);
        }
        // A copy would destroy the same context and surface a second time.
        TCairoMask(const TCairoMask&) = delete;
        TCairoMask& operator=(const TCairoMask&) = delete;

        // Pass the size given to the constructor. Drawing is flushed before the memory is read,
        // and rows are copied one at a time because cairo pads them: a row of 5 texels takes 8
        // bytes.
        std::vector<uint8_t> Take(int w, int h)
        {
            cairo_surface_flush(Surface);
            std::vector<uint8_t> out(size_t(w) * h);
            const uint8_t* data = cairo_image_surface_get_data(Surface);
            int stride = cairo_image_surface_get_stride(Surface);
            for (int y = 0; y < h; ++y)
                std::copy(data + size_t(y) * stride, data + size_t(y) * stride + w, out.begin() + size_t(y) * w);
            return out;
        }
    };

    // Leaf units to texels.
    struct TMapping {
        TVec2 Origin;
        double Scale;
        // Origin is the texture's top left corner, and Y flips because texture rows run downward.
        // With origin (-0.5, 1.04) and scale 100, the point (0, 1) maps to (50, 4).
        TVec2 operator()(TVec2 p) const { return { (p.X - Origin.X) * Scale, (Origin.Y - p.Y) * Scale }; }
    };

    // Only adds to the current path, so that several blades can be filled in a single call.
    void PathPolygon(cairo_t* cr, const std::vector<TVec2>& poly, const TMapping& map)
    {
        for (size_t i = 0; i < poly.size(); ++i) {
            TVec2 q = map(poly[i]);
            if (i == 0)
                cairo_move_to(cr, q.X, q.Y);
            else
                cairo_line_to(cr, q.X, q.Y);
        }
        cairo_close_path(cr);
    }

    // A stroke that narrows from `w0` to `w1` along the polyline, drawn as round-capped pieces.
    void TaperedStroke(cairo_t* cr, const std::vector<TVec2>& line, const TMapping& map, double w0, double w1)
    {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        size_t n = line.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            // Runs from 0 on the first piece to 1 on the last: five points make four pieces with t
            // at 0, 1/3, 2/3 and 1. A single piece would divide zero by zero, hence the test.
            double t = n > 2 ? double(i) / (n - 2) : 0;
            cairo_set_line_width(cr, w0 + (w1 - w0) * t);
            TVec2 a = map(line[i]), b = map(line[i + 1]);
            cairo_move_to(cr, a.X, a.Y);
            cairo_line_to(cr, b.X, b.Y);
            cairo_stroke(cr);
        }
    }

    TRgb SampleRamp(const std::vector<TRgb>& ramp, double t)
    {
        t = Clamp01(t) * (ramp.size() - 1);
        // Stops at the last pair, so t = 1 gives the final colour instead of reading past the end.
        // With five colours, 0.6 becomes 2.4 and mixes the third and fourth by 0.4.
        size_t i = std::min(size_t(t), ramp.size() - 2);
        return Mix(ramp[i], ramp[i + 1], t - i);
    }

    double Luma(TRgb c)
    {
        return 0.3 * c.R + 0.59 * c.G + 0.11 * c.B;
    }

} // namespace

TLeafTexture PaintLeafTexture(const TLeafShape& shape, double texelsPerUnit, double pixelsPerUnit, double stalkPixels)
{
    TLeafTexture tex;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    auto grow = [&](TVec2 p) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    };
    for (const auto& blade : shape.Blades)
        for (TVec2 p : blade)
            grow(p);
    // Saved before the petiole widens the bounds, since Centre is to be the middle of the blade
    // alone.
    double bladeMinY = minY, bladeMaxY = maxY, bladeMinX = minX, bladeMaxX = maxX;
    for (TVec2 p : shape.Petiole)
        grow(p);
    double pad = 0.04;
    tex.TexelsPerUnit = texelsPerUnit;
    tex.Origin = { minX - pad, maxY + pad };
    tex.Width = int(std::ceil((maxX - minX + 2 * pad) * texelsPerUnit));
    tex.Height = int(std::ceil((maxY - minY + 2 * pad) * texelsPerUnit));
    tex.Centre = { (bladeMinX + bladeMaxX) / 2, (bladeMinY + bladeMaxY) / 2 };
    const int w = tex.Width, h = tex.Height;
    TMapping map { tex.Origin, texelsPerUnit };
    // Converts the minimum stroke widths below from final pixels to texels, so thin lines survive
    // when the view is scaled down. At 4 texels per pixel a main vein is at least 5 texels wide.
    double texelsPerPixel = texelsPerUnit / pixelsPerUnit;

    TCairoMask blade(w, h), petiole(w, h), veinsTop(w, h), veinsUnder(w, h);
    // The leaflets' outlines run the same way round, so this rule fills their overlaps solid;
    // even-odd would leave holes there.
    cairo_set_fill_rule(blade.Cr, CAIRO_FILL_RULE_WINDING);
    for (const auto& poly : shape.Blades)
        PathPolygon(blade.Cr, poly, map);
    cairo_fill(blade.Cr);
    double stalkWidth = std::max(0.022 * texelsPerUnit, stalkPixels * texelsPerPixel);
    TaperedStroke(petiole.Cr, shape.Petiole, map, stalkWidth * 1.15, stalkWidth * 0.9);
    for (const TVein& v : shape.Veins) {
        double base = v.Level == 1 ? std::max(0.014 * texelsPerUnit, 1.25 * texelsPerPixel)
                                   : std::max(0.006 * texelsPerUnit, 0.75 * texelsPerPixel);
        TaperedStroke(veinsTop.Cr, v.Points, map, base, base * (1 - v.Taper));
        TaperedStroke(veinsUnder.Cr, v.Points, map, base * 1.6, base * 1.6 * (1 - v.Taper));
    }
    std::vector<uint8_t> bladeA = blade.Take(w, h), stalkA = petiole.Take(w, h);
    std::vector<uint8_t> veinTopA = veinsTop.Take(w, h), veinUnderA = veinsUnder.Take(w, h);

    tex.Alpha.resize(size_t(w) * h);
    std::vector<uint8_t> outside(size_t(w) * h), veinSeed(size_t(w) * h);
    for (size_t i = 0; i < tex.Alpha.size(); ++i) {
        tex.Alpha[i] = std::max(bladeA[i], stalkA[i]);
        // Half coverage is the limit for being inside the blade or on a vein.
        outside[i] = bladeA[i] < 128;
        veinSeed[i] = veinTopA[i] >= 128;
    }
    std::vector<float> edgeDist = ChamferDistance(outside, w, h);
    std::vector<float> veinDist = ChamferDistance(veinSeed, w, h);

    const TLeafStyle& st = shape.Style;
    uint32_t seed = shape.Seed * 7919U;
    double maxTipDist = 0;
    for (TVec2 t : shape.Tips)
        maxTipDist = std::max(maxTipDist, Length(t - tex.Centre));

    // A few spots: dark cores with a paler halo, at seeded places on the blade.
    struct TSpot {
        TVec2 P;
        double R;
    };
    std::vector<TSpot> spots;
    TRandom rnd(shape.Seed * 31 + 5);
    // The limit on tries ends the search when a blade has too little room away from its margin.
    for (int tries = 0; int(spots.size()) < st.SpotCount && tries < 400; ++tries) {
        double tx = rnd.Range(0, w), ty = rnd.Range(0, h);
        size_t i = size_t(ty) * w + size_t(tx);
        if (edgeDist[i] < 0.09 * texelsPerUnit)
            continue;
        spots.push_back({ tex.LeafPoint(tx, ty), rnd.Range(0.009, 0.02) });
    }

    TRgb buff = Hex(0xCDB88E), paleVein = Hex(0xE6D9B4), spotCore = Hex(0x3A1E0E);
    tex.Top.resize(size_t(w) * h);
    tex.Under.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * w + x;
            if (tex.Alpha[i] == 0)
                continue;
            TVec2 p = tex.LeafPoint(x + 0.5, y + 0.5);
            // Stalk colour applies only where the blade does not cover the petiole.
            if (bladeA[i] < 128 && stalkA[i] > 0) {
                double n = Fbm(p.X * 20, p.Y * 20, 2, seed + 3);
                TRgb c = st.Stalk * (0.9 + 0.4 * n);
                tex.Top[i] = c;
                tex.Under[i] = Mix(c, buff, 0.15);
                continue;
            }
            // The nearest tip alone counts: 1 at the tip itself, about 0.37 at 0.22 leaf units
            // away.
            double tipness = 0;
            for (TVec2 t : shape.Tips)
                tipness = std::max(tipness, std::exp(-std::pow(Length(p - t) / 0.22, 2)));
            double radial = maxTipDist > 0 ? Length(p - tex.Centre) / maxTipDist : 0;
            double blotch = Fbm(p.X * st.BlotchScale, p.Y * st.BlotchScale, 4, seed + 11);
            double mottle = Fbm(p.X * 22, p.Y * 22, 3, seed + 23);
            double veinNear = std::exp(-veinDist[i] / (0.028 * texelsPerUnit));
            // Age is a position on the ramp and may leave 0 to 1, as SampleRamp clamps it. With
            // TipAgeing 0.25 a tip gains 0.175 while areas far from any tip lose 0.075; texels
            // near veins stay younger.
            double age = st.AgeBias + st.AgeSpread * 1.6 * blotch + 0.12 * mottle + st.TipAgeing * (tipness - 0.3)
                + 0.12 * (radial - 0.5) - 0.2 * veinNear;
            TRgb c = SampleRamp(st.Ramp, age);
            double e = edgeDist[i] / texelsPerUnit;
            double band = st.RimWidth * (0.5 + 1.3 * ValueNoise(p.X * 14, p.Y * 14, seed + 37));
            // Rims brown where the blade is exposed, not in the narrow join of the leaflets.
            double rim = (1 - SmoothStep(0.0, band, e)) * SmoothStep(0.08, 0.3, radial);
            c = Mix(c, st.Rim, 0.85 * rim);
            for (const TSpot& s : spots) {
                // Distance in spot radii: the core is solid to 0.7 and gone by 1.05, and the paler
                // halo fades out at 2.2.
                double d = Length(p - s.P) / s.R;
                if (d < 2.2) {
                    c = Mix(c, SampleRamp(st.Ramp, age - 0.3), 0.5 * (1 - SmoothStep(1.0, 2.2, d)));
                    c = Mix(c, spotCore, 1 - SmoothStep(0.7, 1.05, d));
                }
            }
            double va = veinTopA[i] / 255.0;
            TRgb veinColour = Mix(SampleRamp(st.Ramp, age - 0.3), paleVein, 0.3);
            // Veins lie in shallow grooves: a faint shade beside each, then the vein itself.
            double groove = veinTopA[i] < 128 ? std::exp(-veinDist[i] / (1.2 * texelsPerPixel)) : 0;
            c = c * (1 - 0.12 * groove);
            c = Mix(c, veinColour, 0.6 * va);
            c = c * (0.94 + 0.14 * Fbm(p.X * 60, p.Y * 60, 2, seed + 41));
            tex.Top[i] = c;
            // The underside starts from the finished upper colour, so rim and spots show through,
            // greyer and paler and with broader veins.
            TRgb grey { Luma(c), Luma(c), Luma(c) };
            TRgb u = Mix(Mix(c, grey, 0.28), buff, 0.25);
            u = Mix(u, paleVein, 0.55 * veinUnderA[i] / 255.0);
            tex.Under[i] = u;
        }
    return tex;
}

} // namespace LeafArt
