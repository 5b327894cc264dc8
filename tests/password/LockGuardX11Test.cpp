// The lock guard of the running leafsaver: when the scene dies without the password (kill -9,
// or a provider module cut short by a half-finished upgrade that crashes it on the first key),
// the guard covers the screen, holds the keyboard and pointer, asks for the password in its own
// dialog, and ends with exit code 0 only when it is right. The time from the scene's death to
// the guard's grabs is printed.
#include "tests/password/LockScreenFixture.h"

#include "provider/dialogs/DialogPrompts.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/prctl.h>
#include <sys/types.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* GuardTitle = "Tarnwick Autumn - locked";

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    std::vector<pid_t> children;
    pid_t child = 0;
    while (in >> child)
        children.push_back(child);
    return children;
}

class LockGuardTest : public LockScreenFixture {
protected:
    void SetUp() override
    {
        // The guard outlives the scene; as the subreaper the test becomes its parent and can
        // wait for its exit code.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        LockScreenFixture::SetUp();
    }
    void TearDown() override
    {
        if (Guard > 0)
            EndProcess(Guard);
        LockScreenFixture::TearDown();
    }

    // Starts the saver and finds its guard.
    void StartWatchedSaver()
    {
        ASSERT_TRUE(StartSaver()) << "no scene holding the keyboard and pointer";
        const std::vector<pid_t> children = ChildrenOf(Saver);
        ASSERT_EQ(children.size(), 1u) << "no lock guard beside the scene";
        Guard = children[0];
        // Ready, but nothing of it shows while the scene runs.
        EXPECT_EQ(FindMapped(GuardTitle), 0u);
    }

    // After the scene's death: the guard covers the screen and holds the input, typed keys go
    // nowhere else, a wrong password keeps it, the right one ends it with exit code 0.
    void GuardHoldsUntilTheRightPassword()
    {
        ASSERT_TRUE(WaitFor([&] { return CoversTheScreen(FindMapped(GuardTitle)); })) << "the guard does not cover";
        ASSERT_TRUE(WaitFor([&] { return FindMapped(PasswordDialogCaption) != 0; })) << "the guard asks nothing";
        EXPECT_TRUE(InputHeldElsewhere());
        FocusOther();
        Type("wrong-1");
        Tap(XK_Return);
        EXPECT_EQ(OtherKeyPresses(), 0) << "keys reached another window after the scene died";
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(Server->Poll(Guard), -1) << "a wrong password ended the guard";
        EXPECT_TRUE(InputHeldElsewhere());

        ASSERT_TRUE(WaitFor([&] { return FindMapped(PasswordDialogCaption) != 0; }));
        Type("autumn-1");
        Tap(XK_Return);
        EXPECT_EQ(Server->Wait(Guard, 20000), 0);
        Guard = -1;
        ASSERT_TRUE(WaitFor([&] { return !InputHeldElsewhere(); }, 5s));
        EXPECT_EQ(FindMapped(GuardTitle), 0u);
        FocusOther();
        Type("y");
        EXPECT_EQ(OtherKeyPresses(), 1);
    }

    pid_t Guard = -1;
};

TEST_F(LockGuardTest, KilledSceneLeavesTheScreenLocked)
{
    StartWatchedSaver();
    ASSERT_GT(Guard, 0);
    kill(Saver, SIGKILL);
    const auto killed = Clock::now();
    EXPECT_EQ(Server->Wait(Saver, 5000), 128 + SIGKILL);
    Saver = -1;
    // The grabs pass from the dead scene to the guard; the first moment this client's own
    // grab is refused again marks the guard's.
    bool held = false;
    while (!held && Clock::now() - killed < 10s)
        held = InputHeldElsewhere();
    const auto gap = std::chrono::duration<double, std::milli>(Clock::now() - killed).count();
    ASSERT_TRUE(held) << "nobody holds the input after the scene died";
    std::printf("lock guard: grabs %.1f ms after the scene was killed\n", gap);
    GuardHoldsUntilTheRightPassword();
}

// A provider module cut short (an upgrade that stopped half way) brings the scene down with
// SIGBUS when it is loaded for the first key. The guard does not load it.
TEST_F(LockGuardTest, SceneCrashedByATruncatedModuleLeavesTheScreenLocked)
{
    const auto modules = Directory / "modules";
    std::filesystem::create_directory(modules);
    const auto module = modules / "PASSWORD.CPL";
    std::filesystem::copy_file(std::string(LEAF_BINARY_DIR) + "/lib/leafsaver/PASSWORD.CPL", module);
    // Its headers are whole, its dynamic section (far past the first pages) is not: the loader
    // maps the file and faults reading what is not there.
    std::filesystem::resize_file(module, 16384);
    setenv("LEAFSAVER_SYSDIR", modules.c_str(), 1);
    // The sanitizer's handler of SIGBUS can hang inside the loader that faulted; the program
    // as shipped has none and simply dies.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string options
        = std::string(sanitizer ? sanitizer : "") + (sanitizer && *sanitizer ? ":" : "") + "handle_sigbus=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);

    StartWatchedSaver();
    ASSERT_GT(Guard, 0);
    // A key reaches the scene once it holds the keyboard: keep pressing until it has crashed.
    int ended = -1;
    for (int tries = 0; tries < 100 && ended < 0; ++tries) {
        Tap(XK_space);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ended = Server->Poll(Saver);
    }
    if (ended < 0)
        ended = Server->Wait(Saver, 1000);
    Saver = -1;
    EXPECT_EQ(ended, 128 + SIGBUS) << "the scene did not crash on the truncated module";
    GuardHoldsUntilTheRightPassword();
}

} // namespace
