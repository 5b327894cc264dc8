// Small maths for the leaf generator: 2-D points, colours as floating RGB, a seeded hash and
// value noise. Everything is deterministic: the same seed gives the same numbers on every run.
#pragma once

#include <cmath>
#include <cstdint>

namespace LeafArt {

struct TVec2 {
    double X = 0, Y = 0;
};

inline TVec2 operator+(TVec2 a, TVec2 b)
{
    return { a.X + b.X, a.Y + b.Y };
}
inline TVec2 operator-(TVec2 a, TVec2 b)
{
    return { a.X - b.X, a.Y - b.Y };
}
inline TVec2 operator*(TVec2 a, double s)
{
    return { a.X * s, a.Y * s };
}
inline double Length(TVec2 a)
{
    return std::sqrt(a.X * a.X + a.Y * a.Y);
}
inline TVec2 Rotate(TVec2 a, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    return { a.X * c - a.Y * s, a.X * s + a.Y * c };
}

struct TRgb {
    double R = 0, G = 0, B = 0;
};

inline TRgb operator+(TRgb a, TRgb b)
{
    return { a.R + b.R, a.G + b.G, a.B + b.B };
}
inline TRgb operator*(TRgb a, double s)
{
    return { a.R * s, a.G * s, a.B * s };
}
inline TRgb Mix(TRgb a, TRgb b, double t)
{
    return { a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t };
}
// 0xRRGGBB as written in colour tables of art notes.
inline TRgb Hex(uint32_t rgb)
{
    return { ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0 };
}

inline double Clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline double SmoothStep(double e0, double e1, double x)
{
    double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

inline uint32_t HashU32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A uniform number in [0, 1) from integer lattice coordinates and a seed.
inline double Hash01(int32_t ix, int32_t iy, uint32_t seed)
{
    uint32_t h
        = HashU32(static_cast<uint32_t>(ix) * 0x9E3779B1U ^ HashU32(static_cast<uint32_t>(iy) + seed * 0x85EBCA77U));
    return (h >> 8) * (1.0 / 16777216.0);
}

// Smooth value noise in [0, 1].
inline double ValueNoise(double x, double y, uint32_t seed)
{
    double fx = std::floor(x), fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    double a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    double c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum of value noise, centred on 0 (roughly -0.5 .. 0.5).
inline double Fbm(double x, double y, int octaves, uint32_t seed)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise(x, y, seed + 101 * i);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm - 0.5;
}

// A small deterministic generator for shape jitter.
class TRandom {
public:
    explicit TRandom(uint32_t seed)
        : FState(seed * 2654435761U + 12345U)
    {
    }
    double Next()
    {
        FState = HashU32(FState + 0x6D2B79F5U);
        return (FState >> 8) * (1.0 / 16777216.0);
    }
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t FState;
};

} // namespace LeafArt
