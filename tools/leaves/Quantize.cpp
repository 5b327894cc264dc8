/*
 * Reduces many pixel colours to a small palette. Pixels are first pooled into weighted bins, the
 * bins are split into boxes by median cut, and each box's mean becomes a starting centre for
 * k-means. Later stages work on bins instead of pixels, so their cost depends on the variety of
 * colours and not on the picture size. NearestEntry measures distance as k-means does, by squared
 * RGB difference.
 */
#include "tools/leaves/Quantize.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace LeafArt {

namespace {

    // Colours gathered in 6-bit-per-channel bins, each keeping its pixel count and colour sums so
    // that means stay exact.
    struct TBin {
        double Weight = 0;
        std::array<double, 3> Sum {};
        // Needs a non-zero Weight, so it is called only on bins that have received pixels.
        std::array<double, 3> Mean() const { return { Sum[0] / Weight, Sum[1] / Weight, Sum[2] / Weight }; }
    };

    std::array<double, 3> Channels(uint32_t c)
    {
        return { double((c >> 16) & 0xFF), double((c >> 8) & 0xFF), double(c & 0xFF) };
    }

    uint32_t Pack(const std::array<double, 3>& m)
    {
        auto ch = [](double v) { return uint32_t(std::clamp(int(v + 0.5), 0, 255)); };
        return (ch(m[0]) << 16) | (ch(m[1]) << 8) | ch(m[2]);
    }

    double Distance2(const std::array<double, 3>& a, const std::array<double, 3>& b)
    {
        double dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
        return dr * dr + dg * dg + db * db;
    }

} // namespace

std::vector<uint32_t> MedianCutPalette(const std::vector<uint32_t>& colours, int count, int kmeansRounds)
{
    std::unordered_map<uint32_t, TBin> binMap;
    for (uint32_t c : colours) {
        // The top six bits of each channel form the key: 0xFF8040 gives 63, 32 and 16. Colours
        // that differ only in the low two bits of a channel share a bin.
        uint32_t key = ((c >> 18) & 0x3F) << 12 | ((c >> 10) & 0x3F) << 6 | ((c >> 2) & 0x3F);
        TBin& b = binMap[key];
        auto ch = Channels(c);
        b.Weight += 1;
        for (int k = 0; k < 3; ++k)
            b.Sum[k] += ch[k];
    }
    std::vector<std::pair<uint32_t, TBin>> sorted(binMap.begin(), binMap.end());
    // Hash map order is unspecified. Sorting by key makes the palette depend on the colours alone,
    // so repeated runs agree.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TBin> bins;
    for (auto& kv : sorted)
        bins.push_back(kv.second);
    if (bins.empty())
        return {};

    // Median cut: split the box with the largest weighted spread along its widest channel.
    struct TBox {
        // A half-open range of `bins`. The boxes together cover all bins without overlap.
        size_t Begin, End;
    };
    std::vector<TBox> boxes { { 0, bins.size() } };
    auto spread = [&](const TBox& box, int& axis) {
        std::array<double, 3> lo { 1e9, 1e9, 1e9 }, hi { -1e9, -1e9, -1e9 };
        double weight = 0;
        for (size_t i = box.Begin; i < box.End; ++i) {
            auto m = bins[i].Mean();
            weight += bins[i].Weight;
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], m[k]);
                hi[k] = std::max(hi[k], m[k]);
            }
        }
        axis = 0;
        for (int k = 1; k < 3; ++k)
            if (hi[k] - lo[k] > hi[axis] - lo[axis])
                axis = k;
        // The square root tempers the pixel count: a range of 40 over 100 pixels scores 400, ahead
        // of a range of 100 over 9 pixels with 300.
        return (hi[axis] - lo[axis]) * std::sqrt(weight);
    };
    while (int(boxes.size()) < count) {
        int bestAxis = 0;
        size_t best = boxes.size();
        double bestSpread = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].End - boxes[b].Begin < 2)
                continue;
            int axis;
            double s = spread(boxes[b], axis);
            if (s > bestSpread) {
                bestSpread = s;
                best = b;
                bestAxis = axis;
            }
        }
        // No box has two distinguishable bins left, so the palette stays smaller than `count`.
        if (best == boxes.size())
            break;
        TBox box = boxes[best];
        // Reorders only this box's own range, which leaves the ranges of the other boxes valid.
        std::sort(bins.begin() + box.Begin, bins.begin() + box.End,
            [&](const TBin& a, const TBin& b) { return a.Mean()[bestAxis] < b.Mean()[bestAxis]; });
        double total = 0;
        for (size_t i = box.Begin; i < box.End; ++i)
            total += bins[i].Weight;
        double acc = 0;
        size_t cut = box.Begin + 1;
        // Stops before the last bin so that both halves keep at least one. Weights 1, 1, 6 never
        // reach half of 8 within the loop, and the cut falls before the 6.
        for (size_t i = box.Begin; i < box.End - 1; ++i) {
            acc += bins[i].Weight;
            cut = i + 1;
            if (acc >= total / 2)
                break;
        }
        boxes[best] = { box.Begin, cut };
        boxes.push_back({ cut, box.End });
    }
    std::vector<std::array<double, 3>> centres;
    for (const TBox& box : boxes) {
        TBin sum;
        for (size_t i = box.Begin; i < box.End; ++i) {
            sum.Weight += bins[i].Weight;
            for (int k = 0; k < 3; ++k)
                sum.Sum[k] += bins[i].Sum[k];
        }
        // Weighted by pixel count, so this is the true mean of the box's pixels and not of its
        // bins.
        centres.push_back(sum.Mean());
    }

    // Each round gives every bin to its nearest centre, then moves the centres to the mean of what
    // they received. On a tie the lower index wins.
    for (int round = 0; round < kmeansRounds; ++round) {
        std::vector<TBin> acc(centres.size());
        for (const TBin& b : bins) {
            auto m = b.Mean();
            size_t best = 0;
            double bestD = std::numeric_limits<double>::max();
            for (size_t c = 0; c < centres.size(); ++c) {
                double d = Distance2(m, centres[c]);
                if (d < bestD) {
                    bestD = d;
                    best = c;
                }
            }
            acc[best].Weight += b.Weight;
            for (int k = 0; k < 3; ++k)
                acc[best].Sum[k] += b.Sum[k];
        }
        // A centre that received nothing stays where it is, which avoids a division by zero and
        // keeps the palette size.
        for (size_t c = 0; c < centres.size(); ++c)
            if (acc[c].Weight > 0)
                centres[c] = acc[c].Mean();
    }

    std::vector<uint32_t> palette;
    for (const auto& c : centres)
        palette.push_back(Pack(c));
    return palette;
}

// Equal distances go to the lowest index. An empty palette also gives 0, so check for that before
// using the result as an index.
int NearestEntry(const std::vector<uint32_t>& palette, uint32_t colour)
{
    auto m = Channels(colour);
    int best = 0;
    double bestD = std::numeric_limits<double>::max();
    for (size_t i = 0; i < palette.size(); ++i) {
        double d = Distance2(m, Channels(palette[i]));
        if (d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

} // namespace LeafArt
