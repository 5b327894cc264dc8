/*
 * Pins down what callers of the streams rely on: byte order, positions, the errors raised, growth
 * on writing, copying and files. Each test builds its own streams, so their order does not matter.
 */
#include "platform/core/Stream.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Stream, LittleEndianValuesRoundTrip)
{
    TMemoryStream s;
    s.WriteU8(0xAB);
    s.WriteI16(-2);
    s.WriteU32(0x01020304);
    s.WriteI32(-70000);
    // The low byte comes first: -2 is FE FF, and -70000 is FFFEEE90 in hexadecimal, stored as 90
    // EE FE FF.
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t> { 0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x90, 0xEE, 0xFE, 0xFF }));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadU8(), 0xAB);
    EXPECT_EQ(s.ReadI16(), -2);
    EXPECT_EQ(s.ReadU32(), 0x01020304u);
    EXPECT_EQ(s.ReadI32(), -70000);
    EXPECT_EQ(s.Remaining(), 0);
}

TEST(Stream, ShortReadsAndRefusedWritesRaiseTheirMessages)
{
    const uint8_t three[] = { 1, 2, 3 };
    TBytesStream bytes(three);
    // Two bytes remain from here, too few for the four that ReadU32 needs.
    bytes.SetPosition(1);
    try {
        bytes.ReadU32();
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    try {
        bytes.WriteU8(1);
        FAIL() << "no error";
    } catch (const EWriteError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    // Seeking past the end is allowed; reading there is not.
    EXPECT_EQ(bytes.Seek(10, TSeekOrigin::soBeginning), 10);
    EXPECT_THROW(bytes.ReadU8(), EReadError);
    // From 10 this would lead to -10; the position stops at 0 instead.
    EXPECT_EQ(bytes.Seek(-20, TSeekOrigin::soCurrent), 0);
    EXPECT_EQ(bytes.Seek(-1, TSeekOrigin::soEnd), 2);
    EXPECT_EQ(bytes.ReadU8(), 3);
}

TEST(Stream, WritingPastTheEndGrowsAMemoryStream)
{
    TMemoryStream s;
    // The gap before the first written byte is filled with zeros.
    s.SetPosition(3);
    s.WriteU8(9);
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t> { 0, 0, 0, 9 }));
    s.SetPosition(1);
    // Overwrites positions 1 and 2, so the size stays 4.
    s.WriteU16(0x0807);
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t> { 0, 7, 8, 9 }));
}

TEST(Stream, CopyFromTakesCountOrAllThatIsLeft)
{
    std::vector<uint8_t> big(200000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    TMemoryStream source(big);
    source.SetPosition(5);
    TMemoryStream dest;
    // A count of 0 means everything from the current position on, here 199995 bytes.
    EXPECT_EQ(dest.CopyFrom(source, 0), int64_t(big.size() - 5));
    EXPECT_TRUE(std::equal(dest.Bytes().begin(), dest.Bytes().end(), big.begin() + 5));
    // Three bytes are left and four are asked for: an explicit count must be met in full.
    source.SetPosition(big.size() - 3);
    EXPECT_THROW(dest.CopyFrom(source, 4), EReadError);
}

TEST(Stream, FilesRoundTripAndMissingFilesAreNamed)
{
    const auto path = std::filesystem::temp_directory_path() / "leaf_stream_test.bin";
    TMemoryStream s(std::vector<uint8_t> { 1, 2, 3 });
    s.SaveToFile(path.string());
    TMemoryStream loaded;
    loaded.LoadFromFile(path.string());
    EXPECT_EQ(loaded.Bytes(), s.Bytes());
    // Removing the file makes the same path serve as the missing one.
    std::filesystem::remove(path);
    try {
        ReadFileBytes(path.string());
        FAIL() << "no error";
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + path.string() + "\"");
    }
}
