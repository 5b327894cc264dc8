#include "tools/leaves/LeafViews.h"

#include "tools/leaves/LeafCycle.h"
#include "tools/leaves/Leaves.h"

#include <algorithm>
#include <cmath>

namespace LeafArt {

namespace {

    // Unfixed frames stay below the largest stored frame in both directions and wider than the
    // narrowest one.
    constexpr int MaxFreeWidth = 223, MaxFreeHeight = 216, MinFreeWidth = 43;
    constexpr int Margin = 1;

    struct TPlan {
        std::string Name;
        int Group = 0, Step = 0;
        bool Fixed = false;
        int Width = 0, Height = 0;
        double Scale = 0;
        double OffsetX = 0, OffsetY = 0; // where the view's bounds start in the frame
        TBounds Bounds;
    };

    struct TGroupArt {
        TLeafShape Shape;
        TLeafTexture Texture;
        double RestScale = 0;
        TBounds Bounds[LeafStepsPerGroup];
    };

    double FitScale(const TBounds& b, int w, int h)
    {
        return std::min((w - 2.0 * Margin) / b.Width(), (h - 2.0 * Margin) / b.Height());
    }

    // Where the leaf's turning centre lies in a frame, for a view drawn at `offset`.
    double CentreX(const TPlan& p)
    {
        return p.OffsetX - p.Bounds.MinX * p.Scale;
    }
    double CentreY(const TPlan& p)
    {
        return p.OffsetY - p.Bounds.MinY * p.Scale;
    }

    // Sizes an unfixed frame. The view is placed so that the turning centre sits where it sits in
    // the resting frame (`anchorX`, `anchorY`), by `align` from 0 (just a margin) to 1 (fully), as
    // far as the frame limits allow: the sprite's corner then follows the flight path and the leaf
    // turns about one point instead of jumping as frame sizes change.
    void SizeFree(TPlan& p, double scale, double anchorX, double anchorY, double align)
    {
        double maxScale = std::min(
            (MaxFreeWidth - 2.0 * Margin) / p.Bounds.Width(), (MaxFreeHeight - 2.0 * Margin) / p.Bounds.Height());
        p.Scale = std::min(scale, maxScale);
        double cw = p.Bounds.Width() * p.Scale, ch = p.Bounds.Height() * p.Scale;
        double wantX = std::max(0.0, anchorX + p.Bounds.MinX * p.Scale - Margin);
        double wantY = std::max(0.0, anchorY + p.Bounds.MinY * p.Scale - Margin);
        p.OffsetX = Margin + std::min(align * wantX, MaxFreeWidth - 2.0 * Margin - cw);
        p.OffsetY = Margin + std::min(wantY, MaxFreeHeight - 2.0 * Margin - ch);
        p.Width = std::max(MinFreeWidth, int(std::ceil(p.OffsetX + cw)) + Margin);
        p.Height = int(std::ceil(p.OffsetY + ch)) + Margin;
    }

} // namespace

std::vector<TLeafView> RenderLeafViews()
{
    std::vector<TGroupArt> groups(LeafGroupCount);
    for (int g = 1; g <= LeafGroupCount; ++g) {
        const TLeafGroupArt& art = LeafGroupArt(g);
        TGroupArt& ga = groups[g - 1];
        ga.Shape = MakeLeafShape(art.Kind, art.Seed);
        auto [rw, rh] = LeafFixedSize(LeafFrameName(g, 0));
        // A quick coarse painting tells the resting scale; the real one is painted for it.
        TLeafTexture coarse = PaintLeafTexture(ga.Shape, 80, 80);
        double estimate = FitScale(MeasureView(coarse, art.Curl, LeafStepPose(g, 0)), rw, rh);
        ga.Texture = PaintLeafTexture(ga.Shape, 2.5 * estimate, estimate);
        for (int s = 0; s < LeafStepsPerGroup; ++s)
            ga.Bounds[s] = MeasureView(ga.Texture, art.Curl, LeafStepPose(g, s));
        ga.RestScale = FitScale(ga.Bounds[0], rw, rh);
    }

    std::vector<TPlan> plans;
    for (const std::string& name : LeafFrameNames()) {
        TPlan p;
        p.Name = name;
        p.Group = name[4] - '0';
        for (int s = 0; s < LeafStepsPerGroup; ++s)
            if (LeafFrameName(p.Group, s) == name)
                p.Step = s;
        p.Bounds = groups[p.Group - 1].Bounds[p.Step];
        auto [w, h] = LeafFixedSize(name);
        if (w > 0) {
            p.Fixed = true;
            p.Width = w;
            p.Height = h;
            p.Scale = FitScale(p.Bounds, w, h);
            p.OffsetX = (w - p.Bounds.Width() * p.Scale) / 2;
            p.OffsetY = (h - p.Bounds.Height() * p.Scale) / 2;
        }
        plans.push_back(p);
    }

    // The tumbling views keep the resting scale unless the strip would grow too wide; then all
    // shrink alike. Room that is left aligns the turning centres with the resting frame's, as
    // far as it goes; what is left after that widens frames on the right.
    std::vector<std::pair<double, double>> anchors(LeafGroupCount);
    for (const TPlan& p : plans)
        if (p.Step == 0)
            anchors[p.Group - 1] = { CentreX(p), CentreY(p) };
    auto totalWidth = [&](double factor, double align) {
        int total = 0;
        for (TPlan& p : plans) {
            if (!p.Fixed) {
                auto [ax, ay] = anchors[p.Group - 1];
                SizeFree(p, groups[p.Group - 1].RestScale * factor, ax, ay, align);
            }
            total += p.Width;
        }
        return total;
    };
    double factor = 1.0;
    while (totalWidth(factor, 0) > LeafStripWidth && factor > 0.3)
        factor -= 0.005;
    double align = 1.0;
    while (align > 0 && totalWidth(factor, align) > LeafStripWidth)
        align = std::max(0.0, align - 0.02);
    int spare = LeafStripWidth - totalWidth(factor, align);
    while (spare > 0) {
        bool grew = false;
        for (TPlan& p : plans)
            if (spare > 0 && !p.Fixed && p.Width < MaxFreeWidth) {
                ++p.Width;
                --spare;
                grew = true;
            }
        if (!grew)
            break;
    }

    std::vector<TLeafView> views;
    for (const TPlan& p : plans) {
        const TGroupArt& ga = groups[p.Group - 1];
        TCoverage cov = RenderView(ga.Texture, LeafGroupArt(p.Group).Curl, LeafStepPose(p.Group, p.Step), p.Bounds,
            p.Scale, p.Width, p.Height, p.OffsetX, p.OffsetY);
        views.push_back({ p.Name, p.Group, p.Step, HardenEdges(cov) });
    }
    return views;
}

} // namespace LeafArt
