// TReal48: the 6-byte real of the sprite streams (step times, drawing scales).
//
// Byte 0 is the exponent biased by 129 (0 means the value 0); bytes 1 to 5 hold 39 fraction
// bits, least significant byte first, with the sign in the top bit of byte 5:
//   value = ±(1 + fraction / 2^39) · 2^(exponent − 129).
// Conversion to long double is exact. Conversion from long double rounds to the nearest
// 40-bit mantissa, halves to even; values too small for the format become 0, values too large
// (and infinities, NaN) raise EOverflow. The bytes are kept as read, so a value that is never
// converted travels unchanged.
#pragma once

#include "platform/core/Exceptions.h"

#include <array>
#include <cstdint>

// "Floating point overflow".
class EOverflow : public Exception {
public:
    EOverflow()
        : Exception("Floating point overflow")
    {
    }
};

class TReal48 {
public:
    static constexpr size_t Size = 6;

    TReal48() = default;
    explicit TReal48(long double value) { *this = FromLongDouble(value); }

    static TReal48 FromBytes(const uint8_t* bytes);
    static TReal48 FromLongDouble(long double value);

    long double ToLongDouble() const;
    const std::array<uint8_t, Size>& Bytes() const { return FBytes; }
    bool IsZero() const { return FBytes[0] == 0; }

    friend bool operator==(const TReal48&, const TReal48&) = default;

private:
    std::array<uint8_t, Size> FBytes {};
};

// Round to the nearest integer, halves to even, as the system's Round does. A value outside the
// 32-bit signed range raises EOverflow.
int32_t RoundHalfEven(long double value);
