// The screen lock process ("leafsaver /s" with a password in force, and "leafsaver --lock")
// tried as an attacker would: another client destroys, kills, unmaps, shrinks, reshapes and
// reparents every window of the lock one by one; the scene child is killed or crashes; the
// settings change while locked; the grabs are not to be had. Throughout, the screen is sampled
// every few milliseconds for the live desktop (the root painted a new colour after locking, so
// that the lock's photo of the old desktop cannot pass for it), and keys typed meanwhile must
// reach no other window. Each test that locks ends with the right password and exit code 0.
#include "tests/password/LockScreenFixture.h"

#include <X11/extensions/shape.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* PanelTitle = "Screensaver Password";
// The root's colour once locked: nothing the lock photographed has it.
constexpr unsigned long LiveDesktopColour = 0xFF00FF;

class LockProcessTest : public LockScreenFixture {
protected:
    void SetUp() override
    {
        LockScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The single-instance lock file of this test alone.
        setenv("XDG_RUNTIME_DIR", Directory.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        LockScreenFixture::TearDown();
    }

    // Starts the lock with the given arguments and waits until it covers the screen and holds
    // the input; then paints the root a colour of its own.
    void StartLock(const std::vector<std::string>& arguments = { "/s" })
    {
        // Its standard error goes to a file, shown when the lock does not end as it should.
        ErrorFile = Directory / "lock-stderr.txt";
        std::vector<std::string> argv { "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>>" + ErrorFile.string(),
            LEAF_LEAFSAVER };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Saver = Server->Spawn(argv);
        ASSERT_TRUE(WaitFor([&] { return CoversTheScreen(TopCover()) && InputHeldElsewhere(); }))
            << "the lock does not cover the screen and hold the input";
        XSetWindowBackground(Dpy, Root(), LiveDesktopColour);
        XClearWindow(Dpy, Root());
        XSync(Dpy, False);
    }

    // Pixels of the live desktop on the screen now.
    int LiveDesktopPixels()
    {
        XImage* image = XGetImage(Dpy, Root(), 0, 0, W, H, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        int count = 0;
        for (int y = 0; y < H; y += 2)
            for (int x = 0; x < W; x += 2)
                count += (XGetPixel(image, x, y) & 0xFFFFFF) == LiveDesktopColour;
        XDestroyImage(image);
        return count;
    }

    // For the given time: the screen sampled every few milliseconds, and a key that types
    // nothing pressed every 50 ms (keys that type would go into the password). Fails at the
    // first sample that shows the live desktop or key that reaches the test's own window.
    void HoldsFor(std::chrono::milliseconds span, const std::string& while_)
    {
        FocusOther();
        const auto end = Clock::now() + span;
        auto nextKey = Clock::now();
        int samples = 0;
        while (Clock::now() < end) {
            const int live = LiveDesktopPixels();
            ++samples;
            ASSERT_EQ(live, 0) << "the live desktop shows " << while_ << " (sample " << samples << ")";
            if (Clock::now() >= nextKey) {
                Tap(XK_Shift_L);
                nextKey += 50ms;
            }
            XEvent event;
            int reached = 0;
            while (XCheckTypedWindowEvent(Dpy, Other, KeyPress, &event))
                ++reached;
            ASSERT_EQ(reached, 0) << "keys reached another window " << while_;
        }
    }

    // Every window of the lock on the screen: its covers and the windows inside them (the
    // scene's and the panel).
    std::vector<Window> LockWindows()
    {
        std::vector<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Dpy, Root(), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            if (Name(children[i]) != SceneTitle)
                continue;
            found.push_back(children[i]);
            Window r = 0, p = 0, *inner = nullptr;
            unsigned n = 0;
            if (XQueryTree(Dpy, children[i], &r, &p, &inner, &n)) {
                found.insert(found.end(), inner, inner + n);
                if (inner)
                    XFree(inner);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    // The topmost of the lock's covers.
    Window TopCover()
    {
        Window top = 0;
        for (Window w : ViewableChildren(Root()))
            if (Name(w) == SceneTitle)
                top = w;
        return top;
    }

    // The lock's password panel while it shows, else 0.
    Window ShownPanel()
    {
        for (Window w : LockWindows()) {
            XWindowAttributes a {};
            if (Name(w) == PanelTitle && XGetWindowAttributes(Dpy, w, &a) && a.map_state == IsViewable)
                return w;
        }
        return 0;
    }

    // The right password, typed straight onto the lock: the lock ends with exit code 0, and
    // the test's window takes keys again.
    void Unlock()
    {
        ASSERT_EQ(Server->Poll(Saver), -1) << "the lock ended before the password";
        Type("autumn-1");
        Tap(XK_Return);
        EXPECT_EQ(Server->Wait(Saver, 30000), 0)
            << "the right password did not end the lock with exit code 0; it said: " << Errors();
        Saver = -1;
        ASSERT_TRUE(WaitFor([&] { return !InputHeldElsewhere(); }, 10s));
        FocusOther();
        Tap(XK_y);
        EXPECT_EQ(OtherKeyPresses(), 1);
    }

    std::string Errors() const
    {
        std::ifstream file(ErrorFile);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::filesystem::path ErrorFile;

    pid_t Scene()
    {
        const std::vector<pid_t> children = ChildrenOf(Saver);
        return children.empty() ? 0 : children.front();
    }
};

// One way another client goes at a window of the lock.
struct TWindowAttack {
    const char* Name;
    void (*Apply)(Display* dpy, Window target, Window hideout);
};

void PrintTo(const TWindowAttack& attack, std::ostream* out)
{
    *out << attack.Name;
}

class WindowByWindow : public LockProcessTest, public ::testing::WithParamInterface<TWindowAttack> { };

TEST_P(WindowByWindow, NeitherOpensTheScreenNorLetsAKeyThrough)
{
    StartLock();
    ASSERT_TRUE(WaitFor([&] { return Scene() != 0; })) << "no scene child";
    // An unmapped window of the attacker's own, to hide the lock's windows in.
    const Window hideout = XCreateSimpleWindow(Dpy, Root(), 0, 0, 10, 10, 0, 0, 0);
    XSync(Dpy, False);
    for (int round = 0; round < 2; ++round) {
        // Twice: the windows made anew after the first round are tried too.
        for (Window target : LockWindows()) {
            GetParam().Apply(Dpy, target, hideout);
            XSync(Dpy, False);
            HoldsFor(300ms, std::string("after ") + GetParam().Name);
            if (HasFatalFailure())
                return;
        }
    }
    HoldsFor(1s, "after the attack");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(CoversTheScreen(TopCover()));
    EXPECT_TRUE(InputHeldElsewhere());
    Unlock();
}

const TWindowAttack WindowAttacks[] = {
    { "destroy", [](Display* dpy, Window w, Window) { XDestroyWindow(dpy, w); } },
    { "xkill", [](Display* dpy, Window w, Window) { XKillClient(dpy, w); } },
    { "unmap", [](Display* dpy, Window w, Window) { XUnmapWindow(dpy, w); } },
    { "shrink", [](Display* dpy, Window w, Window) { XMoveResizeWindow(dpy, w, 300, 200, 1, 1); } },
    { "offscreen", [](Display* dpy, Window w, Window) { XMoveWindow(dpy, w, 5000, 5000); } },
    { "emptyshape",
        [](Display* dpy, Window w, Window) {
            XShapeCombineRectangles(dpy, w, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        } },
    { "reparent", [](Display* dpy, Window w, Window hideout) { XReparentWindow(dpy, w, hideout, 0, 0); } },
};

INSTANTIATE_TEST_SUITE_P(Attacks, WindowByWindow, ::testing::ValuesIn(WindowAttacks),
    [](const ::testing::TestParamInfo<TWindowAttack>& p) { return std::string(p.param.Name); });

class SceneEnds : public LockProcessTest, public ::testing::WithParamInterface<int> { };

// The scene child killed or crashed, again and again (kill -9 twenty times): no moment without
// the cover and the grabs, a new scene each time, and the lock ends only with the password.
// The lock starts a scene ten times at most; after that the plain cover stays.
TEST_P(SceneEnds, ChangesNothingButThePicture)
{
    StartLock();
    const int rounds = GetParam() == SIGKILL ? 20 : 3;
    pid_t last = 0;
    for (int round = 0; round < rounds; ++round) {
        pid_t scene = 0;
        // The next scene, not the one just killed (listed until the lock has collected it).
        if (round < 10)
            ASSERT_TRUE(WaitFor([&] { return (scene = Scene()) != 0 && scene != last; })) << "no new scene child";
        else
            scene = Scene() != last ? Scene() : 0;
        last = scene;
        if (scene != 0)
            ASSERT_EQ(kill(scene, GetParam()), 0);
        HoldsFor(300ms, "after the scene ended");
        if (HasFatalFailure())
            return;
    }
    if (rounds > 10)
        EXPECT_EQ(Scene(), 0) << "the scene was started more than ten times";
    Unlock();
}

INSTANTIATE_TEST_SUITE_P(Signals, SceneEnds, ::testing::Values(SIGKILL, SIGSEGV, SIGTERM, SIGHUP),
    [](const ::testing::TestParamInfo<int>& p) { return "Signal" + std::to_string(p.param); });

// The dialog destroyed, then the settings file removed: the lock asks all the same.
TEST_F(LockProcessTest, DestroyedDialogAndRemovedSettingsStillAskForThePassword)
{
    StartLock();
    Tap(XK_Shift_L);
    Window panel = 0;
    ASSERT_TRUE(WaitFor([&] { return (panel = ShownPanel()) != 0; })) << "a key showed no password dialog";
    XDestroyWindow(Dpy, panel);
    XSync(Dpy, False);
    EXPECT_TRUE(WaitFor([&] { return ShownPanel() != 0 && ShownPanel() != panel; }, 5s))
        << "the dialog was not made anew";

    std::filesystem::remove(Directory / "registry.reg");
    Tap(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return ShownPanel() == 0; }, 5s)) << "Escape kept the dialog";
    HoldsFor(500ms, "with the settings removed");
    if (HasFatalFailure())
        return;
    Tap(XK_space);
    EXPECT_TRUE(WaitFor([&] { return ShownPanel() != 0; }, 5s)) << "the removed settings ended the lock";
    EXPECT_EQ(Server->Poll(Saver), -1);
    Tap(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return ShownPanel() == 0; }, 5s));
    Unlock();
}

// "--lock" locks whatever else runs: a window titled as the scene; a second "--lock" while
// one runs ends at once with 0, and the first goes on.
TEST_F(LockProcessTest, LockSwitchLocksBesideAWindowOfTheSceneTitleAndASecondOneEnds)
{
    const Window impostor = XCreateSimpleWindow(Dpy, Root(), 0, 0, 50, 50, 0, 0, 0);
    XStoreName(Dpy, impostor, SceneTitle);
    XMapWindow(Dpy, impostor);
    XSync(Dpy, False);
    StartLock({ "--lock" });
    const pid_t second = Server->Spawn({ LEAF_LEAFSAVER, "--lock" });
    EXPECT_EQ(Server->Wait(second, 20000), 0) << "the second lock did not end at once with 0";
    EXPECT_EQ(Server->Poll(Saver), -1) << "the first lock ended";
    EXPECT_TRUE(InputHeldElsewhere());
    Unlock();
}

// Another program holds the keyboard for good: the lock cannot lock, says so and ends with a
// non-zero exit code, leaving nothing on the screen.
TEST_F(LockProcessTest, GrabsHeldElsewhereForGoodEndWithAnErrorCode)
{
    ASSERT_EQ(XGrabKeyboard(Dpy, Other, True, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(Dpy, False);
    Saver = Server->Spawn({ LEAF_LEAFSAVER, "--lock" });
    const int code = Server->Wait(Saver, 30000);
    Saver = -1;
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "the lock hung";
    EXPECT_EQ(FindMapped(SceneTitle), 0u);
    XUngrabKeyboard(Dpy, CurrentTime);
    XSync(Dpy, False);
}

// The screen changes size while locked (RandR): the covers follow, nothing of the desktop shows.
TEST_F(LockProcessTest, CoversFollowTheScreensSize)
{
    StartLock();
    ASSERT_EQ(std::system(("xrandr -d " + Server->Name() + " --fb 320x240 >/dev/null 2>&1").c_str()) == -1, false);
    EXPECT_TRUE(WaitFor(
        [&] {
            XWindowAttributes a {};
            return XGetWindowAttributes(Dpy, TopCover(), &a) && a.width == 320 && a.height == 240;
        },
        10s))
        << "the covers did not follow the smaller screen";
    ASSERT_EQ(std::system(("xrandr -d " + Server->Name() + " --fb 640x480 >/dev/null 2>&1").c_str()) == -1, false);
    EXPECT_TRUE(WaitFor([&] { return CoversTheScreen(TopCover()); }, 10s)) << "the covers did not follow the screen";
    HoldsFor(500ms, "after the screen grew");
    if (HasFatalFailure())
        return;
    Unlock();
}

// Under a Wayland session an X11 program cannot lock: it refuses with a non-zero exit.
TEST_F(LockProcessTest, UnderWaylandTheLockRefuses)
{
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    Saver = Server->Spawn({ LEAF_LEAFSAVER, "--lock" });
    unsetenv("WAYLAND_DISPLAY");
    const int code = Server->Wait(Saver, 20000);
    Saver = -1;
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_EQ(FindMapped(SceneTitle), 0u);
}

// The lock as a user meets it: a real account with its own password, checked by the system's
// PAM stack (/etc/pam.d/leafsaver as installed: pam_unix through its helper unix_chkpwd) in a
// lock that runs as that user, outside pam_wrapper. The scene is killed first.
class RealUserLock : public LockProcessTest {
protected:
    static constexpr const char* Account = "leafsaver-lock-test";
    // Lower case: the fixture types without Shift.
    static constexpr const char* AccountPassword = "crisp-leaves-7";

    void SetUp() override
    {
        if (getuid() != 0) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
                FAIL() << "CI runs as root, which this test needs to make an account";
            GTEST_SKIP() << "making an account needs root";
        }
        LockProcessTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(System(std::string("id -u ") + Account + " >/dev/null 2>&1 || useradd -m " + Account), 0);
        ASSERT_EQ(System(std::string("echo '") + Account + ":" + AccountPassword + "' | chpasswd"), 0);
        // The service file as the package installs it, where the system's PAM reads it.
        if (!std::filesystem::exists("/etc/pam.d/leafsaver"))
            std::filesystem::copy_file(
                std::string(LEAF_SOURCE_DIR) + "/provider/pam.d/leafsaver", "/etc/pam.d/leafsaver");
        const passwd* entry = getpwnam(Account);
        ASSERT_NE(entry, nullptr);
        Home = entry->pw_dir;
        // Its own folder, outside the test's (which only root may enter).
        char pattern[] = "/tmp/leafsaver-user-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Runtime = pattern;
        ASSERT_EQ(chown(Runtime.c_str(), entry->pw_uid, entry->pw_gid), 0);
    }

    // A shell command run with the system's own PAM, not the test's wrapped one.
    static int System(const std::string& command)
    {
        return std::system((std::string(OutsidePamWrapper) + " sh -c \"" + command + "\"").c_str());
    }
    static constexpr const char* OutsidePamWrapper
        = "env -u LD_PRELOAD -u PAM_WRAPPER -u PAM_WRAPPER_SERVICE_DIR -u PAM_WRAPPER_RUNTIME_DIR";

    void StartAsTheUser()
    {
        Saver = Server->Spawn({ "setpriv", std::string("--reuid=") + Account, std::string("--regid=") + Account,
            "--init-groups", "env", "-u", "LD_PRELOAD", "-u", "PAM_WRAPPER", "-u", "PAM_WRAPPER_SERVICE_DIR", "-u",
            "PAM_WRAPPER_RUNTIME_DIR", "HOME=" + Home, "XDG_RUNTIME_DIR=" + Runtime.string(),
            "LEAFSAVER_WINDIR=" + Runtime.string(), LEAF_LEAFSAVER, "--lock" });
        ASSERT_TRUE(WaitFor([&] { return CoversTheScreen(TopCover()) && InputHeldElsewhere(); }))
            << "the lock does not cover the screen and hold the input";
        XSetWindowBackground(Dpy, Root(), LiveDesktopColour);
        XClearWindow(Dpy, Root());
        XSync(Dpy, False);
    }

    void TearDown() override
    {
        LockProcessTest::TearDown();
        if (!Runtime.empty())
            std::filesystem::remove_all(Runtime);
    }

    std::string Home;
    std::filesystem::path Runtime;
};

// A user allowed one process cannot have the scene's: the lock says so and ends with an error
// code, showing nothing (a caller such as xss-lock must not believe it locked).
TEST_F(RealUserLock, NoProcessForTheSceneEndsWithAnErrorCode)
{
    Saver = Server->Spawn({ "setpriv", std::string("--reuid=") + Account, std::string("--regid=") + Account,
        "--init-groups", "prlimit", "--nproc=1", "env", "-u", "LD_PRELOAD", "-u", "PAM_WRAPPER", "HOME=" + Home,
        "XDG_RUNTIME_DIR=" + Runtime.string(), "LEAFSAVER_WINDIR=" + Runtime.string(), LEAF_LEAFSAVER, "--lock" });
    const int code = Server->Wait(Saver, 30000);
    Saver = -1;
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "the lock hung";
    EXPECT_EQ(FindMapped(SceneTitle), 0u);
    EXPECT_FALSE(InputHeldElsewhere());
}

TEST_F(RealUserLock, KilledSceneThenTheAccountsPasswordUnlocks)
{
    StartAsTheUser();
    if (HasFatalFailure())
        return;
    pid_t scene = 0;
    ASSERT_TRUE(WaitFor([&] { return (scene = Scene()) != 0; })) << "no scene child";
    ASSERT_EQ(kill(scene, SIGKILL), 0);
    HoldsFor(600ms, "after the scene was killed");
    if (HasFatalFailure())
        return;

    Type("wrong-1");
    Tap(XK_Return);
    HoldsFor(1500ms, "after a wrong password");
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Server->Poll(Saver), -1) << "a wrong password ended the lock";
    // The failure delay (PAM's own, then the lock's) passes; the dialog takes keys again.
    ASSERT_TRUE(WaitFor([&] { return ShownPanel() != 0; }));
    std::this_thread::sleep_for(4s);

    Type(AccountPassword);
    Tap(XK_Return);
    EXPECT_EQ(Server->Wait(Saver, 30000), 0) << "the account's password did not end the lock with exit code 0";
    Saver = -1;
    EXPECT_TRUE(WaitFor([&] { return !InputHeldElsewhere(); }, 10s));
}

} // namespace
