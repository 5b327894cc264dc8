/*
 * Packs all rendered leaf views side by side into one image of palette indexes. DrawLeafStrip
 * first gathers the leaf pixels of all views to choose a shared palette, then maps each view to it
 * and records where its frame starts, so the palette has to be settled before any index is
 * written.
 */
#include "tools/leaves/LeafViews.h"
#include "tools/leaves/Leaves.h"
#include "tools/leaves/Quantize.h"

#include <algorithm>
#include <map>

using namespace LeafArt;

TLeafStripArt DrawLeafStrip()
{
    std::vector<TLeafView> views = RenderLeafViews();

    std::vector<uint32_t> colours;
    for (const TLeafView& v : views)
        for (size_t i = 0; i < v.Pixels.Leaf.size(); ++i)
            if (v.Pixels.Leaf[i])
                colours.push_back(PackRgb(v.Pixels.Colour[i]));
    // 254 leaf colours; entry 252 is the key and 255 white, as in the system palette.
    std::vector<uint32_t> leafColours = MedianCutPalette(colours, 254);
    // Leaf colour k lives at palette index slots[k], which steps over the two reserved entries:
    // slots[251] is 251 but slots[252] is 253.
    std::vector<int> slots;
    for (int i = 0; i < 256; ++i)
        if (i != LeafKeyIndex && i != LeafWhiteIndex)
            slots.push_back(i);

    TLeafStripArt strip;
    strip.Palette.assign(256, 0);
    for (size_t k = 0; k < leafColours.size(); ++k) {
        uint32_t c = RgbToColorRef(leafColours[k]);
        if (c == LeafKeyColour)
            c = 0x00FE0000; // never the key itself
        strip.Palette[slots[k]] = c;
    }
    strip.Palette[LeafKeyIndex] = LeafKeyColour;
    strip.Palette[LeafWhiteIndex] = LeafWhiteColour;

    strip.Indexes.assign(size_t(strip.Width) * strip.Height, LeafWhiteIndex);
    // Keeps the index found for each colour, so the nearest-colour search runs once per distinct
    // colour.
    std::map<uint32_t, uint8_t> nearest;
    int left = 0;
    for (const TLeafView& v : views) {
        const TFramePixels& f = v.Pixels;
        strip.Frames.push_back({ v.Name, left, f.Width, f.Height });
        for (int y = 0; y < f.Height; ++y)
            for (int x = 0; x < f.Width; ++x) {
                size_t i = size_t(y) * f.Width + x;
                uint8_t index = LeafKeyIndex;
                if (f.Leaf[i]) {
                    uint32_t rgb = PackRgb(f.Colour[i]);
                    auto it = nearest.find(rgb);
                    if (it == nearest.end())
                        it = nearest.emplace(rgb, uint8_t(slots[NearestEntry(leafColours, rgb)])).first;
                    index = it->second;
                }
                // Without the width test a pixel past the right edge would land in the next row.
                if (left + x < strip.Width && y < strip.Height)
                    strip.Indexes[size_t(y) * strip.Width + left + x] = index;
            }
        left += f.Width;
    }
    return strip;
}
