/*
 * Bends and turns a textured leaf grid and rasterises it into per-pixel coverage and colour sums.
 * MeasureView and RenderView both go through BuildGrid and Project with the same extent, so bounds
 * measured for a pose fit the picture drawn for it. RenderView therefore needs the bounds along
 * with the texture, curl and pose they were measured from. It draws each live cell as two
 * triangles into local subsample buffers, then gathers these into pixels; no state outlives a
 * call.
 */
#include "tools/leaves/Tumble.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LeafArt {

namespace {

    struct TVec3 {
        double X, Y, Z;
    };

    TVec3 Sub(TVec3 a, TVec3 b)
    {
        return { a.X - b.X, a.Y - b.Y, a.Z - b.Z };
    }
    TVec3 Cross(TVec3 a, TVec3 b)
    {
        return { a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X };
    }
    double Dot(TVec3 a, TVec3 b)
    {
        return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
    }
    // A zero-length vector has no direction and yields (0, 0, 1) instead of a division by zero; a
    // collapsed grid cell can produce one.
    TVec3 Normalised(TVec3 a)
    {
        double l = std::sqrt(Dot(a, a));
        return l > 0 ? TVec3 { a.X / l, a.Y / l, a.Z / l } : TVec3 { 0, 0, 1 };
    }

    // Leaf point (already relative to the turning centre) to view space, y up, z toward the viewer.
    struct TTransform {
        // The sines and cosines are default initialisers that run in declaration order. Curl, Pose
        // and Extent must stay first, because callers brace-initialise just these three and the
        // angles are then read from Pose.
        TCurl Curl;
        TPose Pose;
        double Extent;
        double cr = std::cos(Pose.Roll), sr = std::sin(Pose.Roll);
        double ca = std::cos(Pose.Rest), sa = std::sin(Pose.Rest);
        double cp = std::cos(Pose.Pitch), sp = std::sin(Pose.Pitch);
        double cs = std::cos(Pose.Spin), ss = std::sin(Pose.Spin);

        TVec3 operator()(TVec2 p) const
        {
            double x = p.X, y = p.Y, r2 = (x * x + y * y) / (Extent * Extent);
            double k = Pose.CurlAmount / Extent;
            // Height scales with the leaf, as k holds 1 / Extent against squared lengths: a Cup of
            // 0.2 at x = Extent lifts the edge by 0.2 * Extent when CurlAmount is 1. The tip term
            // starts beyond r2 = 0.35, about 0.59 of the extent, and being squared it sets in
            // without a crease.
            double z = k
                * (Curl.Cup * x * x - Curl.Arch * y * y + Curl.Twist * x * y
                    + Curl.TipCurl * Extent * Extent * std::max(0.0, r2 - 0.35) * std::max(0.0, r2 - 0.35));
            // roll about the long axis
            double x1 = x * cr + z * sr, z1 = -x * sr + z * cr, y1 = y;
            // resting angle in the picture plane
            double x2 = x1 * ca - y1 * sa, y2 = x1 * sa + y1 * ca, z2 = z1;
            // pitch about the horizontal axis
            double y3 = y2 * cp - z2 * sp, z3 = y2 * sp + z2 * cp, x3 = x2;
            // spin about the view axis
            return { x3 * cs - y3 * ss, x3 * ss + y3 * cs, z3 };
        }
    };

    struct TGrid {
        int Step, Cols, Rows;
        std::vector<TVec3> View; // per vertex
        std::vector<uint8_t> Live; // per cell: holds leaf texels
    };

    double LeafExtent(const TLeafTexture& tex)
    {
        return std::max(tex.Width, tex.Height) / tex.TexelsPerUnit * 0.5;
    }

    // Cell counts round up so that the grid covers the whole texture: 101 texels at step 2 give 51
    // columns and 52 vertices per row, the last at 102, past the edge. Live accepts alpha from 96,
    // looser than the 128 RenderView draws, so skipping dead cells loses no drawn texel.
    TGrid BuildGrid(const TLeafTexture& tex, const TCurl& curl, const TPose& pose, int step)
    {
        TGrid g;
        g.Step = step;
        g.Cols = (tex.Width + step - 1) / step;
        g.Rows = (tex.Height + step - 1) / step;
        TTransform tf { curl, pose, LeafExtent(tex) };
        g.View.resize(size_t(g.Cols + 1) * (g.Rows + 1));
        for (int j = 0; j <= g.Rows; ++j)
            for (int i = 0; i <= g.Cols; ++i) {
                TVec2 p = tex.LeafPoint(i * step, j * step) - tex.Centre;
                g.View[size_t(j) * (g.Cols + 1) + i] = tf(p);
            }
        g.Live.assign(size_t(g.Cols) * g.Rows, 0);
        for (int y = 0; y < tex.Height; ++y)
            for (int x = 0; x < tex.Width; ++x)
                if (tex.Alpha[size_t(y) * tex.Width + x] >= 96)
                    g.Live[size_t(y / step) * g.Cols + x / step] = 1;
        return g;
    }

    // Weak perspective: nearer parts look a little larger.
    constexpr double Perspective = 0.12;
    // The factor is 1 / 0.88, about 1.14, one extent toward the viewer and 1 / 1.12, about 0.89,
    // one extent away; v.Z must stay below extent / 0.12 to keep it positive. Negating Y turns y
    // up into the downward order of pixel rows.
    TVec2 Project(TVec3 v, double extent)
    {
        double f = 1.0 / (1.0 - Perspective * v.Z / extent);
        return { v.X * f, -v.Y * f };
    }

} // namespace

TBounds MeasureView(const TLeafTexture& tex, const TCurl& curl, const TPose& pose)
{
    TGrid g = BuildGrid(tex, curl, pose, 2);
    double extent = LeafExtent(tex);
    // These start values come back unchanged, minimum above maximum, when no cell is live.
    TBounds b { 1e9, 1e9, -1e9, -1e9 };
    for (int j = 0; j < g.Rows; ++j)
        for (int i = 0; i < g.Cols; ++i) {
            if (!g.Live[size_t(j) * g.Cols + i])
                continue;
            TVec2 p = Project(g.View[size_t(j) * (g.Cols + 1) + i], extent);
            b.MinX = std::min(b.MinX, p.X);
            b.MaxX = std::max(b.MaxX, p.X);
            b.MinY = std::min(b.MinY, p.Y);
            b.MaxY = std::max(b.MaxY, p.Y);
        }
    return b;
}

TCoverage RenderView(const TLeafTexture& tex, const TCurl& curl, const TPose& pose, const TBounds& b,
    double pixelsPerUnit, int width, int height, double offsetX, double offsetY)
{
    const int S = SubSamples;
    const int sw = width * S, sh = height * S;
    // About one grid cell per output pixel, never coarser than the texture.
    int step = std::max(1, int(tex.TexelsPerUnit / pixelsPerUnit));
    // A texture of 100 texels per unit drawn at 30 pixels per unit gives step 3. When the view
    // enlarges the texture the quotient truncates to 0, and the minimum of 1 takes over.
    TGrid g = BuildGrid(tex, curl, pose, step);
    double extent = LeafExtent(tex);
    double scale = pixelsPerUnit * S;

    // View z grows toward the viewer, so the larger value wins and negative infinity lets the
    // first sample in.
    std::vector<float> depth(size_t(sw) * sh, -std::numeric_limits<float>::infinity());
    struct TSampleColour {
        float R, G, B;
    };
    std::vector<TSampleColour> colour(size_t(sw) * sh);
    std::vector<uint8_t> hit(size_t(sw) * sh, 0);

    // Which way the top face's normal points for the grid's winding.
    TTransform flat { TCurl { 0, 0, 0, 0 }, TPose {}, extent };
    // Without curl or rotation the transform is linear, so leaving out tex.Centre cancels in the
    // differences. If LeafPoint's y runs against the row order, the cross product points away from
    // the viewer and winding becomes -1.
    TVec3 f0 = flat(tex.LeafPoint(0, 0)), f1 = flat(tex.LeafPoint(1, 0)), f2 = flat(tex.LeafPoint(0, 1));
    double winding = Cross(Sub(f1, f0), Sub(f2, f0)).Z > 0 ? 1.0 : -1.0;
    const TVec3 light = Normalised({ -0.45, 0.55, 0.7 });

    struct TVert {
        double X, Y, Z, U, V;
    };
    auto vertex = [&](int i, int j) {
        TVec3 v = g.View[size_t(j) * (g.Cols + 1) + i];
        TVec2 p = Project(v, extent);
        return TVert { (p.X - b.MinX) * scale + offsetX * S, (p.Y - b.MinY) * scale + offsetY * S, v.Z,
            double(i * step), double(j * step) };
    };
    auto triangle = [&](const TVert& a, const TVert& bb, const TVert& c, TVec3 normal) {
        double area = (bb.X - a.X) * (c.Y - a.Y) - (bb.Y - a.Y) * (c.X - a.X);
        if (std::abs(area) < 1e-12)
            return;
        bool topFacing = normal.Z >= 0;
        TVec3 facing = topFacing ? normal : TVec3 { -normal.X, -normal.Y, -normal.Z };
        double diffuse = Dot(facing, light);
        // A diffuse of 0.5 gives 0.85 and -0.5 gives 0.69. Full light reaches 1.08, so a sample
        // can be brighter than its texel and is kept in floats, unclamped.
        double shade = diffuse >= 0 ? 0.62 + 0.46 * diffuse : 0.62 + 0.14 * -diffuse;
        const std::vector<TRgb>& face = topFacing ? tex.Top : tex.Under;
        int x0 = std::max(0, int(std::floor(std::min({ a.X, bb.X, c.X }))));
        int x1 = std::min(sw - 1, int(std::ceil(std::max({ a.X, bb.X, c.X }))));
        int y0 = std::max(0, int(std::floor(std::min({ a.Y, bb.Y, c.Y }))));
        int y1 = std::min(sh - 1, int(std::ceil(std::max({ a.Y, bb.Y, c.Y }))));
        double inv = 1.0 / area;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                double px = x + 0.5, py = y + 0.5;
                // Dividing by the signed area makes the weights positive inside for either
                // winding, so undersides are not culled. The small tolerance lets both triangles
                // claim a sample on their shared edge, which prevents gaps; the depth test settles
                // the overlap.
                double w0 = ((bb.X - px) * (c.Y - py) - (bb.Y - py) * (c.X - px)) * inv;
                double w1 = ((c.X - px) * (a.Y - py) - (c.Y - py) * (a.X - px)) * inv;
                double w2 = 1 - w0 - w1;
                if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9)
                    continue;
                double z = w0 * a.Z + w1 * bb.Z + w2 * c.Z;
                size_t k = size_t(y) * sw + x;
                if (z <= depth[k])
                    continue;
                // The clamp is needed for grid vertices that lie past the texture's edge.
                int tu = std::clamp(int(w0 * a.U + w1 * bb.U + w2 * c.U), 0, tex.Width - 1);
                int tv = std::clamp(int(w0 * a.V + w1 * bb.V + w2 * c.V), 0, tex.Height - 1);
                size_t t = size_t(tv) * tex.Width + tu;
                // Tested before the depth write, otherwise a transparent texel would hide leaf
                // surface behind it.
                if (tex.Alpha[t] < 128)
                    continue;
                depth[k] = float(z);
                const TRgb& texel = face[t];
                colour[k] = { float(texel.R * shade), float(texel.G * shade), float(texel.B * shade) };
                hit[k] = 1;
            }
    };
    for (int j = 0; j < g.Rows; ++j)
        for (int i = 0; i < g.Cols; ++i) {
            if (!g.Live[size_t(j) * g.Cols + i])
                continue;
            TVert v00 = vertex(i, j), v10 = vertex(i + 1, j), v01 = vertex(i, j + 1), v11 = vertex(i + 1, j + 1);
            TVec3 p00 = g.View[size_t(j) * (g.Cols + 1) + i], p10 = g.View[size_t(j) * (g.Cols + 1) + i + 1];
            TVec3 p01 = g.View[size_t(j + 1) * (g.Cols + 1) + i];
            // One normal from three corners serves both triangles of the cell.
            TVec3 n = Normalised(Cross(Sub(p10, p00), Sub(p01, p00)));
            n = { n.X * winding, n.Y * winding, n.Z * winding };
            triangle(v00, v10, v01, n);
            triangle(v10, v11, v01, n);
        }

    TCoverage out;
    out.Width = width;
    out.Height = height;
    out.Count.assign(size_t(width) * height, 0);
    out.Sum.assign(size_t(width) * height, TRgb {});
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            size_t k = size_t(y) * sw + x;
            if (!hit[k])
                continue;
            // Subsample (9, 5) belongs to pixel (2, 1). Only covered subsamples are added, so Sum
            // divided by Count is the mean leaf colour and Count out of 16 the coverage.
            size_t p = size_t(y / S) * width + x / S;
            out.Count[p]++;
            out.Sum[p] = out.Sum[p] + TRgb { colour[k].R, colour[k].G, colour[k].B };
        }
    return out;
}

} // namespace LeafArt
