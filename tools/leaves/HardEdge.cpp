/*
 * Turns coverage counts into a yes-or-no leaf mask with colours, in three passes: threshold,
 * clean-up, rim shading. The order matters, because the rim is judged on the cleaned mask.
 */
#include "tools/leaves/HardEdge.h"

namespace LeafArt {

TFramePixels HardenEdges(const TCoverage& cov)
{
    const int w = cov.Width, h = cov.Height;
    const int half = SubSamples * SubSamples / 2;
    TFramePixels f;
    f.Width = w;
    f.Height = h;
    f.Leaf.assign(size_t(w) * h, 0);
    f.Colour.assign(size_t(w) * h, TRgb {});
    // The average divides by the covered count, which the threshold keeps above zero as long as
    // SubSamples is at least 2.
    for (size_t i = 0; i < f.Leaf.size(); ++i)
        if (cov.Count[i] >= half) {
            f.Leaf[i] = 1;
            f.Colour[i] = cov.Sum[i] * (1.0 / cov.Count[i]);
        }
    auto leaf = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && f.Leaf[size_t(y) * w + x]; };

    // Decisions read the old mask and go into a copy, so one removal or filling cannot trigger
    // another.
    std::vector<uint8_t> next = f.Leaf;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * w + x;
            if (f.Leaf[i]) {
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        n += (dx || dy) && leaf(x + dx, y + dy);
                if (n == 0)
                    next[i] = 0;
            } else if (leaf(x - 1, y) && leaf(x + 1, y) && leaf(x, y - 1) && leaf(x, y + 1)) {
                size_t l = i - 1, r = i + 1, u = i - w, d = i + w;
                f.Colour[i] = (f.Colour[l] + f.Colour[r] + f.Colour[u] + f.Colour[d]) * 0.25;
                next[i] = 1;
            }
        }
    f.Leaf = next;

    const TRgb deepBrown = Hex(0x341A0C);
    std::vector<TRgb> shaded = f.Colour;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * w + x;
            if (!f.Leaf[i])
                continue;
            // Pixels beyond the picture count as open. One open side mixes in 38 percent brown,
            // two or more 50.
            int open = !leaf(x - 1, y) + !leaf(x + 1, y) + !leaf(x, y - 1) + !leaf(x, y + 1);
            if (open)
                shaded[i] = Mix(f.Colour[i], deepBrown, open >= 2 ? 0.5 : 0.38);
        }
    f.Colour = shaded;
    return f;
}

} // namespace LeafArt
