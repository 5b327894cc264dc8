// A fixture for tests that reach PAM through pam_wrapper: a password file of the test's own
// holding one entry for the user running the tests, for the service "leafsaver".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class PamFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rewrites the password file with the given password for the current user.
    void WritePassword(const std::string& password);
    // The current user's password as the file holds it now.
    std::string StoredPassword() const;

    std::string User;
    std::filesystem::path Directory;
    std::filesystem::path PassDb;
};
