/*
 * Reduces a picture's colours to a palette and turns its pixels into indexes. BuildPalette counts
 * the distinct colours and, when they exceed the room left by the fixed ones, splits them into
 * boxes, takes each box's mean as a starting centre and refines the centres. MapToPalette then
 * looks up each pixel's colour through NearestEntry. Both stages measure closeness with the same
 * Distance, so the centres are tuned for the lookup that follows.
 */
#include "tools/pictures/Quantize.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace {

struct TWeighted {
    std::array<int, 3> C; // r, g, b
    int64_t Count;
};

std::array<int, 3> Split(uint32_t color)
{
    return { int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF) };
}
uint32_t Join(const std::array<int, 3>& c)
{
    return uint32_t(c[0]) | (uint32_t(c[1]) << 8) | (uint32_t(c[2]) << 16);
}

// Squared distance weighted 3, 4, 2 for red, green and blue, so a green step of 10 costs 400 and a
// blue one 200. The largest result, 9 × 255 × 255 = 585225, fits an int.
int Distance(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

struct TBox {
    std::vector<TWeighted> Colors;
    int64_t Weight() const
    {
        int64_t w = 0;
        for (auto& c : Colors)
            w += c.Count;
        return w;
    }
    // Longest axis and its range.
    std::pair<int, int> Axis() const
    {
        // Equal ranges keep the lower axis, since only a strictly larger range replaces the best.
        int best = 0, range = -1;
        for (int a = 0; a < 3; ++a) {
            int lo = 255, hi = 0;
            for (auto& c : Colors) {
                lo = std::min(lo, c.C[a]);
                hi = std::max(hi, c.C[a]);
            }
            if (hi - lo > range) {
                range = hi - lo;
                best = a;
            }
        }
        return { best, range };
    }
    // Mean weighted by pixel count. Adding half the weight before dividing rounds to nearest:
    // values 10 and 13, once each, give (23 + 1) / 2 = 12. An empty box gives 0.
    std::array<int, 3> Mean() const
    {
        std::array<int64_t, 3> sum {};
        int64_t w = 0;
        for (auto& c : Colors) {
            for (int a = 0; a < 3; ++a)
                sum[a] += int64_t(c.C[a]) * c.Count;
            w += c.Count;
        }
        std::array<int, 3> m {};
        for (int a = 0; a < 3; ++a)
            m[a] = w ? int((sum[a] + w / 2) / w) : 0;
        return m;
    }
};

} // namespace

std::vector<uint32_t> BuildPalette(const std::vector<uint32_t>& colors, const TPaletteRequest& request)
{
    // Keeps budget below from going negative; a list of fixed colours that exactly fills the
    // palette passes.
    if (int(request.Fixed.size()) > request.MaxColors)
        throw std::invalid_argument("more fixed colours than the palette holds");
    std::map<uint32_t, int64_t> histogram; // ordered: deterministic
    for (uint32_t c : colors)
        ++histogram[c & 0xFFFFFF];
    // Fixed colours already have an entry, so they must not pull on the computed ones or use up
    // budget.
    for (uint32_t f : request.Fixed)
        histogram.erase(f);

    std::vector<uint32_t> palette = request.Fixed;
    const int budget = request.MaxColors - int(request.Fixed.size());
    std::vector<TWeighted> all;
    for (auto& [c, n] : histogram)
        all.push_back({ Split(c), n });

    std::vector<std::array<int, 3>> centres;
    // With few enough colours each gets its own entry unchanged, apart from the nudging at the
    // end.
    if (int(all.size()) <= budget) {
        for (auto& w : all)
            centres.push_back(w.C);
    } else {
        std::vector<TBox> boxes { TBox { all } };
        while (int(boxes.size()) < budget) {
            // Split the box with the largest weight × range that can be split.
            int pick = -1;
            double score = -1;
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (boxes[i].Colors.size() < 2)
                    continue;
                auto [axis, range] = boxes[i].Axis();
                // Weight 30 with range 50 scores 1500 and is split before weight 100 with range
                // 10, which scores 1000. On a tie the earlier box wins.
                double s = double(boxes[i].Weight()) * std::max(range, 1);
                if (range > 0 && s > score) {
                    score = s;
                    pick = int(i);
                }
            }
            if (pick < 0)
                break;
            TBox box = std::move(boxes[pick]);
            boxes.erase(boxes.begin() + pick);
            int axis = box.Axis().first;
            std::stable_sort(box.Colors.begin(), box.Colors.end(),
                [axis](const TWeighted& a, const TWeighted& b) { return a.C[axis] < b.C[axis]; });
            // Cuts where the running count reaches half the weight. The loop stops before the last
            // colour, so both halves hold at least one: counts 5, 1, 1, 1 cut after the first,
            // counts 1, 1, 1, 5 after the third.
            int64_t half = box.Weight() / 2, run = 0;
            size_t cut = 1;
            for (size_t i = 0; i + 1 < box.Colors.size(); ++i) {
                run += box.Colors[i].Count;
                cut = i + 1;
                if (run >= half)
                    break;
            }
            TBox a { { box.Colors.begin(), box.Colors.begin() + cut } };
            TBox b { { box.Colors.begin() + cut, box.Colors.end() } };
            boxes.push_back(std::move(a));
            boxes.push_back(std::move(b));
        }
        for (auto& box : boxes)
            centres.push_back(box.Mean());
        // A few rounds of k-means over the distinct colours.
        for (int round = 0; round < 5; ++round) {
            // One row per centre: the weighted sums of red, green and blue, then the total count.
            std::vector<std::array<int64_t, 4>> sums(centres.size(), std::array<int64_t, 4> {});
            for (auto& w : all) {
                size_t best = 0;
                int bestD = Distance(w.C, centres[0]);
                for (size_t k = 1; k < centres.size(); ++k) {
                    int d = Distance(w.C, centres[k]);
                    if (d < bestD) {
                        bestD = d;
                        best = k;
                    }
                }
                for (int a = 0; a < 3; ++a)
                    sums[best][a] += int64_t(w.C[a]) * w.Count;
                sums[best][3] += w.Count;
            }
            // A centre that attracted no colour stays where it was, which also avoids dividing by
            // zero.
            for (size_t k = 0; k < centres.size(); ++k)
                if (sums[k][3] > 0)
                    for (int a = 0; a < 3; ++a)
                        centres[k][a] = int((sums[k][a] + sums[k][3] / 2) / sums[k][3]);
        }
    }
    for (auto c : centres) {
        uint32_t colour = Join(c);
        // A computed entry equal to a forbidden or fixed colour is moved and tested again, so a
        // forbidden 0x000000 becomes 0x010101.
        while (std::find(request.Forbidden.begin(), request.Forbidden.end(), colour) != request.Forbidden.end()
            || std::find(request.Fixed.begin(), request.Fixed.end(), colour) != request.Fixed.end()) {
            // Nudge toward the middle grey, one step in each channel.
            for (int a = 0; a < 3; ++a)
                c[a] += c[a] < 128 ? 1 : -1;
            colour = Join(c);
        }
        palette.push_back(colour);
    }
    return palette;
}

int NearestEntry(const std::vector<uint32_t>& palette, uint32_t color)
{
    color &= 0xFFFFFF;
    auto target = Split(color);
    // bestD of -1 means nothing has been measured yet. Ties keep the lower index, and an empty
    // palette returns 0, so callers must check for that first.
    int best = 0, bestD = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        if (palette[i] == color)
            return int(i);
        int d = Distance(target, Split(palette[i]));
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

TIndexedImage MapToPalette(const TRgbImage& image, const std::vector<uint32_t>& palette)
{
    // Indexes are stored in a uint8_t, so entry 255 is the last one reachable.
    if (palette.empty() || palette.size() > 256)
        throw std::invalid_argument("a palette holds 1 to 256 colours");
    TIndexedImage out(image.Width, image.Height);
    out.Palette = palette;
    // Remembers the answer for each colour, so the palette is searched once per distinct colour
    // and not once per pixel.
    std::unordered_map<uint32_t, uint8_t> cache;
    for (size_t i = 0; i < image.Pixels.size(); ++i) {
        uint32_t colour = ArgbToColor(image.Pixels[i]);
        auto it = cache.find(colour);
        if (it == cache.end())
            it = cache.emplace(colour, uint8_t(NearestEntry(palette, colour))).first;
        out.Indexes[i] = it->second;
    }
    return out;
}
