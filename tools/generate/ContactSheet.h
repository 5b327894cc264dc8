// One PNG that shows every picture the generator writes: the eighty leaf frames by group, the
// three logos, the three masks, the texture, the about picture and the icons in both depths.
#pragma once

#include "tools/pictures/Image.h"

#include <string>
#include <vector>

struct TSheetFrame {
    std::string Name;
    TRgbImage Image; // transparent pixels with alpha 0
};

struct TContactSheetInput {
    std::vector<TSheetFrame> LeafFrames; // in list order, 16 per group
    std::vector<TSheetFrame> Logos;
    std::vector<TSheetFrame> Masks;
    TSheetFrame Texture;
    TSheetFrame About;
    std::vector<TSheetFrame> Icons; // each icon: its 16-colour and 256-colour versions in turn
    std::vector<TIndexedImage> MaskImages; // the masks as drawn, for the simulated reveals
    TIndexedImage TextureImage;
};

// The scene at the end of a reveal on a 1024 × 768 screen: every grid position covered by a
// resting leaf, then the leaves whose centre lies inside the mask lifted and their patches
// repainted from texture, logo and the leaves that stay.
TRgbImage SimulateReveal(const TContactSheetInput& input, int logo);

void WriteContactSheet(const TContactSheetInput& input, const std::string& path);
