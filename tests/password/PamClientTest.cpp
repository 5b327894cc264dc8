/*
 * Runs TPamClient against the one-entry password file that PamFixture writes afresh for each test.
 * Check wraps the plain text in a TSecretText and authenticates the fixture's user, and the tests
 * vary the password, the file or the service name around it. Those that spoil the file or the
 * service ask only for an outcome other than Accepted, leaving open which failure is reported.
 */
#include "provider/pam/PamClient.h"
#include "tests/password/PamFixture.h"

#include <fstream>

namespace {

class PamClientTest : public PamFixture {
protected:
    TPamClient Pam { "leafsaver" };

    TPamResult Check(const char* password)
    {
        TSecretText secret;
        secret.Assign(password);
        return Pam.Authenticate(User, secret);
    }
};

struct AuthCase {
    const char* Password;
    TPamOutcome Expected;
};

class PamAuthenticateTable : public PamClientTest, public ::testing::WithParamInterface<AuthCase> { };

TEST_P(PamAuthenticateTable, Answers)
{
    TPamResult result = Check(GetParam().Password);
    EXPECT_EQ(result.Outcome, GetParam().Expected) << result.Message;
    // An accepted answer carries no message, and every other outcome must explain itself.
    if (result.Outcome == TPamOutcome::Accepted)
        EXPECT_TRUE(result.Message.empty());
    else
        EXPECT_FALSE(result.Message.empty());
}

// The wrong entries are near misses of "autumn-1": another last character, one character short,
// nothing at all, and another case.
INSTANTIATE_TEST_SUITE_P(Passwords, PamAuthenticateTable,
    ::testing::Values(AuthCase { "autumn-1", TPamOutcome::Accepted }, AuthCase { "autumn-2", TPamOutcome::Refused },
        AuthCase { "autumn-", TPamOutcome::Refused }, AuthCase { "", TPamOutcome::Refused },
        AuthCase { "AUTUMN-1", TPamOutcome::Refused }));

TEST_F(PamClientTest, AnotherUsersEntryDoesNotLetTheCurrentUserIn)
{
    // The stream is a temporary, so the file is written and closed before Check reads it.
    std::ofstream(PassDb, std::ios::trunc) << "someoneelse:autumn-1:leafsaver\n";
    EXPECT_NE(Check("autumn-1").Outcome, TPamOutcome::Accepted);
}

TEST_F(PamClientTest, AnEntryForAnotherServiceDoesNotCount)
{
    std::ofstream(PassDb, std::ios::trunc) << User << ":autumn-1:sshd\n";
    EXPECT_NE(Check("autumn-1").Outcome, TPamOutcome::Accepted);
}

TEST_F(PamClientTest, MissingPasswordDatabaseIsNotAcceptance)
{
    std::filesystem::remove(PassDb);
    EXPECT_NE(Check("autumn-1").Outcome, TPamOutcome::Accepted);
}

TEST_F(PamClientTest, ChangeWithTheRightOldPasswordRewritesIt)
{
    TSecretText oldPassword, newPassword;
    oldPassword.Assign("autumn-1");
    newPassword.Assign("winter-2");
    TPamResult result = Pam.ChangePassword(User, oldPassword, newPassword);
    ASSERT_EQ(result.Outcome, TPamOutcome::Accepted) << result.Message;
    EXPECT_EQ(StoredPassword(), "winter-2");
    EXPECT_EQ(Check("winter-2").Outcome, TPamOutcome::Accepted);
    // The old password must stop working, which shows that the entry was replaced and not added
    // to.
    EXPECT_EQ(Check("autumn-1").Outcome, TPamOutcome::Refused);
}

TEST_F(PamClientTest, ChangeWithAWrongOldPasswordChangesNothing)
{
    TSecretText oldPassword, newPassword;
    oldPassword.Assign("not-it");
    newPassword.Assign("winter-2");
    TPamResult result = Pam.ChangePassword(User, oldPassword, newPassword);
    EXPECT_NE(result.Outcome, TPamOutcome::Accepted);
    EXPECT_EQ(StoredPassword(), "autumn-1");
}

TEST_F(PamClientTest, ServiceWhoseModuleIsMissingIsNotAcceptance)
{
    // The file still holds the right password for "leafsaver", so only the service name can cause
    // the failure.
    TPamClient other("leafsaver-broken");
    TSecretText secret;
    secret.Assign("autumn-1");
    EXPECT_NE(other.Authenticate(User, secret).Outcome, TPamOutcome::Accepted);
}

} // namespace
