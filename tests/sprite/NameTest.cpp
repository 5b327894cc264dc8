/*
 * Checks TName, a fixed buffer with the length in byte 0 and the characters behind it. Setting,
 * reading and comparing all stop at 80 characters, and bytes past the current length are kept but
 * do not count in comparisons.
 */
#include "sprite/Name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Name, SettingKeepsTheBytesBehindTheName)
{
    TName name("New Sequence");
    name.Set("WAAI4");
    EXPECT_EQ(name.Text(), "WAAI4");
    const auto& bytes = name.Bytes();
    EXPECT_EQ(bytes[0], 5);
    // The old name filled bytes 1 to 12. Five new characters cover bytes 1 to 5, so 6 to 12 still
    // hold its tail, and byte 13 was never written.
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 13), "equence");
    EXPECT_EQ(bytes[13], 0);
}

TEST(Name, LongNamesAreCutTo80)
{
    const std::string hundred(100, 'x');
    TName name(hundred);
    EXPECT_EQ(name.Bytes()[0], 80);
    EXPECT_EQ(name.Text(), hundred.substr(0, 80));
    EXPECT_TRUE(name.SameAs(hundred)); // the key is cut the same way
}

TEST(Name, StoredLengthAbove80ReadsAs80Characters)
{
    TName name;
    // Reading must limit the stored length itself, since 200 would run past the buffer.
    name.Bytes()[0] = 200;
    for (size_t i = 1; i < TName::Size; ++i)
        name.Bytes()[i] = 'a';
    EXPECT_EQ(name.Text(), std::string(80, 'a'));
}

TEST(Name, ComparisonsLookAtLengthAndCharactersOnly)
{
    TName name("ster");
    name.Bytes()[10] = 'z'; // a leftover byte
    EXPECT_TRUE(name.SameAs("ster"));
    EXPECT_FALSE(name.SameAs("Ster"));
    EXPECT_FALSE(name.SameAs("ster "));
    EXPECT_FALSE(name.SameAs("ste"));

    TName sequence("WAAI1");
    EXPECT_TRUE(sequence.SameAsIgnoringCase("waai1"));
    EXPECT_TRUE(sequence.SameAsIgnoringCase("wAaI1"));
    EXPECT_FALSE(sequence.SameAsIgnoringCase("WAAI1 "));
    // Only a to z change case: an accented letter stays as it is.
    TName accented("\xE9t\xE9");
    EXPECT_FALSE(accented.SameAsIgnoringCase("\xC9T\xC9"));
    EXPECT_TRUE(accented.SameAsIgnoringCase("\xE9T\xE9"));
}

} // namespace
