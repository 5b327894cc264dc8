/*
 * Checks the fixed-capacity secret buffer through its public calls: wiping, cutting at capacity,
 * comparing, and editing by byte or by whole UTF-8 character. Sizes and limits count bytes, not
 * characters. Each test builds its own secrets, so the order of tests does not matter.
 */
#include "provider/pam/SecretText.h"

#include <gtest/gtest.h>

#include <string>

TEST(SecretText, ClearWipesEveryByteOfTheText)
{
    TSecretText secret;
    secret.Assign("hunter22");
    // Taken before Clear, so the loop below reads the storage that held the text.
    const char* data = secret.Data();
    secret.Clear();
    EXPECT_EQ(secret.Size(), 0u);
    // Eight characters of "hunter22" plus the terminator.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(data[i], '\0') << "byte " << i;
}

TEST(SecretText, AssignCutsAtCapacityAndSaysSo)
{
    TSecretText secret;
    EXPECT_TRUE(secret.Assign(std::string(TSecretText::Capacity, 'a')));
    EXPECT_EQ(secret.Size(), TSecretText::Capacity);
    EXPECT_FALSE(secret.Append('b'));
    // One byte too many returns false, yet the first Capacity bytes are kept.
    EXPECT_FALSE(secret.Assign(std::string(TSecretText::Capacity + 1, 'c')));
    EXPECT_EQ(secret.Size(), TSecretText::Capacity);
    EXPECT_EQ(secret.Data()[TSecretText::Capacity], '\0');
}

TEST(SecretText, EditingAndComparing)
{
    TSecretText a;
    TSecretText b;
    a.Assign("leaf");
    b.Assign("lea");
    EXPECT_FALSE(a.Equals(b));
    b.Append('f');
    EXPECT_TRUE(a.Equals(b));
    b.RemoveLast();
    b.Append('F');
    EXPECT_FALSE(a.Equals(b));
    b.Clear();
    // Removing from an empty secret must change nothing.
    b.RemoveLast();
    EXPECT_TRUE(b.Empty());
    EXPECT_STREQ(b.Data(), "");
}

TEST(SecretText, CharactersAreStoredAsUtf8AndRemovedWhole)
{
    TSecretText secret;
    EXPECT_TRUE(secret.AppendCharacter('a'));
    EXPECT_TRUE(secret.AppendCharacter(0xE9)); // é
    EXPECT_TRUE(secret.AppendCharacter(0x20AC)); // €
    EXPECT_TRUE(secret.AppendCharacter(0x1F341)); // maple leaf
    EXPECT_EQ(std::string(secret.Data(), secret.Size()), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\x81");
    // A surrogate, then the first value past U+10FFFF: neither is a character.
    EXPECT_FALSE(secret.AppendCharacter(0xD800));
    EXPECT_FALSE(secret.AppendCharacter(0x110000));
    secret.RemoveLastCharacter();
    EXPECT_EQ(std::string(secret.Data(), secret.Size()), "a\xC3\xA9\xE2\x82\xAC");
    secret.RemoveLastCharacter();
    secret.RemoveLastCharacter();
    EXPECT_EQ(std::string(secret.Data(), secret.Size()), "a");
}

TEST(SecretText, CharacterThatDoesNotFitWholeIsNotStoredInPart)
{
    TSecretText secret;
    secret.Assign(std::string(TSecretText::Capacity - 1, 'x'));
    // Three bytes where one is left; the single-byte 'y' still fits afterwards.
    EXPECT_FALSE(secret.AppendCharacter(0x20AC));
    EXPECT_EQ(secret.Size(), TSecretText::Capacity - 1);
    EXPECT_TRUE(secret.AppendCharacter('y'));
}
