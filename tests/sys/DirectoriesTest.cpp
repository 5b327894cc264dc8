// Where the windows and system directories are, from the environment or the program's place.
#include "tests/sys/TempDirectory.h"

#include "platform/sys/SystemDirectories.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Sets environment variables through TScopedEnv and compares the directories computed from them
// with the expected paths. The string forms are tested first, then the forms that fill a caller's
// buffer and return a length. Each override has to stay in scope until the call that depends on it
// has been made.
struct TWindowsCase {
    const char* WinDir;
    const char* ConfigHome;
    const char* Home;
    const char* Expected;
};

TEST(Directories, WindowsDirectoryFromTheEnvironment)
{
    // The rows show the order of precedence: LEAFSAVER_WINDIR as it stands, then XDG_CONFIG_HOME
    // plus "/leafsaver", then HOME plus "/.config/leafsaver". An empty value counts as none, and a
    // relative XDG_CONFIG_HOME is passed over. Trailing slashes are dropped, except where the path
    // is the root itself.
    const TWindowsCase cases[] = {
        { "/srv/win", "/cfg", "/home/u", "/srv/win" },
        { "/srv/win//", "/cfg", "/home/u", "/srv/win" },
        { nullptr, "/cfg", "/home/u", "/cfg/leafsaver" },
        { "", "/cfg/", "/home/u", "/cfg/leafsaver" },
        { nullptr, nullptr, "/home/u", "/home/u/.config/leafsaver" },
        { nullptr, "relative/cfg", "/home/u", "/home/u/.config/leafsaver" },
        { "/", nullptr, "/home/u", "/" },
    };
    for (const auto& c : cases) {
        TScopedEnv windir("LEAFSAVER_WINDIR", c.WinDir);
        TScopedEnv config("XDG_CONFIG_HOME", c.ConfigHome);
        TScopedEnv home("HOME", c.Home);
        EXPECT_EQ(WindowsDirectory(), c.Expected)
            << (c.WinDir ? c.WinDir : "-") << " " << (c.ConfigHome ? c.ConfigHome : "-");
    }
}

TEST(Directories, SystemDirectoryFromTheEnvironmentOrBesideTheProgram)
{
    {
        TScopedEnv sysdir("LEAFSAVER_SYSDIR", "/opt/leafsaver/lib/");
        EXPECT_EQ(SystemDirectoryPath(), "/opt/leafsaver/lib");
    }
    TScopedEnv sysdir("LEAFSAVER_SYSDIR", nullptr);
    // Two parent steps drop the file name and its folder, so a program at /x/bin/tests gives
    // /x/lib/leafsaver.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(SystemDirectoryPath(), (program.parent_path().parent_path() / "lib" / "leafsaver").string());
}

TEST(Directories, BufferFormsReportTheSizeNeeded)
{
    TScopedEnv sysdir("LEAFSAVER_SYSDIR", "/opt/leafsaver/lib");
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(GetSystemDirectory(small, sizeof small), 19u); // 18 characters and the zero
    EXPECT_EQ(small[0], 'x') << "nothing is copied into a buffer that is too small";
    EXPECT_EQ(GetSystemDirectory(nullptr, 0), 19u);
    // Exactly enough room is the boundary case: on success the result leaves out the closing zero,
    // so 18 comes back, not 19.
    char exact[19];
    EXPECT_EQ(GetSystemDirectory(exact, sizeof exact), 18u);
    EXPECT_STREQ(exact, "/opt/leafsaver/lib");
    TScopedEnv windir("LEAFSAVER_WINDIR", "/w");
    char buffer[260];
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "/w");
}

} // namespace
