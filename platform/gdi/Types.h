// Colours, points and rectangles shared by all drawing code.
// Colours are 0x00BBGGRR (red in the low byte) everywhere in the interface; 0 is black.
#pragma once

#include <algorithm>
#include <cstdint>

using COLORREF = uint32_t;
using TColor = COLORREF;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c)
{
    return uint8_t(c);
}
constexpr uint8_t GetGValue(COLORREF c)
{
    return uint8_t(c >> 8);
}
constexpr uint8_t GetBValue(COLORREF c)
{
    return uint8_t(c >> 16);
}

constexpr COLORREF clBlack = 0x000000;
constexpr COLORREF clMaroon = 0x000080;
constexpr COLORREF clGreen = 0x008000;
constexpr COLORREF clOlive = 0x008080;
constexpr COLORREF clNavy = 0x800000;
constexpr COLORREF clPurple = 0x800080;
constexpr COLORREF clTeal = 0x808000;
constexpr COLORREF clGray = 0x808080;
constexpr COLORREF clSilver = 0xC0C0C0;
constexpr COLORREF clRed = 0x0000FF;
constexpr COLORREF clLime = 0x00FF00;
constexpr COLORREF clYellow = 0x00FFFF;
constexpr COLORREF clBlue = 0xFF0000;
constexpr COLORREF clFuchsia = 0xFF00FF;
constexpr COLORREF clAqua = 0xFFFF00;
constexpr COLORREF clWhite = 0xFFFFFF;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    TRect Offset(int dx, int dy) const { return { Left + dx, Top + dy, Right + dx, Bottom + dy }; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom)
{
    return { left, top, right, bottom };
}
inline TRect Bounds(int left, int top, int width, int height)
{
    return { left, top, left + width, top + height };
}

// The overlap of two rectangles; empty (all zero) when they do not meet.
inline TRect IntersectRect(const TRect& a, const TRect& b)
{
    TRect r { std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
        std::min(a.Bottom, b.Bottom) };
    return r.IsEmpty() ? TRect {} : r;
}

// The smallest rectangle holding both; an empty rectangle does not count.
inline TRect UnionRect(const TRect& a, const TRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return { std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
        std::max(a.Bottom, b.Bottom) };
}
