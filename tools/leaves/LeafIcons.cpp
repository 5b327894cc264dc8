#include "tools/leaves/HardEdge.h"
#include "tools/leaves/LeafCycle.h"
#include "tools/leaves/Leaves.h"
#include "tools/leaves/Quantize.h"
#include "tools/pictures/IcoFile.h"

using namespace LeafArt;

namespace {

constexpr int IconSize = 32;
// Turned so that the blade lies along the icon's diagonal and fills it.
constexpr double IconTiltDeg[5] = { 0, -32, -28, 0, -30 };

// Indexes into a palette whose entry 0 is black for the transparent pixels and whose other
// entries are the picture's own colours.
void Palettise(const TFramePixels& f, int colours, std::vector<uint8_t>& indexes, std::vector<uint32_t>& palette)
{
    std::vector<uint32_t> used;
    for (size_t i = 0; i < f.Leaf.size(); ++i)
        if (f.Leaf[i])
            used.push_back(PackRgb(f.Colour[i]));
    std::vector<uint32_t> entries = MedianCutPalette(used, colours - 1);
    palette.assign(colours, 0);
    for (size_t k = 0; k < entries.size(); ++k)
        palette[k + 1] = RgbToColorRef(entries[k]);
    indexes.assign(f.Leaf.size(), 0);
    for (size_t i = 0; i < f.Leaf.size(); ++i)
        if (f.Leaf[i])
            indexes[i] = uint8_t(1 + NearestEntry(entries, PackRgb(f.Colour[i])));
}

// Nearest standard colour for every drawn pixel (no dithering); transparent pixels are black.
void PaletteStandard16(const TFramePixels& f, std::vector<uint8_t>& indexes, std::vector<uint32_t>& palette)
{
    palette = StandardPalette16;
    std::vector<uint32_t> rgb;
    for (uint32_t c : palette)
        rgb.push_back(RgbToColorRef(c)); // the swap is its own inverse
    indexes.assign(f.Leaf.size(), 0);
    for (size_t i = 0; i < f.Leaf.size(); ++i)
        if (f.Leaf[i]) {
            // Matched with stronger colour, so autumn tones land on yellow, olive, red and maroon
            // rather than on the greys.
            TRgb c = f.Colour[i];
            double grey = 0.3 * c.R + 0.59 * c.G + 0.11 * c.B;
            TRgb vivid { grey + (c.R - grey) * 1.8, grey + (c.G - grey) * 1.8, grey + (c.B - grey) * 1.8 };
            vivid = vivid * 1.15;
            indexes[i] = uint8_t(NearestEntry(rgb, PackRgb(vivid)));
        }
}

} // namespace

std::vector<TLeafIconArt> DrawLeafIcons()
{
    std::vector<TLeafIconArt> icons;
    for (int g = 1; g <= LeafGroupCount; ++g) {
        const TLeafGroupArt& art = LeafGroupArt(g);
        TLeafShape shape = MakeLeafShape(art.Kind, art.Seed);
        TPose pose = LeafStepPose(g, 0);
        pose.Rest += IconTiltDeg[g - 1] * 3.14159265358979 / 180;
        TLeafTexture coarse = PaintLeafTexture(shape, 60, 60);
        TBounds b = MeasureView(coarse, art.Curl, pose);
        double scale = (IconSize - 2.0) / std::max(b.Width(), b.Height());
        TLeafTexture tex = PaintLeafTexture(shape, 4 * scale, scale, 1.4);
        b = MeasureView(tex, art.Curl, pose);
        scale = (IconSize - 2.0) / std::max(b.Width(), b.Height());
        TCoverage cov = RenderView(tex, art.Curl, pose, b, scale, IconSize, IconSize,
            (IconSize - b.Width() * scale) / 2, (IconSize - b.Height() * scale) / 2);
        TFramePixels f = HardenEdges(cov);

        TLeafIconArt icon;
        icon.Name = LeafFrameName(g, 0);
        icon.Width = icon.Height = IconSize;
        icon.Rgba.assign(size_t(IconSize) * IconSize, 0);
        icon.AndMask.assign(size_t(IconSize) * IconSize, 1);
        for (size_t i = 0; i < f.Leaf.size(); ++i)
            if (f.Leaf[i]) {
                icon.Rgba[i] = 0xFF000000U | RgbToColorRef(PackRgb(f.Colour[i]));
                icon.AndMask[i] = 0;
            }
        PaletteStandard16(f, icon.Indexes16, icon.Palette16);
        Palettise(f, 256, icon.Indexes256, icon.Palette256);
        icons.push_back(std::move(icon));
    }
    return icons;
}
