// Plain pixel buffers used while drawing the pictures, before they become bitmaps or files.
// TRgbImage holds 0xAARRGGBB pixels (alpha 255 = opaque), rows top-down, no padding.
// TIndexedImage holds one palette index per pixel and a palette of 0x00BBGGRR colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;

    TRgbImage() = default;
    TRgbImage(int width, int height, uint32_t fill = 0)
        : Width(width)
        , Height(height)
        , Pixels(static_cast<size_t>(width) * height, fill)
    {
    }
    uint32_t& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
    uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

struct TIndexedImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Indexes;
    std::vector<uint32_t> Palette; // 0x00BBGGRR

    TIndexedImage() = default;
    TIndexedImage(int width, int height, uint8_t fill = 0)
        : Width(width)
        , Height(height)
        , Indexes(static_cast<size_t>(width) * height, fill)
    {
    }
    uint8_t& At(int x, int y) { return Indexes[static_cast<size_t>(y) * Width + x]; }
    uint8_t At(int x, int y) const { return Indexes[static_cast<size_t>(y) * Width + x]; }
    // The colour of one pixel as 0x00BBGGRR.
    uint32_t ColorAt(int x, int y) const { return Palette[At(x, y)]; }
};

// 0xAARRGGBB <-> 0x00BBGGRR.
constexpr uint32_t ArgbToColor(uint32_t argb)
{
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}
constexpr uint32_t ColorToArgb(uint32_t color)
{
    return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
