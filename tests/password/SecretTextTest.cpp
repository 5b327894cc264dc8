#include "provider/pam/SecretText.h"

#include <gtest/gtest.h>

#include <string>

TEST(SecretText, ClearWipesEveryByteOfTheText)
{
    TSecretText secret;
    secret.Assign("hunter22");
    const char* data = secret.Data();
    secret.Clear();
    EXPECT_EQ(secret.Size(), 0u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(data[i], '\0') << "byte " << i;
}

TEST(SecretText, AssignCutsAtCapacityAndSaysSo)
{
    TSecretText secret;
    EXPECT_TRUE(secret.Assign(std::string(TSecretText::Capacity, 'a')));
    EXPECT_EQ(secret.Size(), TSecretText::Capacity);
    EXPECT_FALSE(secret.Append('b'));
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
    b.RemoveLast();
    EXPECT_TRUE(b.Empty());
    EXPECT_STREQ(b.Data(), "");
}
