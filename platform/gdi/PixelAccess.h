// Raw pixel access shared by the raster code: the value a pixel holds in its bitmap's own
// format (a 0x00RRGGBB pixel, a palette index or a bit), and the colour <-> raw conversions
// that every operation uses the same way.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Palette.h"

#include <cstdint>

inline uint32_t ReadBit(const uint8_t* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
}

inline void WriteBit(uint8_t* row, int x, uint32_t bit)
{
    const int shift = 7 - (x & 7);
    row[x >> 3] = uint8_t((row[x >> 3] & ~(1u << shift)) | ((bit & 1u) << shift));
}

// The raw value at (x, y), which must lie inside the bitmap.
inline uint32_t ReadRaw(const TBitmap& bitmap, int x, int y)
{
    const uint8_t* row = bitmap.ScanLine(y);
    switch (bitmap.PixelFormat()) {
    case TPixelFormat::pf1bit:
        return ReadBit(row, x);
    case TPixelFormat::pf8bit:
        return row[x];
    case TPixelFormat::pf32bit:
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
    return 0;
}

inline void WriteRaw(TBitmap& bitmap, int x, int y, uint32_t value)
{
    uint8_t* row = bitmap.ScanLine(y);
    switch (bitmap.PixelFormat()) {
    case TPixelFormat::pf1bit:
        WriteBit(row, x, value);
        break;
    case TPixelFormat::pf8bit:
        row[x] = uint8_t(value);
        break;
    case TPixelFormat::pf32bit:
        reinterpret_cast<uint32_t*>(row)[x] = value;
        break;
    }
}

// The colour a raw value stands for in the bitmap (palette indexes past the palette are black).
inline COLORREF RawToColor(const TBitmap& bitmap, uint32_t raw)
{
    if (bitmap.PixelFormat() == TPixelFormat::pf32bit)
        return PixelToColor(raw & 0x00FFFFFF);
    const auto& palette = bitmap.Palette();
    return raw < palette.size() ? palette[raw] & 0x00FFFFFF : clBlack;
}

// The raw value that shows color best: the pixel itself, or the nearest palette entry.
inline uint32_t ColorToRaw(const TBitmap& bitmap, COLORREF color)
{
    color &= 0x00FFFFFF;
    if (bitmap.PixelFormat() == TPixelFormat::pf32bit)
        return ColorToPixel(color);
    return NearestPaletteIndex(bitmap.Palette(), color);
}
