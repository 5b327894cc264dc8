/*
 * Gives each test a temporary directory with a one-line password file and points PAM_MATRIX_PASSWD
 * at it. SetUp must come first, as it fills the User and PassDb that the other methods use.
 */
#include "tests/password/PamFixture.h"

#include "provider/pam/PamClient.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

void PamFixture::SetUp()
{
    const char* wrapped = std::getenv("PAM_WRAPPER");
    ASSERT_TRUE(wrapped != nullptr && std::string(wrapped) == "1")
        << "these tests must run under pam_wrapper (use ctest)";
    User = CurrentUserName();
    ASSERT_FALSE(User.empty());
    // mkdtemp overwrites the six X's in place, so this must be a writable array.
    char pattern[] = "/tmp/leafsaver-pam-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Directory = pattern;
    PassDb = Directory / "passdb";
    WritePassword("autumn-1");
    setenv("PAM_MATRIX_PASSWD", PassDb.c_str(), 1);
}

void PamFixture::TearDown()
{
    unsetenv("PAM_MATRIX_PASSWD");
    // GoogleTest calls TearDown even after a failed SetUp, when Directory may still be empty.
    if (!Directory.empty())
        std::filesystem::remove_all(Directory);
}

void PamFixture::WritePassword(const std::string& password)
{
    std::ofstream file(PassDb, std::ios::trunc);
    file << User << ':' << password << ":leafsaver\n";
}

std::string PamFixture::StoredPassword() const
{
    std::ifstream file(PassDb);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string user, password;
        std::getline(fields, user, ':');
        std::getline(fields, password, ':');
        if (user == User)
            return password;
    }
    return {};
}
