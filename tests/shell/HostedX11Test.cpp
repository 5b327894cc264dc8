// The leafsaver as a screensaver host's module on a private Xvfb, with host windows of the
// test's own: "--window-id" of a small window shows the drifting preview inside it; of a
// full-screen window carrying a screenshot property, the scene over that screenshot, which
// input does not end and SIGTERM ends at once; wrong values give one line and exit code 1 and
// leave the screen alone.
#include "X11TestInput.h"
#include "X11TestScreen.h"
#include "XvfbServer.h"

// GoogleTest before Xlib, whose None macro would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Colours no leaf has: the screen behind the host, and the screenshot the host leaves.
constexpr uint32_t ScreenBlue = 0x0000FF;
constexpr uint32_t ShotMagenta = 0xFF00FF;

class HostedOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        Server = std::make_unique<TXvfbServer>(640, 480);
        Dpy = XOpenDisplay(Server->Name().c_str());
        ASSERT_NE(Dpy, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSetWindowBackground(Dpy, Root(), ScreenBlue);
        XClearWindow(Dpy, Root());
        XSync(Dpy, False);
        char pattern[] = "/tmp/hostedx11.XXXXXX";
        Dir = mkdtemp(pattern);
        setenv("LEAFSAVER_WINDIR", Dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (Dpy)
            XCloseDisplay(Dpy);
        Server.reset();
        std::filesystem::remove_all(Dir);
        unsetenv("LEAFSAVER_WINDIR");
    }

    Window Root() const { return DefaultRootWindow(Dpy); }

    std::vector<Window> Children(Window parent) { return ChildWindows(Dpy, parent); }

    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s)
    {
        return WaitUntil(condition, timeout);
    }

    std::vector<uint32_t> Grab(Drawable d, int width, int height) { return GrabPixels(Dpy, d, width, height); }

    static size_t Count(const std::vector<uint32_t>& pixels, uint32_t colour)
    {
        return size_t(std::count(pixels.begin(), pixels.end(), colour));
    }

    void SaveScreen(const std::string& name)
    {
        SavePpm(std::string(LEAF_BINARY_DIR) + "/tests/shell/" + name + ".ppm", Grab(Root(), 640, 480), 640, 480);
    }

    // A mapped window of the test's own, filled with a colour.
    Window MakeHost(int x, int y, int width, int height, uint32_t colour)
    {
        XSetWindowAttributes attrs {};
        attrs.override_redirect = True;
        attrs.background_pixel = colour;
        Window w = XCreateWindow(Dpy, Root(), x, y, unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput,
            CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
        XSelectInput(Dpy, w, KeyPressMask | ButtonPressMask);
        XMapWindow(Dpy, w);
        XSync(Dpy, False);
        return w;
    }

    // The screenshot property a host leaves on its window: a screen-sized pixmap in one colour.
    void LeaveScreenshot(Window host, uint32_t colour)
    {
        Pixmap shot = XCreatePixmap(Dpy, Root(), 640, 480, 24);
        GC gc = XCreateGC(Dpy, shot, 0, nullptr);
        XSetForeground(Dpy, gc, colour);
        XFillRectangle(Dpy, shot, gc, 0, 0, 640, 480);
        XFreeGC(Dpy, gc);
        unsigned long item = shot;
        XChangeProperty(Dpy, host, XInternAtom(Dpy, "_SCREENSAVER_SCREENSHOT", False), XA_PIXMAP, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&item), 1);
        XSync(Dpy, False);
    }

    // The one mapped child the program put into the host, or 0.
    Window ChildOf(Window host)
    {
        auto list = Children(host);
        XWindowAttributes a;
        if (list.size() == 1 && XGetWindowAttributes(Dpy, list[0], &a) && a.map_state == IsViewable)
            return list[0];
        return 0;
    }

    // Runs the leafsaver with stderr into a file; environment words ("NAME=value") first.
    pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> argv { "env" };
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.insert(argv.end(), { "sh", "-c", "exec \"$0\" \"$@\" 2>\"$LEAF_STDERR\"", LEAF_LEAFSAVER });
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        setenv("LEAF_STDERR", (Dir + "/stderr").c_str(), 1);
        return Server->Spawn(argv);
    }

    std::string Stderr()
    {
        std::ifstream in(Dir + "/stderr");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<TXvfbServer> Server;
    Display* Dpy = nullptr;
    std::string Dir;
};

TEST_F(HostedOnX11, SmallHostWindowGetsTheDriftingPreview)
{
    Window host = MakeHost(100, 80, 300, 200, 0xFFFFFF);
    pid_t pid = Start({ "--window-id", std::to_string(host) });
    Window child = 0;
    ASSERT_TRUE(WaitFor([&] { return (child = ChildOf(host)) != 0; })) << "no preview inside the host";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(Dpy, child, &a));
    EXPECT_EQ(a.width, 300);
    EXPECT_EQ(a.height, 200);
    std::this_thread::sleep_for(300ms);
    auto first = Grab(child, 300, 200);
    SaveScreen("hosted-preview");
    ASSERT_EQ(first.size(), 300u * 200u);
    size_t lit = 0;
    for (uint32_t pixel : first)
        lit += pixel != 0;
    EXPECT_GT(lit, 500u) << "leaf icons over black";
    EXPECT_LT(lit, first.size() / 2) << "the preview's black background";
    EXPECT_GT(PixelsChangedFrom(Dpy, child, first, 300, 200, 100), 100u) << "the icons drift";
    kill(pid, SIGTERM);
    EXPECT_EQ(Server->Wait(pid, 1000), 0);
}

TEST_F(HostedOnX11, FullScreenHostShowsLeavesOverItsScreenshotUntilTerminated)
{
    Window host = MakeHost(0, 0, 640, 480, ScreenBlue);
    LeaveScreenshot(host, ShotMagenta);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(host));
    pid_t pid = Start({ "-root" }, { std::string("XSCREENSAVER_WINDOW=") + id });
    Window child = 0;
    ASSERT_TRUE(WaitFor([&] { return (child = ChildOf(host)) != 0; })) << "no scene inside the host";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(Dpy, child, &a));
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);

    // The screenshot, not the host's own blue, is the desktop the leaves fall on.
    std::vector<uint32_t> screen;
    ASSERT_TRUE(WaitFor([&] {
        screen = Grab(Root(), 640, 480);
        return Count(screen, ShotMagenta) > screen.size() / 2;
    })) << "the scene does not show the host's screenshot";
    ASSERT_TRUE(WaitFor([&] {
        screen = Grab(Root(), 640, 480);
        return screen.size() - Count(screen, ShotMagenta) > 3000;
    })) << "no leaves over the screenshot";
    SaveScreen("hosted-scene");
    EXPECT_LT(Count(screen, ScreenBlue), 100u);

    // The host owns the input: keys, clicks and moves end nothing, and nothing is grabbed.
    XTestFakeRelativeMotionEvent(Dpy, 40, 30, 0);
    XTestFakeButtonEvent(Dpy, 1, True, 0);
    XTestFakeButtonEvent(Dpy, 1, False, 0);
    KeyCode key = XKeysymToKeycode(Dpy, XK_space);
    XTestFakeKeyEvent(Dpy, key, True, 0);
    XTestFakeKeyEvent(Dpy, key, False, 0);
    XSync(Dpy, False);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Server->Poll(pid), -1) << "input ended the hosted scene";
    EXPECT_EQ(XGrabKeyboard(Dpy, Root(), False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XUngrabKeyboard(Dpy, CurrentTime);

    const auto asked = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    EXPECT_EQ(Server->Wait(pid, 1000), 0) << "SIGTERM ends it at once and cleanly";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_TRUE(WaitFor([&] { return Children(host).empty(); }, 2s)) << "its window went with it";
    EXPECT_EQ(Stderr(), "");
}

TEST_F(HostedOnX11, WrongValuesSayWhyInOneLineAndShowNothing)
{
    Window gone = MakeHost(0, 0, 10, 10, 0);
    XDestroyWindow(Dpy, gone);
    XSync(Dpy, False);
    char goneId[32];
    std::snprintf(goneId, sizeof goneId, "0x%lx", static_cast<unsigned long>(gone));
    struct Case {
        std::vector<std::string> Arguments;
        std::vector<std::string> Environment;
        std::string Line;
    } cases[] = {
        { { "--window-id", "0" }, {}, "leafsaver: --window-id: \"0\" is not a window id\n" },
        { { "--window-id", goneId }, {}, std::string("leafsaver: window ") + goneId + " does not exist\n" },
        { { "--root" }, { "XSCREENSAVER_WINDOW=junk" },
            "leafsaver: XSCREENSAVER_WINDOW: \"junk\" is not a window id\n" },
    };
    const auto before = Children(Root());
    for (const Case& c : cases) {
        std::filesystem::remove(Dir + "/stderr");
        pid_t pid = Start(c.Arguments, c.Environment);
        EXPECT_EQ(Server->Wait(pid, 15000), 1) << c.Line;
        EXPECT_EQ(Stderr(), c.Line);
        EXPECT_EQ(Children(Root()), before) << "a window was made for " << c.Line;
    }
}

} // namespace
