// Our own autumn leaves for the leaf sprite and the preview icons, drawn with cairo and a small
// 3-D tumbler. Five leaves (oak, birch, chestnut, beech, maple: groups 1 to 5), each drawn as a
// resting view and fifteen tumbling views. The frames keep the stored names, list order and the
// sizes that are fixed; the other sizes come out so that the strip is 10085 x 217.
// Everything is seeded: drawing again gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Palette entries are 0x00BBGGRR (red in the low byte).
constexpr int LeafKeyIndex = 252;
constexpr uint32_t LeafKeyColour = 0x00FF0000; // pure blue
constexpr int LeafWhiteIndex = 255;
constexpr uint32_t LeafWhiteColour = 0x00FFFFFF;
constexpr int LeafStripWidth = 10085;
constexpr int LeafStripHeight = 217;
constexpr int LeafGroups = 5;
constexpr int LeafStepsPerGroup = 16;

struct TLeafFrameRect {
    std::string Name;
    int Left = 0, Width = 0, Height = 0; // Top is always 0
};

struct TLeafStripArt {
    int Width = LeafStripWidth, Height = LeafStripHeight;
    std::vector<uint8_t> Indexes; // Width * Height palette indexes, rows top-down
    std::vector<uint32_t> Palette; // 256 entries
    std::vector<TLeafFrameRect> Frames; // the 80 frames in stored list order, left to right
};

struct TLeafIconArt {
    std::string Name;
    int Width = 32, Height = 32;
    std::vector<uint32_t> Rgba; // 0xAABBGGRR, alpha 0 or 255, rows top-down
    std::vector<uint8_t> AndMask; // one byte per pixel: 1 = transparent, 0 = drawn
    std::vector<uint8_t> Indexes16; // into Palette16, the 16 standard display colours; transparent
    std::vector<uint32_t> Palette16; // pixels use entry 0 (black)
    std::vector<uint8_t> Indexes256; // into Palette256; transparent pixels use entry 0 (black)
    std::vector<uint32_t> Palette256;
};

// The frame that step `step` (0..15) of leaf group `group` (1..5) shows, e.g. "blad1_" for
// step 0, "blad1_02" for step 1, "blad2_19" for step 9 of group 2.
std::string LeafFrameName(int group, int step);

// All 80 frame names in stored list order: per group the number 30, then the even numbers 02 to
// 28, then the resting frame without a number.
std::vector<std::string> LeafFrameNames();

// Width and height fixed for a frame, or {0, 0} when the size is ours to choose.
std::pair<int, int> LeafFixedSize(const std::string& name);

TLeafStripArt DrawLeafStrip();

// Icons for groups 1 to 5, one leaf each, 32 x 32.
std::vector<TLeafIconArt> DrawLeafIcons();
