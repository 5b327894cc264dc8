/*
 * Drives VerifyUserPassword and ChangeUserPassword with scripted prompts in place of dialogs,
 * while PAM checks the fixture's password file. The prompts play out their Answers in order and
 * record the note of each round, and a fake Sleep records delays without waiting, so a test reads
 * the course of a flow from these lists. The last tests cover the delay that
 * DefaultProviderSettings takes from the environment.
 */
#include "provider/PasswordFlows.h"
#include "tests/password/PamFixture.h"
#include "tests/password/ScriptedPrompts.h"

#include <cstdlib>

namespace {

class PasswordFlowsTest : public PamFixture {
protected:
    std::vector<unsigned> Delays;
    TProviderSettings Settings;

    void SetUp() override
    {
        PamFixture::SetUp();
        Settings.FailureDelayMs = 1200;
        Settings.Sleep = [this](unsigned ms) { Delays.push_back(ms); };
    }
};

TEST_F(PasswordFlowsTest, RightPasswordAtOnceIsAcceptedWithoutDelay)
{
    TScriptedPasswordPrompt prompt;
    prompt.Answers = { "autumn-1" };
    EXPECT_TRUE(VerifyUserPassword(prompt, Settings));
    EXPECT_EQ(prompt.Notes, (std::vector<std::string> { "" }));
    EXPECT_EQ(prompt.Users, (std::vector<std::string> { User }));
    EXPECT_TRUE(Delays.empty());
}

// The note of a round tells how the round before it ended, so the first is empty and Notes[1]
// reports the wrong "autumn-2".
TEST_F(PasswordFlowsTest, WrongPasswordCostsTheDelayAndIsNamedOnTheNextTry)
{
    TScriptedPasswordPrompt prompt;
    prompt.Answers = { "autumn-2", "autumn-1" };
    EXPECT_TRUE(VerifyUserPassword(prompt, Settings));
    ASSERT_EQ(prompt.Notes.size(), 2u);
    EXPECT_EQ(prompt.Notes[1], WrongPasswordNote);
    EXPECT_EQ(Delays, (std::vector<unsigned> { 1200 }));
    EXPECT_FALSE(prompt.LeftUnwiped);
}

// The fourth answer would be right, but with MaxTries at 3 it is never asked for. The last failure
// costs a delay too, hence three delays.
TEST_F(PasswordFlowsTest, WrongPasswordsUntilTheTriesRunOutAnswerNo)
{
    TScriptedPasswordPrompt prompt;
    prompt.Answers = { "a", "b", "c", "autumn-1" };
    Settings.MaxTries = 3;
    EXPECT_FALSE(VerifyUserPassword(prompt, Settings));
    EXPECT_EQ(prompt.Notes.size(), 3u);
    EXPECT_EQ(Delays.size(), 3u);
    EXPECT_FALSE(prompt.LeftUnwiped);
}

TEST_F(PasswordFlowsTest, CancelAnswersNoAndCostsNothing)
{
    TScriptedPasswordPrompt prompt;
    prompt.Answers = { std::nullopt };
    EXPECT_FALSE(VerifyUserPassword(prompt, Settings));
    EXPECT_TRUE(Delays.empty());
}

TEST_F(PasswordFlowsTest, BrokenPamAnswersNoAndStillCostsTheDelay)
{
    // Without the file even the right password fails, so the second answer has to cancel to end
    // the flow.
    std::filesystem::remove(PassDb);
    TScriptedPasswordPrompt prompt;
    prompt.Answers = { "autumn-1", std::nullopt };
    EXPECT_FALSE(VerifyUserPassword(prompt, Settings));
    ASSERT_EQ(prompt.Notes.size(), 2u);
    EXPECT_FALSE(prompt.Notes[1].empty());
    EXPECT_EQ(Delays.size(), 1u);
}

TEST_F(PasswordFlowsTest, ChangeTakesEffectAndIsConfirmed)
{
    TScriptedChangePrompt prompt;
    prompt.Answers = { TChangeAnswer { "autumn-1", "winter-2", "winter-2" } };
    EXPECT_TRUE(ChangeUserPassword(prompt, Settings));
    EXPECT_EQ(StoredPassword(), "winter-2");
    EXPECT_EQ(prompt.Shown, (std::vector<std::string> { ChangedMessage }));
    EXPECT_TRUE(Delays.empty());
}

TEST_F(PasswordFlowsTest, ChangeRefusesMismatchAndEmptyBeforeAskingPam)
{
    TScriptedChangePrompt prompt;
    prompt.Answers = { TChangeAnswer { "autumn-1", "winter-2", "winter-3" }, TChangeAnswer { "autumn-1", "", "" },
        TChangeAnswer { "autumn-1", "winter-4", "winter-4" } };
    // Three tries must be enough for the mismatch, the empty password and then the good change,
    // which is the third answer.
    Settings.MaxTries = 3;
    EXPECT_TRUE(ChangeUserPassword(prompt, Settings));
    ASSERT_EQ(prompt.Notes.size(), 3u);
    EXPECT_EQ(prompt.Notes[1], MismatchNote);
    EXPECT_EQ(prompt.Notes[2], EmptyNewPasswordNote);
    EXPECT_EQ(StoredPassword(), "winter-4");
    EXPECT_FALSE(prompt.LeftUnwiped);
}

TEST_F(PasswordFlowsTest, ChangeWithWrongOldPasswordKeepsItAndCostsTheDelay)
{
    TScriptedChangePrompt prompt;
    // The new passwords agree, so it is the old one, "wrong", that makes the change fail.
    prompt.Answers = { TChangeAnswer { "wrong", "winter-2", "winter-2" }, std::nullopt };
    EXPECT_FALSE(ChangeUserPassword(prompt, Settings));
    EXPECT_EQ(StoredPassword(), "autumn-1");
    ASSERT_EQ(prompt.Notes.size(), 2u);
    EXPECT_FALSE(prompt.Notes[1].empty());
    EXPECT_EQ(Delays, (std::vector<unsigned> { 1200 }));
    EXPECT_TRUE(prompt.Shown.empty());
}

// A null Text means the variable is unset, and an Expected of ~0u stands for the built-in default,
// whatever its value.
struct DelayCase {
    const char* Text;
    unsigned Expected;
};

class DelayFromEnvironment : public ::testing::TestWithParam<DelayCase> { };

TEST_P(DelayFromEnvironment, OnlySaneNumbersReplaceTheDefault)
{
    unsigned standard = TProviderSettings {}.FailureDelayMs;
    if (GetParam().Text)
        setenv("LEAFSAVER_PASSWORD_DELAY_MS", GetParam().Text, 1);
    else
        unsetenv("LEAFSAVER_PASSWORD_DELAY_MS");
    unsigned expected = GetParam().Expected == ~0u ? standard : GetParam().Expected;
    EXPECT_EQ(DefaultProviderSettings().FailureDelayMs, expected);
    unsetenv("LEAFSAVER_PASSWORD_DELAY_MS");
}

// Whole numbers from 0 to 10000 count, both ends included: "10000" is taken and "10001" falls back
// to the default, as do a negative number, trailing letters and an empty text.
INSTANTIATE_TEST_SUITE_P(Texts, DelayFromEnvironment,
    ::testing::Values(DelayCase { nullptr, ~0u }, DelayCase { "0", 0 }, DelayCase { "250", 250 },
        DelayCase { "10000", 10000 }, DelayCase { "10001", ~0u }, DelayCase { "-5", ~0u }, DelayCase { "12ms", ~0u },
        DelayCase { "", ~0u }));

} // namespace
