/*
 * Checks the six-byte real TReal48 in both directions, its rounding and its limits, and
 * RoundHalfEven, which turns a long double into a 32-bit integer. The first byte is the exponent
 * plus 129, with 0 meaning zero; the other five hold the fraction, lowest byte first, with the
 * sign in the top bit of the last. The leading 1 of the mantissa is implied.
 */
#include "sprite/Real48.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Bytes = std::array<uint8_t, 6>;

// The comparison is exact in both directions, so Value must be one the format can hold without
// rounding.
struct RealCase {
    long double Value;
    Bytes Stored;
};

class Real48Conversion : public testing::TestWithParam<RealCase> { };

TEST_P(Real48Conversion, ConvertsBothWays)
{
    const RealCase& c = GetParam();
    EXPECT_EQ(TReal48::FromLongDouble(c.Value).Bytes(), c.Stored);
    EXPECT_EQ(TReal48::FromBytes(c.Stored.data()).ToLongDouble(), c.Value);
}

// 100 is 1.5625 · 2^6: the exponent byte is 129 + 6 = 0x87, and the fraction 0.5625 is 0x48 / 0x80
// in the last byte.
INSTANTIATE_TEST_SUITE_P(Values, Real48Conversion,
    testing::Values(RealCase { 0.0L, { 0, 0, 0, 0, 0, 0 } }, RealCase { 1.0L, { 0x81, 0, 0, 0, 0, 0 } },
        RealCase { -1.0L, { 0x81, 0, 0, 0, 0, 0x80 } }, RealCase { 0.5L, { 0x80, 0, 0, 0, 0, 0 } },
        RealCase { 2.0L, { 0x82, 0, 0, 0, 0, 0 } }, RealCase { 100.0L, { 0x87, 0, 0, 0, 0, 0x48 } },
        RealCase { -0.75L, { 0x80, 0, 0, 0, 0, 0xC0 } },
        // The largest and the smallest magnitude of the format.
        RealCase { std::ldexp(0xFFFFFFFFFFull * 1.0L, 126 - 39), { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F } },
        RealCase { std::ldexp(1.0L, -128), { 0x01, 0, 0, 0, 0, 0 } }));

TEST(Real48, TenthIsStoredRoundedToNearest)
{
    const Bytes tenth { 0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C };
    EXPECT_EQ(TReal48::FromLongDouble(0.1L).Bytes(), tenth);
    EXPECT_EQ(TReal48(0.1).Bytes(), tenth); // the double nearest 0.1 rounds the same way
    // Exactly 0xCCCCCCCCCD · 2^-43, slightly above one tenth.
    EXPECT_EQ(TReal48::FromBytes(tenth.data()).ToLongDouble(), std::ldexp(0xCCCCCCCCCDull * 1.0L, -43));
    EXPECT_GT(TReal48::FromBytes(tenth.data()).ToLongDouble(), 0.1L);
}

TEST(Real48, HalfwayValuesRoundToEvenMantissa)
{
    // 1 + 2^-40 lies halfway between 1 and 1 + 2^-39: the even one is 1.
    EXPECT_EQ(TReal48::FromLongDouble(1.0L + std::ldexp(1.0L, -40)).Bytes(), (Bytes { 0x81, 0, 0, 0, 0, 0 }));
    // 1 + 3·2^-40 lies halfway between 1 + 2^-39 (odd) and 1 + 2^-38 (even).
    EXPECT_EQ(TReal48::FromLongDouble(1.0L + 3 * std::ldexp(1.0L, -40)).Bytes(), (Bytes { 0x81, 2, 0, 0, 0, 0 }));
    // Just below 2, rounding carries into the exponent.
    EXPECT_EQ(TReal48::FromLongDouble(2.0L - std::ldexp(1.0L, -41)).Bytes(), (Bytes { 0x82, 0, 0, 0, 0, 0 }));
}

TEST(Real48, OutOfRangeValues)
{
    EXPECT_THROW(TReal48::FromLongDouble(std::ldexp(1.0L, 127)), EOverflow);
    // Lies below 2^127 but above the largest storable value. Rounding carries it up to 2^127, so
    // the range has to be checked after rounding.
    EXPECT_THROW(TReal48::FromLongDouble(std::ldexp(2.0L - std::ldexp(1.0L, -45), 126)), EOverflow);
    EXPECT_THROW(TReal48::FromLongDouble(INFINITY), EOverflow);
    EXPECT_THROW(TReal48::FromLongDouble(NAN), EOverflow);
    // Below the smallest normal value: zero.
    EXPECT_TRUE(TReal48::FromLongDouble(std::ldexp(1.0L, -129)).IsZero());
    EXPECT_TRUE(TReal48::FromLongDouble(-std::ldexp(1.0L, -140)).IsZero());
}

TEST(Real48, ExponentZeroIsZeroWhateverTheOtherBytes)
{
    const Bytes junk { 0, 0x12, 0x34, 0x56, 0x78, 0x9A };
    EXPECT_EQ(TReal48::FromBytes(junk.data()).ToLongDouble(), 0.0L);
    // The bytes are not normalised on reading, so a value that is read and written back stays
    // identical.
    EXPECT_EQ(TReal48::FromBytes(junk.data()).Bytes(), junk); // kept as read
}

TEST(Real48, RoundHalfEven)
{
    const struct {
        // Ties go to the even neighbour on both sides of zero, and 0.49 and 2.51 show that other
        // values go to the nearest. The range is uneven: -2147483648 fits, but +2147483648 throws.
        long double In;
        int32_t Out;
    } cases[] = { { 2.5L, 2 }, { 3.5L, 4 }, { -2.5L, -2 }, { -3.5L, -4 }, { 0.5L, 0 }, { 0.49L, 0 }, { 2.51L, 3 },
        { 2147483647.0L, 2147483647 }, { -2147483648.0L, INT32_MIN } };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.In), c.Out) << static_cast<double>(c.In);
    EXPECT_THROW(RoundHalfEven(2147483648.0L), EOverflow);
    EXPECT_THROW(RoundHalfEven(NAN), EOverflow);
}

} // namespace
