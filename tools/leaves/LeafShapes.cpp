/*
 * Builds the geometry and colouring of a leaf from its kind and a seed. MakeLeafShape picks one
 * builder; each builder lays control points around the margin, has BuildOutline turn them into
 * closed blades, and adds veins, tips, petiole and style in the same leaf units. Where a builder
 * varies the form, all its draws come in sequence from one generator, so adding, removing or
 * reordering a draw alters whatever is drawn later for that leaf.
 */
#include "tools/leaves/LeafShapes.h"

#include "tools/leaves/Outline.h"

#include <algorithm>
#include <functional>
#include <numbers>

namespace LeafArt {

namespace {

    constexpr double Pi = std::numbers::pi;
    double Rad(double deg)
    {
        return deg * Pi / 180.0;
    }

    // Keep the colours in order from young to old, since the painter uses age as the position
    // along this list. It mixes neighbouring entries, so a ramp needs at least two.
    std::vector<TRgb> Ramp(std::initializer_list<uint32_t> hexes)
    {
        std::vector<TRgb> out;
        for (uint32_t h : hexes)
            out.push_back(Hex(h));
        return out;
    }

    // The middle control point is pushed sideways by `bend` times the vein's length, to the left
    // when looking from a to b. From (0, 0) to (0, 1) a bend of 0.05 puts it at (-0.05, 0.5).
    // Mirrored veins therefore need opposite signs.
    TVein StraightVein(TVec2 a, TVec2 b, int level, double bend = 0)
    {
        TVec2 mid = (a + b) * 0.5;
        TVec2 d = b - a;
        mid = mid + TVec2 { -d.Y, d.X } * bend;
        return { BuildCurve({ a, mid, b }, 6), level, level == 1 ? 0.6 : 0.5 };
    }

    // One side of a lobe: (along the axis, across it) in lobe lengths, base to tip, with tags.
    struct TProfilePoint {
        double A, C;
        bool Sharp;
    };

    // Sharp points whose C is 0.12 or more also get a secondary vein in MakeMaple. Here that is
    // the teeth at 0.55, 0.70 and 0.84, but not the small one at 0.94. The lobe's tip is not
    // listed, as the builder adds it at 1.0.
    const std::vector<TProfilePoint> MapleMainProfile = {
        { 0.45, 0.12, false },
        { 0.55, 0.17, true },
        { 0.60, 0.15, false },
        { 0.70, 0.245, true },
        { 0.76, 0.13, false },
        { 0.84, 0.12, true },
        { 0.89, 0.08, false },
        { 0.94, 0.06, true },
    };

    // A simpler margin for the two short lobes beside the petiole; only the tooth at 0.64 is wide
    // enough to get a vein.
    const std::vector<TProfilePoint> MapleBasalProfile = {
        { 0.50, 0.14, false },
        { 0.64, 0.23, true },
        { 0.72, 0.14, false },
        { 0.86, 0.11, true },
    };

    // Traces one outline counter-clockwise from the petiole, through the lobes from lower right to
    // lower left. Each lobe is climbed on its right side, crossed at the tip and descended on its
    // left, with a notch before every lobe but the first.
    TLeafShape MakeMaple(uint32_t seed)
    {
        TLeafShape s;
        s.Kind = TLeafKind::Maple;
        TRandom rnd(seed);
        struct TLobe {
            double Angle, Length;
            bool Basal;
        };
        // Angles are in degrees from the positive X axis and must stay in rising order, because
        // each notch is placed halfway between a lobe and the one before it.
        std::vector<TLobe> lobes
            = { { -12, 0.6, true }, { 42, 0.9, false }, { 90, 1.0, false }, { 138, 0.9, false }, { 192, 0.6, true } };
        for (auto& l : lobes) {
            // From here on Angle holds radians.
            l.Angle = Rad(l.Angle + rnd.Range(-4, 4));
            l.Length *= rnd.Range(0.95, 1.05);
        }
        std::vector<TControlPoint> pts;
        pts.push_back({ { 0, -0.03 }, true });
        pts.push_back({ { 0.13, -0.09 }, false });
        for (size_t i = 0; i < lobes.size(); ++i) {
            const TLobe& lobe = lobes[i];
            TVec2 d { std::cos(lobe.Angle), std::sin(lobe.Angle) }, n { -d.Y, d.X };
            double len = lobe.Length;
            if (i > 0) {
                // Three points form the notch, the outer two 3.5 degrees to either side and 0.03
                // farther out, so that it is rounded at the bottom. Between lobes at 42 and 90
                // degrees, before jitter, the middle lies at 66 degrees and radius 0.37 with its
                // neighbours at radius 0.40. Next to a basal lobe the cut goes deeper, to 0.25.
                double mid = (lobes[i - 1].Angle + lobe.Angle) / 2;
                double r = lobe.Basal || lobes[i - 1].Basal ? 0.25 : 0.37;
                r *= rnd.Range(0.92, 1.08);
                for (int k = -1; k <= 1; ++k) {
                    double a = mid + Rad(3.5) * k, rr = r + 0.03 * std::abs(k);
                    pts.push_back({ { std::cos(a) * rr, std::sin(a) * rr }, false });
                }
            }
            const auto& profile = lobe.Basal ? MapleBasalProfile : MapleMainProfile;
            // One width factor for each half keeps the teeth of a half in proportion while making
            // the lobe slightly lopsided.
            double wRight = rnd.Range(0.9, 1.1), wLeft = rnd.Range(0.9, 1.1);
            for (const auto& p : profile) {
                double a = p.A + rnd.Range(-0.015, 0.015), c = p.C * wRight;
                TVec2 q = d * (a * len) - n * (c * len);
                pts.push_back({ q, p.Sharp });
                if (p.Sharp && p.C >= 0.12) {
                    // The side vein leaves the lobe's axis below its tooth, the farther below the
                    // wider the tooth: for A 0.70 and C 0.245 it starts at about 0.38 of the lobe
                    // length. It stops at 93% of the way so that it does not touch the margin.
                    TVec2 from = d * (std::max(0.18, a - 1.3 * p.C) * len);
                    s.Veins.push_back(StraightVein(from, from + (q - from) * 0.93, 2, -0.05));
                }
            }
            TVec2 tip = d * len;
            pts.push_back({ tip, true });
            s.Tips.push_back(tip);
            s.Veins.push_back(StraightVein({ 0, 0 }, tip * 0.96, 1, rnd.Range(-0.04, 0.04)));
            // The profile is read backwards so that the outline runs on from the tip to the base.
            // Jitter is drawn afresh and the bend changes sign, as this is the other side of the
            // axis.
            for (auto it = profile.rbegin(); it != profile.rend(); ++it) {
                double a = it->A + rnd.Range(-0.015, 0.015), c = it->C * wLeft;
                TVec2 q = d * (a * len) + n * (c * len);
                pts.push_back({ q, it->Sharp });
                if (it->Sharp && it->C >= 0.12) {
                    TVec2 from = d * (std::max(0.18, a - 1.3 * it->C) * len);
                    s.Veins.push_back(StraightVein(from, from + (q - from) * 0.93, 2, 0.05));
                }
            }
        }
        pts.push_back({ { -0.13, -0.09 }, false });
        s.Blades.push_back(BuildOutline(pts, 8));
        s.Petiole = BuildCurve({ { 0, -0.02 }, { 0.04, -0.25 }, { 0.03, -0.45 }, { -0.01, -0.62 } }, 8);
        s.Style.Ramp = Ramp({ 0x8E9A2E, 0xE2B52C, 0xF0901E, 0xD9481C, 0xB5231E, 0x7C1620 });
        s.Style.Rim = Hex(0x5E2E17);
        s.Style.Stalk = Hex(0x8A3A22);
        s.Style.AgeBias = 0.6;
        s.Style.SpotCount = 2;
        return s;
    }

    // Pinnate helpers: a side outline built from a width profile along the midrib.
    using TWidth = std::function<double(double)>;

    TLeafShape MakeOak(uint32_t seed)
    {
        TLeafShape s;
        s.Kind = TLeafKind::Oak;
        TRandom rnd(seed);
        // Half width at height t: 0.03 at both ends and widest, 0.33, near t = 0.4, where t to the
        // power 0.75 is one half.
        TWidth width = [](double t) { return 0.30 * std::sin(Pi * std::pow(std::clamp(t, 0.0, 1.0), 0.75)) + 0.03; };
        std::vector<double> lobeT = { 0.12, 0.29, 0.46, 0.63, 0.79 };
        // Lists one side from base to tip, with sign 1 for positive X, and also adds that side's
        // veins and tips to `s`. Both calls draw from the same generator, so swapping them gives
        // another leaf.
        auto side = [&](double sign) {
            std::vector<TControlPoint> out;
            out.push_back({ { sign * 0.03, 0.0 }, false });
            out.push_back({ { sign * 0.075, 0.015 }, false }); // ear
            out.push_back({ { sign * 0.06, 0.05 }, false });
            // The two sides alternate a little and no two lobes are alike.
            double shift = sign > 0 ? 0.0 : 0.035;
            for (size_t j = 0; j < lobeT.size(); ++j) {
                double t = lobeT[j] + shift + rnd.Range(-0.02, 0.02);
                double w = width(t) * rnd.Range(0.8, 1.15);
                double span = rnd.Range(0.85, 1.15);
                double lift = 0.12 * w;
                // Four points round off a lobe, raised by `lift` so that it leans toward the tip.
                // For t = 0.46 without jitter, w is about 0.325, and the points lie at x 0.179,
                // 0.292, 0.325 and 0.279, at heights 0.405, 0.464, 0.504 and 0.544.
                out.push_back({ { sign * 0.55 * w, t - 0.055 * span }, false });
                out.push_back({ { sign * 0.90 * w, t - 0.035 * span + lift }, false });
                out.push_back({ { sign * 1.00 * w, t + 0.005 * span + lift }, false });
                out.push_back({ { sign * 0.86 * w, t + 0.045 * span + lift }, false });
                double tm = t + 0.085;
                // Drawn for the last lobe too, although no notch follows it; skipping that draw
                // would shift the random values of the second side.
                double ws = rnd.Range(0.38, 0.55) * width(tm);
                if (j + 1 < lobeT.size())
                    out.push_back({ { sign * ws, tm + 0.02 }, false });
                s.Veins.push_back(StraightVein({ 0, t - 0.07 }, { sign * 0.88 * w, t + lift }, 2, sign * 0.06));
                s.Tips.push_back({ sign * w, t });
            }
            out.push_back({ { sign * 0.09, 0.88 }, false });
            out.push_back({ { sign * 0.085, 0.95 }, false });
            return out;
        };
        std::vector<TControlPoint> pts = side(1);
        pts.push_back({ { 0.0, 1.0 }, false });
        std::vector<TControlPoint> left = side(-1);
        // The left side was listed from the base up, so it is reversed to carry the outline down
        // from the tip.
        pts.insert(pts.end(), left.rbegin(), left.rend());
        s.Blades.push_back(BuildOutline(pts, 8));
        s.Tips.push_back({ 0, 1.0 });
        s.Veins.push_back(StraightVein({ 0, -0.01 }, { 0, 0.97 }, 1, 0.01));
        s.Petiole = BuildCurve({ { 0, 0.01 }, { 0.005, -0.05 }, { 0.015, -0.1 } }, 6);
        s.Style.Ramp = Ramp({ 0x7C7A3A, 0xB08A3A, 0xA0622D, 0x8C5A2B, 0x6E3B1E });
        s.Style.Rim = Hex(0x4E2C16);
        s.Style.Stalk = Hex(0x7A5A30);
        s.Style.AgeBias = 0.45;
        s.Style.SpotCount = 1;
        return s;
    }

    // Margin of a toothed pinnate leaf: teeth every `spacing`, a larger one at every vein end.
    std::vector<TControlPoint> ToothedSide(double sign, const TWidth& width, const std::vector<double>& veinEnds,
        double spacing, double major, double minor, TRandom& rnd, double t0, double t1)
    {
        std::vector<TControlPoint> out;
        // Each step gives a smooth point at t and a sharp one three quarters of the way to the
        // next, so the teeth lean toward the tip.
        for (double t = t0; t < t1; t += spacing) {
            double w = width(t);
            // A tooth is large when a vein ends inside its step. With spacing 0.034 from 0, a vein
            // end at 0.19 falls in the step from 0.17 to 0.204, whose tooth stands at 0.1955.
            bool veinEnd = false;
            for (double v : veinEnds)
                veinEnd = veinEnd || std::abs(v - (t + spacing * 0.5)) < spacing * 0.5;
            // Teeth shrink where the half width is below 0.07, to half size at 0.02, so that they
            // do not overwhelm the narrow ends.
            double amp = (veinEnd ? major : minor) * rnd.Range(0.8, 1.2) * std::min(1.0, w / 0.1 + 0.3);
            out.push_back({ { sign * w, t }, false });
            double tt = t + spacing * 0.75;
            out.push_back({ { sign * (width(tt) + amp), tt }, true });
        }
        return out;
    }

    TLeafShape MakeBirch(uint32_t seed)
    {
        TLeafShape s;
        s.Kind = TLeafKind::Birch;
        TRandom rnd(seed);
        // The two branches meet at 0.38 for t = 0.3; changing one alone would put a step in the
        // margin. The clamp keeps negative values away from the fractional powers, which would
        // give NaN.
        TWidth width = [](double t) {
            t = std::clamp(t, 0.0, 1.0);
            if (t < 0.3)
                return 0.36 * std::pow(std::sin(Pi / 2 * t / 0.3), 0.55) + 0.02;
            return 0.38 * std::pow(1 - (t - 0.3) / 0.7, 1.35);
        };
        std::vector<double> veinT, veinEnd;
        for (int k = 0; k < 7; ++k) {
            // Veins leave the midrib at 0.05 to 0.62 and end 0.14 higher. The same end heights
            // place the large teeth and the vein tips, which keeps the two together.
            veinT.push_back(0.05 + k * 0.095);
            veinEnd.push_back(veinT.back() + 0.14);
        }
        auto right = ToothedSide(1, width, veinEnd, 0.034, 0.03, 0.014, rnd, 0.0, 0.96);
        auto left = ToothedSide(-1, width, veinEnd, 0.034, 0.03, 0.014, rnd, 0.0, 0.96);
        std::vector<TControlPoint> pts = right;
        pts.push_back({ { 0, 1.0 }, true });
        pts.insert(pts.end(), left.rbegin(), left.rend());
        pts.push_back({ { 0, -0.01 }, false });
        s.Blades.push_back(BuildOutline(pts, 6));
        s.Veins.push_back(StraightVein({ 0, -0.01 }, { 0, 0.97 }, 1, 0.01));
        for (size_t k = 0; k < veinT.size(); ++k)
            for (double sign : { 1.0, -1.0 }) {
                double te = veinEnd[k];
                s.Veins.push_back(StraightVein({ 0, veinT[k] }, { sign * (width(te) + 0.01), te }, 2, 0));
            }
        s.Tips.push_back({ 0, 1.0 });
        s.Petiole = BuildCurve({ { 0, 0.0 }, { 0.01, -0.14 }, { 0.035, -0.28 } }, 6);
        s.Style.Ramp = Ramp({ 0xA8B040, 0xC9C24A, 0xF5D547, 0xEDC232, 0xD9A521, 0xB07A1C });
        s.Style.Rim = Hex(0x7A4A16);
        s.Style.Stalk = Hex(0x8A6A2A);
        s.Style.AgeBias = 0.5;
        s.Style.TipAgeing = 0.15;
        s.Style.SpotCount = 1;
        return s;
    }

    // Builds seven leaflets that fan out from the base, each a closed outline of its own. They
    // overlap near the origin and count as one blade only because the painter fills them together.
    TLeafShape MakeChestnut(uint32_t seed)
    {
        TLeafShape s;
        s.Kind = TLeafKind::Chestnut;
        TRandom rnd(seed);
        // Angles are degrees off the vertical, paired with lengths by index; the loop bound must
        // match both arrays.
        const double angles[] = { 0, 37, -37, 74, -74, 110, -110 };
        const double lengths[] = { 1.0, 0.86, 0.86, 0.6, 0.6, 0.34, 0.34 };
        for (int i = 0; i < 7; ++i) {
            double ang = Rad(angles[i] + rnd.Range(-3, 3));
            double len = lengths[i] * rnd.Range(0.95, 1.05);
            // Takes t as a fraction of the leaflet but returns leaf units. The leaflet is widest
            // about two thirds of the way up.
            TWidth width = [len](double t) {
                t = std::clamp(t, 0.0, 1.0);
                return len * 0.165 * std::pow(std::sin(Pi * std::pow(t, 1.7)), 0.75) + 0.004;
            };
            std::vector<double> veinT, veinEnd;
            for (int k = 0; k < 12; ++k) {
                veinT.push_back(0.1 + k * 0.065);
                veinEnd.push_back(veinT.back() + 0.06);
            }
            // Build in leaflet units along the leaflet's own axis, then rotate into place.
            auto scaled = [&](double sign) {
                // Dividing by len removes the factor already in `width`, so the scaling below
                // applies it just once. At len 0.6 a half width of about 0.17 becomes 0.10, and
                // the teeth shrink in the same ratio.
                TWidth w2 = [&](double t) { return width(t) / len; };
                auto side = ToothedSide(sign, w2, veinEnd, 0.055, 0.026, 0.011, rnd, 0.08, 0.95);
                for (auto& p : side)
                    p.P = p.P * len;
                return side;
            };
            auto right = scaled(1), left = scaled(-1);
            std::vector<TControlPoint> pts;
            pts.push_back({ { 0, 0.02 }, false });
            pts.insert(pts.end(), right.begin(), right.end());
            pts.push_back({ { 0, len }, true });
            pts.insert(pts.end(), left.rbegin(), left.rend());
            // Outline, veins and tip must all be turned by this same angle, or the veins would
            // leave their leaflet.
            double rot = -ang;
            for (auto& p : pts)
                p.P = Rotate(p.P, rot);
            s.Blades.push_back(BuildOutline(pts, 6));
            s.Veins.push_back(StraightVein({ 0, 0 }, Rotate({ 0, len * 0.97 }, rot), 1, 0.01));
            for (size_t k = 0; k < veinT.size(); ++k)
                for (double sign : { 1.0, -1.0 }) {
                    double te = veinEnd[k];
                    TVec2 a { 0, veinT[k] * len }, b { sign * width(te) * 0.97, te * len };
                    s.Veins.push_back(StraightVein(Rotate(a, rot), Rotate(b, rot), 2, 0));
                }
            s.Tips.push_back(Rotate({ 0, len }, rot));
        }
        s.Petiole = BuildCurve({ { 0, 0.02 }, { 0.02, -0.22 }, { 0.015, -0.45 } }, 6);
        s.Style.Ramp = Ramp({ 0xA0A444, 0xE9C046, 0xD99A2E, 0xC46F24, 0xA05420 });
        s.Style.Rim = Hex(0x5C3317);
        s.Style.Stalk = Hex(0x7A5030);
        s.Style.AgeBias = 0.55;
        s.Style.RimWidth = 0.03;
        s.Style.SpotCount = 1;
        return s;
    }

    TLeafShape MakeBeech(uint32_t seed)
    {
        TLeafShape s;
        s.Kind = TLeafKind::Beech;
        TRandom rnd(seed);
        std::vector<double> veinT, veinEnd;
        for (int k = 0; k < 7; ++k) {
            veinT.push_back(0.06 + k * 0.105);
            veinEnd.push_back(veinT.back() + 0.13);
        }
        TWidth base = [](double t) {
            t = std::clamp(t, 0.0, 1.0);
            return 0.33 * std::pow(std::sin(Pi * std::pow(t, 0.85)), 0.8);
        };
        // The margin is wavy instead of toothed: a smooth bump 0.014 high at each vein end, down
        // to about 0.005 at a distance of 0.02. The two sides are exact mirror images.
        auto side = [&](double sign) {
            std::vector<TControlPoint> out;
            for (double t = 0.02; t < 0.95; t += 0.025) {
                double bump = 0;
                for (double v : veinEnd)
                    bump += 0.014 * std::exp(-std::pow((t - v) / 0.02, 2));
                out.push_back({ { sign * (base(t) + bump), t }, false });
            }
            return out;
        };
        auto right = side(1), left = side(-1);
        std::vector<TControlPoint> pts;
        pts.push_back({ { 0, -0.005 }, false });
        pts.insert(pts.end(), right.begin(), right.end());
        pts.push_back({ { 0, 1.0 }, true });
        pts.insert(pts.end(), left.rbegin(), left.rend());
        s.Blades.push_back(BuildOutline(pts, 4));
        s.Veins.push_back(StraightVein({ 0, -0.01 }, { 0, 0.97 }, 1, 0.01));
        for (size_t k = 0; k < veinT.size(); ++k)
            for (double sign : { 1.0, -1.0 }) {
                double te = veinEnd[k];
                s.Veins.push_back(StraightVein({ 0, veinT[k] }, { sign * base(te) * 0.98, te }, 2, sign * -0.04));
            }
        s.Tips.push_back({ 0, 1.0 });
        s.Petiole = BuildCurve({ { 0, 0.0 }, { 0.01, -0.07 }, { 0.025, -0.13 } }, 6);
        s.Style.Ramp = Ramp({ 0xB8A650, 0xD89A4A, 0xC7742E, 0xB5652A, 0x9A4E1F });
        s.Style.Rim = Hex(0x6A3A18);
        s.Style.Stalk = Hex(0x7A4A28);
        s.Style.AgeBias = 0.5;
        s.Style.AgeSpread = 0.5;
        s.Style.BlotchScale = 2.4;
        s.Style.SpotCount = 0;
        return s;
    }

} // namespace

TLeafShape MakeLeafShape(TLeafKind kind, uint32_t seed)
{
    TLeafShape s;
    switch (kind) {
    case TLeafKind::Oak:
        s = MakeOak(seed);
        break;
    case TLeafKind::Birch:
        s = MakeBirch(seed);
        break;
    case TLeafKind::Chestnut:
        s = MakeChestnut(seed);
        break;
    case TLeafKind::Beech:
        s = MakeBeech(seed);
        break;
    case TLeafKind::Maple:
        s = MakeMaple(seed);
        break;
    }
    // Set after the switch because a builder's result replaces the whole of `s`. The painter
    // derives its noise and the places of the spots from this seed.
    s.Seed = seed;
    return s;
}

} // namespace LeafArt
