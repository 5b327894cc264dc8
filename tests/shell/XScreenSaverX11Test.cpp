// The leafsaver as a module of the real XScreenSaver 6 daemon (Debian's xscreensaver) on a
// private Xvfb: the daemon's programs line names the built leafsaver with "--root";
// "xscreensaver-command -activate" starts it on the daemon's window and leaves fall over the
// desktop the daemon photographed; "-deactivate" ends it within a second and nothing of it is
// left running. The daemon refuses to run modules as root, so a test running as root runs it
// as an unprivileged user of its own ("leafxss", made when missing) with a home folder the
// test makes and a copy of the program inside it.
#include "ProcessTable.h"
#include "X11TestInput.h"
#include "X11TestScreen.h"
#include "XvfbServer.h"

// GoogleTest before Xlib, whose None macro would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr uint32_t DesktopMagenta = 0xFF00FF; // a colour no leaf has
constexpr const char* DaemonUser = "leafxss";

bool HaveXScreenSaver()
{
    return fs::exists("/usr/bin/xscreensaver") && fs::exists("/usr/bin/xscreensaver-command");
}

class XScreenSaverHost : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveXScreenSaver()) {
            // scripts/install-deps installs it: on CI its absence is a fault, not a reason to skip.
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
                FAIL() << "xscreensaver is not installed";
            GTEST_SKIP() << "xscreensaver is not installed";
        }
        // Modules the daemon leaves behind become the test's children, which it can reap.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        Server = std::make_unique<TXvfbServer>(640, 480);
        Dpy = XOpenDisplay(Server->Name().c_str());
        ASSERT_NE(Dpy, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSetWindowBackground(Dpy, DefaultRootWindow(Dpy), DesktopMagenta);
        XClearWindow(Dpy, DefaultRootWindow(Dpy));
        XSync(Dpy, False);

        char pattern[] = "/tmp/xsshome.XXXXXX";
        Home = mkdtemp(pattern);
        fs::permissions(Home,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                | fs::perms::others_exec);
        // A copy of the program inside the daemon's home: the build tree need not be readable
        // by the daemon's user.
        Program = Home + "/leafsaver";
        fs::copy_file(LEAF_LEAFSAVER, Program);
        fs::permissions(Program,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                | fs::perms::others_exec);
        std::ofstream(Home + "/.xscreensaver") << "mode:\tone\nselected:\t0\ntimeout:\t0:30:00\ncycle:\t0:00:00\n"
                                                  "lock:\tFalse\nfade:\tFalse\nunfade:\tFalse\nsplash:\tFalse\n"
                                                  "programs:\t\"Tarnwick Autumn\" "
                                               << Program << " --root \\n\n";
        if (geteuid() == 0) {
            if (!getpwnam(DaemonUser)) {
                const std::string add
                    = std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") + DaemonUser;
                ASSERT_EQ(std::system(add.c_str()), 0) << "cannot make the daemon's user";
            }
            const passwd* user = getpwnam(DaemonUser);
            ASSERT_NE(user, nullptr);
            for (const auto& path : { Home, Program, Home + "/.xscreensaver" })
                ASSERT_EQ(chown(path.c_str(), user->pw_uid, user->pw_gid), 0);
            Uid = user->pw_uid;
        } else {
            Uid = geteuid();
        }
        Daemon = Server->Spawn(AsDaemonUser({ "xscreensaver", "--no-splash" }));
        // The daemon answers commands once it is up.
        ASSERT_TRUE(WaitFor([&] { return Command("-version") == 0; })) << "the daemon did not come up";
    }
    void TearDown() override
    {
        if (Daemon > 0) {
            Command("-exit");
            EndProcess(Daemon);
        }
        for (const TProcessEntry& p : Ours())
            EndProcess(p.Pid);
        if (Dpy)
            XCloseDisplay(Dpy);
        Server.reset();
        while (waitpid(-1, nullptr, WNOHANG) > 0) { }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        if (!Home.empty())
            fs::remove_all(Home);
    }

    std::vector<std::string> AsDaemonUser(const std::vector<std::string>& command)
    {
        std::vector<std::string> argv;
        if (geteuid() == 0)
            argv = { "runuser", "-u", DaemonUser, "--" };
        argv.insert(argv.end(), { "env", "DISPLAY=" + Server->Name(), "HOME=" + Home, "XDG_CONFIG_HOME=" + Home });
        argv.insert(argv.end(), command.begin(), command.end());
        return argv;
    }

    int Command(const std::string& what)
    {
        return Server->Wait(Server->Spawn(AsDaemonUser({ "xscreensaver-command", what })), 10000);
    }

    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
    {
        return WaitUntil(condition, timeout);
    }

    // Processes of the copied program (zombies included: their parent is the daemon's or ours).
    std::vector<TProcessEntry> Ours()
    {
        std::vector<TProcessEntry> ours;
        for (const TProcessEntry& p : ProcessesNamed("leafsaver"))
            if (p.Exe == Program || (p.State == 'Z' && p.Parent == getpid()))
                ours.push_back(p);
        return ours;
    }
    std::vector<TProcessEntry> Running()
    {
        auto list = Ours();
        std::erase_if(list, [](const TProcessEntry& p) { return p.State == 'Z'; });
        return list;
    }

    // The value of XSCREENSAVER_WINDOW in a process's environment, 0 when absent.
    unsigned long HostWindowOf(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string key = std::string("XSCREENSAVER_WINDOW=");
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\0', at);
            if (end == std::string::npos)
                end = text.size();
            if (text.compare(at, key.size(), key) == 0)
                return std::strtoul(text.c_str() + at + key.size(), nullptr, 0);
            at = end + 1;
        }
        return 0;
    }

    std::vector<uint32_t> Screen() { return GrabPixels(Dpy, DefaultRootWindow(Dpy), 640, 480); }

    void SaveScreen(const std::string& name)
    {
        SavePpm(std::string(LEAF_BINARY_DIR) + "/tests/shell/" + name + ".ppm", Screen(), 640, 480);
    }

    std::vector<Window> Children(Window parent) { return ChildWindows(Dpy, parent); }

    std::unique_ptr<TXvfbServer> Server;
    Display* Dpy = nullptr;
    std::string Home;
    std::string Program;
    uid_t Uid = 0;
    pid_t Daemon = -1;
};

TEST_F(XScreenSaverHost, ActivateShowsLeavesOverTheDesktopAndDeactivateEndsThem)
{
    ASSERT_EQ(Command("-activate"), 0);
    std::vector<TProcessEntry> running;
    ASSERT_TRUE(WaitFor([&] { return (running = Running()).size() == 1; })) << "the daemon did not start leafsaver";
    const pid_t saver = running[0].Pid;
    // Read until the environment shows: in the middle of exec the new program is already
    // named in /proc while its environment is not there yet.
    unsigned long host = 0;
    ASSERT_TRUE(WaitFor([&] { return (host = HostWindowOf(saver)) != 0; })) << "started without the daemon's window";
    EXPECT_TRUE(WaitFor([&] { return Children(Window(host)).size() == 1; })) << "no window inside the daemon's";

    std::vector<uint32_t> screen;
    ASSERT_TRUE(WaitFor([&] {
        screen = Screen();
        const size_t magenta = size_t(std::count(screen.begin(), screen.end(), DesktopMagenta));
        return magenta > screen.size() / 2 && screen.size() - magenta > 3000;
    })) << "the screen does not show leaves over the photographed desktop";
    SaveScreen("xscreensaver-scene");

    ASSERT_EQ(Command("-deactivate"), 0);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitFor([&] { return Running().empty(); }, 3s)) << "leafsaver outlived the deactivation";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    // A module the daemon ended and did not wait for becomes a zombie of ours (the subreaper),
    // maybe only after a moment; a zombie of the daemon's goes when the daemon waits for it.
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const TProcessEntry& p : Ours())
                if (p.State == 'Z' && p.Parent == getpid())
                    waitpid(p.Pid, nullptr, 0);
            return Ours().empty();
        },
        5s))
        << "a leafsaver process is left";
}

} // namespace
