/*
 * Packs and unpacks a 6-byte real through a 40-bit integer: shifts join or split the sign and
 * fraction bits, and the mantissa's leading 1 is implied, not stored. Both directions share the
 * same bias and fraction width. Rounding relies on nearbyint running in the default half-to-even
 * mode.
 */
#include "sprite/Real48.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int Bias = 129;
constexpr int FractionBits = 39;

}

TReal48 TReal48::FromBytes(const uint8_t* bytes)
{
    TReal48 result;
    std::memcpy(result.FBytes.data(), bytes, Size);
    return result;
}

long double TReal48::ToLongDouble() const
{
    if (FBytes[0] == 0)
        return 0.0L;
    uint64_t fraction = 0;
    for (int i = 5; i >= 1; --i)
        fraction = (fraction << 8) | FBytes[i];
    // Bit 39 is the sign; once it is masked off, the same position takes the implied 1. Bytes 129,
    // 0, 0, 0, 0, 0 give 2^39 · 2^-39 = 1.
    const bool negative = (fraction >> FractionBits) & 1;
    fraction &= (uint64_t(1) << FractionBits) - 1;
    const uint64_t mantissa = (uint64_t(1) << FractionBits) | fraction;
    const long double magnitude = std::ldexp(static_cast<long double>(mantissa), FBytes[0] - Bias - FractionBits);
    return negative ? -magnitude : magnitude;
}

TReal48 TReal48::FromLongDouble(long double value)
{
    if (std::isnan(value) || std::isinf(value))
        throw EOverflow();
    TReal48 result;
    if (value == 0.0L)
        return result;
    const bool negative = value < 0;
    int exponent = 0;
    // value = m · 2^exponent with 0.5 <= |m| < 1, so |value| = (2|m|) · 2^(exponent − 1).
    const long double m = std::frexp(std::fabs(value), &exponent);
    // 40 significant bits; scaling by a power of two is exact, nearbyint rounds halves to even.
    long double scaled = std::nearbyint(std::ldexp(m, FractionBits + 1));
    int biased = exponent - 1 + Bias;
    // Rounding can carry to 2^40, one bit too many; halving it and raising the exponent keeps the
    // value. The range checks come afterwards because this can turn 255 into 256.
    if (scaled >= std::ldexp(1.0L, FractionBits + 1)) {
        scaled = std::ldexp(1.0L, FractionBits);
        ++biased;
    }
    if (biased > 255)
        throw EOverflow();
    if (biased < 1)
        return result; // below the smallest normal value of the format: 0
    uint64_t mantissa = static_cast<uint64_t>(scaled);
    uint64_t fraction = mantissa & ((uint64_t(1) << FractionBits) - 1);
    if (negative)
        fraction |= uint64_t(1) << FractionBits;
    result.FBytes[0] = static_cast<uint8_t>(biased);
    for (int i = 1; i <= 5; ++i) {
        result.FBytes[i] = static_cast<uint8_t>(fraction & 0xFF);
        fraction >>= 8;
    }
    return result;
}

int32_t RoundHalfEven(long double value)
{
    const long double rounded = std::nearbyint(value);
    // Negated so that NaN, which fails both comparisons, raises too.
    if (!(rounded >= -2147483648.0L && rounded <= 2147483647.0L))
        throw EOverflow();
    return static_cast<int32_t>(rounded);
}
