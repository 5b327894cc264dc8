// The running leafsaver with a password in force when what the check needs is spoiled: the
// registry file is a folder, a FIFO or a file of 100 MB, the flag stands behind a byte-order
// mark, the provider module is missing. Each time the scene stays up and
// holds the keyboard and pointer, a key brings up the password dialog above it, a wrong
// password changes nothing, keys never reach another window, and only the right password
// ends the program (exit code 0), its scene child with it.
#include "tests/password/LockScreenFixture.h"

#include "provider/dialogs/DialogPrompts.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

using namespace std::chrono_literals;

struct SpoilCase {
    const char* Name;
    void (*Spoil)(const std::filesystem::path& directory);
};

class LockFailsClosed : public LockScreenFixture, public ::testing::WithParamInterface<SpoilCase> { };

TEST_P(LockFailsClosed, OnlyTheRightPasswordEndsTheScene)
{
    GetParam().Spoil(Directory);
    ASSERT_TRUE(StartSaver()) << "no scene holding the keyboard and pointer";
    std::vector<pid_t> scenes;
    ASSERT_TRUE(WaitFor([&] { return (scenes = ChildrenOf(Saver)).size() == 1; })) << "no scene child in the lock";

    Tap(XK_Shift_L);
    ASSERT_TRUE(WaitFor([&] { return FindMapped(PasswordDialogCaption) != 0; })) << "no password dialog";
    EXPECT_EQ(Server->Poll(Saver), -1) << "the program ended without the password";
    EXPECT_TRUE(InputHeldElsewhere());

    // Another program's window takes the focus; typed keys go into the dialog all the same.
    FocusOther();
    Type("wrong-1");
    Tap(XK_Return);
    EXPECT_EQ(OtherKeyPresses(), 0) << "keys reached another window";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Server->Poll(Saver), -1) << "a wrong password ended the program";
    EXPECT_NE(FindMapped(SceneTitle), 0u);
    EXPECT_TRUE(InputHeldElsewhere());

    ASSERT_TRUE(WaitFor([&] { return FindMapped(PasswordDialogCaption) != 0; }));
    Type("autumn-1");
    Tap(XK_Return);
    EXPECT_EQ(Server->Wait(Saver, 20000), 0);
    Saver = -1;
    // The scene has ended with the lock and was waited for: no process is left.
    EXPECT_TRUE(WaitFor([&] { return kill(scenes[0], 0) != 0 && errno == ESRCH; }, 5s)) << "the scene lives on";
    ASSERT_TRUE(WaitFor([&] { return !InputHeldElsewhere(); }, 5s));
    FocusOther();
    Type("y");
    EXPECT_EQ(OtherKeyPresses(), 1);
}

INSTANTIATE_TEST_SUITE_P(Spoiled, LockFailsClosed,
    ::testing::Values(SpoilCase { "RegistryFileIsAFolder",
                          [](const std::filesystem::path&) {
                              std::filesystem::remove(RegistryFileName());
                              std::filesystem::create_directory(RegistryFileName());
                          } },
        // A FIFO would hold a blocking open() before anything is covered; it cannot be read.
        SpoilCase { "RegistryFileIsAFifo",
            [](const std::filesystem::path&) {
                std::filesystem::remove(RegistryFileName());
                ASSERT_EQ(::mkfifo(RegistryFileName().c_str(), 0600), 0);
            } },
        // Far larger than a settings file may be: not read at all, so it cannot be read.
        SpoilCase { "RegistryFileOf100MB",
            [](const std::filesystem::path&) { std::filesystem::resize_file(RegistryFileName(), 100 << 20); } },
        // A byte-order mark before the key hides nothing: the flag is seen.
        SpoilCase { "ByteOrderMarkBeforeTheFlag",
            [](const std::filesystem::path&) {
                std::ifstream in(RegistryFileName(), std::ios::binary);
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                ASSERT_NE(text.find("dword:00000001"), std::string::npos);
                std::ofstream(RegistryFileName(), std::ios::binary) << "\xEF\xBB\xBF" << text;
            } },
        SpoilCase { "ProviderModuleMissing",
            [](const std::filesystem::path& d) {
                std::filesystem::create_directory(d / "empty");
                setenv("LEAFSAVER_SYSDIR", (d / "empty").c_str(), 1);
            } }),
    [](const ::testing::TestParamInfo<SpoilCase>& c) { return std::string(c.param.Name); });

} // namespace
