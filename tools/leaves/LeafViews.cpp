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

    // Sizes an unfixed frame at the given scale, shrinking the scale if the frame would be too big.
    void SizeFree(TPlan& p, double scale)
    {
        double maxScale = std::min(
            (MaxFreeWidth - 2.0 * Margin) / p.Bounds.Width(), (MaxFreeHeight - 2.0 * Margin) / p.Bounds.Height());
        p.Scale = std::min(scale, maxScale);
        p.Width = std::max(MinFreeWidth, int(std::ceil(p.Bounds.Width() * p.Scale)) + 2 * Margin);
        p.Height = int(std::ceil(p.Bounds.Height() * p.Scale)) + 2 * Margin;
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
        }
        plans.push_back(p);
    }

    // The tumbling views keep the resting scale unless the strip would grow too wide; then all
    // shrink alike. What is left over widens the frames, the leaf centred in them.
    auto totalWidth = [&](double factor) {
        int total = 0;
        for (TPlan& p : plans) {
            if (!p.Fixed)
                SizeFree(p, groups[p.Group - 1].RestScale * factor);
            total += p.Width;
        }
        return total;
    };
    double factor = 1.0;
    while (totalWidth(factor) > LeafStripWidth && factor > 0.3)
        factor -= 0.005;
    int spare = LeafStripWidth - totalWidth(factor);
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
        double offX = (p.Width - p.Bounds.Width() * p.Scale) / 2;
        double offY = (p.Height - p.Bounds.Height() * p.Scale) / 2;
        TCoverage cov = RenderView(ga.Texture, LeafGroupArt(p.Group).Curl, LeafStepPose(p.Group, p.Step), p.Bounds,
            p.Scale, p.Width, p.Height, offX, offY);
        views.push_back({ p.Name, p.Group, p.Step, HardenEdges(cov) });
    }
    return views;
}

} // namespace LeafArt
