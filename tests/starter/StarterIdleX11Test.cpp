// The running starter and the X server's own idle timer on a private Xvfb, with the real
// leafsaver as the configured screensaver: with "xset s 2" the leafsaver starts about two
// seconds after the last input and the screen shows its scene, not the server's blanking; a
// key ends it and leaves no process behind; a second activation while it runs starts nothing
// that stays; after "xset s off" nothing starts.
#include "ProcessTable.h"
#include "X11TestScreen.h"
#include "XvfbServer.h"

// GoogleTest before Xlib, whose None macro would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr uint32_t DesktopMagenta = 0xFF00FF; // a colour no leaf has

class StarterIdleOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        Server = std::make_unique<TXvfbServer>(640, 480);
        Dpy = XOpenDisplay(Server->Name().c_str());
        ASSERT_NE(Dpy, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSetWindowBackground(Dpy, DefaultRootWindow(Dpy), DesktopMagenta);
        XClearWindow(Dpy, DefaultRootWindow(Dpy));
        XSync(Dpy, False);

        char pattern[] = "/tmp/starteridle.XXXXXX";
        Dir = mkdtemp(pattern);
        // The configured screensaver: the real leafsaver behind a script that records each start.
        const std::string wrapper = Dir + "/saver.sh";
        std::ofstream(wrapper) << "#!/bin/sh\necho start >> '" << Dir << "/log'\nexec '" << LEAF_LEAFSAVER
                               << "' \"$@\"\n";
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        std::ofstream(Dir + "/system.ini") << "[boot]\nSCRNSAVE.EXE=" << wrapper << "\n";
        setenv("LEAFSAVER_WINDIR", Dir.c_str(), 1);
        setenv("HOME", Dir.c_str(), 1);
        Xset({ "s", "off" });
        Starter = Server->Spawn({ LEAF_SAVERSTARTER });
        // The starter is up once its main window exists.
        ASSERT_TRUE(WaitFor([&] { return HasWindowNamed("StartScreensaver"); })) << "the starter did not start";
    }
    void TearDown() override
    {
        if (Starter > 0)
            EndProcess(Starter);
        for (const TProcessEntry& p : OurSavers())
            EndProcess(p.Pid);
        XCloseDisplay(Dpy);
        Server.reset();
        std::filesystem::remove_all(Dir);
        unsetenv("LEAFSAVER_WINDIR");
    }

    void Xset(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv { "xset" };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(Server->Wait(Server->Spawn(argv), 10000), 0);
    }

    bool HasWindowNamed(const std::string& title)
    {
        Window root = 0, up = 0, *list = nullptr;
        unsigned count = 0;
        bool found = false;
        if (XQueryTree(Dpy, DefaultRootWindow(Dpy), &root, &up, &list, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(Dpy, list[i], &name) && name) {
                    found = title == name;
                    XFree(name);
                }
            }
            XFree(list);
        }
        return found;
    }

    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s)
    {
        return WaitUntil(condition, timeout);
    }

    int Starts()
    {
        std::ifstream in(Dir + "/log");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return int(std::count(text.begin(), text.end(), '\n'));
    }

    // Leafsavers of this test: running this build's program on this server's starter, or a
    // zombie the starter has not reaped.
    std::vector<TProcessEntry> OurSavers()
    {
        std::vector<TProcessEntry> ours;
        for (const TProcessEntry& p : ProcessesNamed("leafsaver"))
            if (p.Parent == Starter)
                ours.push_back(p);
        return ours;
    }

    std::vector<uint32_t> Screen() { return GrabPixels(Dpy, DefaultRootWindow(Dpy), 640, 480); }

    void SaveScreen(const std::string& name)
    {
        SavePpm(std::string(LEAF_BINARY_DIR) + "/tests/starter/" + name + ".ppm", Screen(), 640, 480);
    }

    // Input the server counts as activity (the idle timer starts over).
    void Nudge()
    {
        XTestFakeRelativeMotionEvent(Dpy, 3, 2, 0);
        XSync(Dpy, False);
    }

    std::unique_ptr<TXvfbServer> Server;
    Display* Dpy = nullptr;
    std::string Dir;
    pid_t Starter = -1;
};

TEST_F(StarterIdleOnX11, IdleTimerStartsTheSceneAndAKeyEndsIt)
{
    Xset({ "s", "2" });
    Nudge();
    const auto lastInput = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return Starts() == 1; })) << "nothing started on idle";
    const auto waited = std::chrono::steady_clock::now() - lastInput;
    EXPECT_GE(waited, 1800ms) << "started before the server's timeout";
    EXPECT_LT(waited, 6s) << "started long after the server's timeout";

    // The scene, over the desktop it photographed: magenta with leaves, not the server's black.
    std::vector<uint32_t> screen;
    ASSERT_TRUE(WaitFor([&] {
        screen = Screen();
        const size_t magenta = size_t(std::count(screen.begin(), screen.end(), DesktopMagenta));
        return magenta > screen.size() / 2 && screen.size() - magenta > 3000;
    })) << "the screen does not show leaves over the desktop";
    SaveScreen("idle-scene");
    EXPECT_LT(size_t(std::count(screen.begin(), screen.end(), 0u)), screen.size() / 10) << "the server blanked";
    ASSERT_EQ(OurSavers().size(), 1u);

    // A second activation while it runs leaves one leafsaver (a second start ends at once).
    Xset({ "s", "activate" });
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(WaitFor([&] { return OurSavers().size() == 1; }));
    EXPECT_EQ(Server->Poll(Starter), -1);

    // Timer off first, so that the key's own idle period cannot start another one.
    Xset({ "s", "off" });
    KeyCode key = XKeysymToKeycode(Dpy, XK_space);
    XTestFakeKeyEvent(Dpy, key, True, 0);
    XTestFakeKeyEvent(Dpy, key, False, 0);
    XSync(Dpy, False);
    EXPECT_TRUE(WaitFor([&] { return OurSavers().empty(); })) << "a leafsaver is left (running or a zombie)";

    // Timer off: nothing starts however long the display stays idle.
    const int before = Starts();
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(Starts(), before);
    EXPECT_TRUE(OurSavers().empty());
}

} // namespace
