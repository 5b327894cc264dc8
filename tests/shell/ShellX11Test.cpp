// The leafsaver program on a private Xvfb: the preview as an X child of a host window of the
// test's own, drifting, and ending when the host destroys it; the about dialog of "/c" closed
// with Escape, and transient for the window that was in the foreground when it started; a
// second run-mode start refused; run mode asking a stand-in starter of the test's own whether
// it may show. Screenshots of the preview and the dialog are written to the build folder for
// a person to look at.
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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace {

// A stand-in for the starter, written with plain Xlib from the documented wire protocol: an
// unmapped window of class "TfrmStartScreensaver" and title "StartScreensaver" on a connection
// of its own, served by a thread. It answers the never-corner query (message 1127) with the
// given answer, or never when there is none; other sends are answered 0.
class TStandInStarter {
public:
    TStandInStarter(const std::string& display, std::optional<int32_t> answer)
        : FAnswer(answer)
    {
        FDpy = XOpenDisplay(display.c_str());
        if (!FDpy)
            throw std::runtime_error("cannot open " + display);
        FWindow = XCreateSimpleWindow(FDpy, DefaultRootWindow(FDpy), 0, 0, 50, 50, 0, 0, 0);
        char name[] = "TfrmStartScreensaver";
        XClassHint hint { name, name };
        XSetClassHint(FDpy, FWindow, &hint);
        XStoreName(FDpy, FWindow, "StartScreensaver");
        FRequest = XInternAtom(FDpy, "_LEAF_WM_MESSAGE", False);
        FReply = XInternAtom(FDpy, "_LEAF_WM_REPLY", False);
        XSync(FDpy, False);
        FThread = std::thread([this] { Serve(); });
    }
    ~TStandInStarter()
    {
        FStop = true;
        FThread.join();
        XDestroyWindow(FDpy, FWindow);
        XCloseDisplay(FDpy);
    }
    TStandInStarter(const TStandInStarter&) = delete;
    TStandInStarter& operator=(const TStandInStarter&) = delete;

    int Queries() const { return FQueries; }
    // wParam and lParam of the last query.
    long LastWParam() const { return FWParam; }
    long LastLParam() const { return FLParam; }

private:
    void Serve()
    {
        while (!FStop) {
            while (XPending(FDpy)) {
                XEvent event;
                XNextEvent(FDpy, &event);
                const XClientMessageEvent& m = event.xclient;
                if (event.type != ClientMessage || m.message_type != FRequest || m.format != 32)
                    continue;
                bool query = m.data.l[0] == 1127;
                if (query) {
                    FWParam = m.data.l[1];
                    FLParam = m.data.l[2];
                    ++FQueries;
                }
                Window replyTo = Window(m.data.l[3]);
                if (replyTo == 0 || m.data.l[4] == 0 || (query && !FAnswer))
                    continue;
                XEvent reply {};
                reply.xclient.type = ClientMessage;
                reply.xclient.window = replyTo;
                reply.xclient.message_type = FReply;
                reply.xclient.format = 32;
                reply.xclient.data.l[0] = m.data.l[4];
                reply.xclient.data.l[1] = query ? long(*FAnswer) : 0;
                XSendEvent(FDpy, replyTo, False, 0, &reply);
                XFlush(FDpy);
            }
            pollfd fd { ConnectionNumber(FDpy), POLLIN, 0 };
            poll(&fd, 1, 20);
        }
    }

    std::optional<int32_t> FAnswer;
    Display* FDpy = nullptr;
    Window FWindow = 0;
    Atom FRequest = 0;
    Atom FReply = 0;
    std::thread FThread;
    std::atomic<bool> FStop { false };
    std::atomic<int> FQueries { 0 };
    std::atomic<long> FWParam { -1 };
    std::atomic<long> FLParam { -1 };
};

class ShellOnX11 : public testing::Test {
protected:
    void SetUp() override
    {
        Server = std::make_unique<TXvfbServer>(640, 480);
        Dpy = XOpenDisplay(Server->Name().c_str());
        ASSERT_NE(Dpy, nullptr);
        // Windows of other clients may go while the test looks at them (a window manager's
        // frames, the program's own): such a request fails, it does not end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override
    {
        if (Dpy)
            XCloseDisplay(Dpy);
        Server.reset();
    }

    Window Root() const { return DefaultRootWindow(Dpy); }

    std::vector<Window> Children(Window parent) { return ChildWindows(Dpy, parent); }
    std::string Name(Window w) { return WindowName(Dpy, w); }

    // Waits up to 15 s (the program starts under the sanitizers) for the condition.
    bool WaitFor(const std::function<bool()>& condition) { return WaitUntil(condition, std::chrono::seconds(15)); }
    // Whether the root's children come back to before once a program has ended. The server
    // takes its windows away only when it has seen the connection close, which may be a moment
    // after the process has gone.
    bool RootChildrenBackTo(const std::vector<Window>& before)
    {
        return WaitFor([&] { return Children(Root()) == before; });
    }

    std::vector<uint32_t> Grab(Drawable d, int width, int height) { return GrabPixels(Dpy, d, width, height); }

    // A screenshot of the whole screen as a binary PPM in the build folder.
    void SaveScreen(const std::string& name)
    {
        SavePpm(std::string(LEAF_BINARY_DIR) + "/tests/shell/" + name + ".ppm", Grab(Root(), 640, 480), 640, 480);
    }

    // A window of that title on the screen, at any depth, or 0.
    Window Viewable(const std::string& title) { return FindViewable(Dpy, title); }

    // The foreground window: the window manager's active window, the focus without one.
    Window ActiveWindow()
    {
        if (!Managed)
            return FocusedWindow();
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        if (XGetWindowProperty(Dpy, Root(), XInternAtom(Dpy, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                &type, &format, &count, &after, &data)
                == Success
            && data) {
            if (format == 32 && count == 1)
                active = Window(reinterpret_cast<unsigned long*>(data)[0]);
            XFree(data);
        }
        return active;
    }

    void Activate(Window w)
    {
        if (!Managed) {
            XSetInputFocus(Dpy, w, RevertToParent, CurrentTime);
        } else {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = w;
            event.xclient.message_type = XInternAtom(Dpy, "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2; // a pager: the user asked for it
            XSendEvent(Dpy, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        }
        XSync(Dpy, False);
    }

    void StartWindowManager()
    {
        Server->StartWindowManager();
        Managed = true;
    }

    // Starts "/c" while another program's dialog has the foreground: the about dialog is
    // transient for it, takes the keyboard, closes on Escape and gives the foreground back.
    void AboutOwnedByAnotherProgram(const std::string& screenshot)
    {
        Window display = XCreateSimpleWindow(Dpy, Root(), 40, 40, 360, 300, 0, 0, 0x808080);
        XStoreName(Dpy, display, "Display properties");
        XMapWindow(Dpy, display);
        XSync(Dpy, False);
        ASSERT_TRUE(WaitFor([&] { return Viewable("Display properties") == display; }));
        Activate(display);
        ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == display; }));

        // The handle after /c is what the display dialog passes; the owner is the window in
        // the foreground.
        pid_t pid = Start({ "/c", std::to_string(display) });
        Window dialog = 0;
        ASSERT_TRUE(WaitFor([&] { return (dialog = Viewable("Over...")) != 0; }));
        Window owner = 0;
        ASSERT_TRUE(XGetTransientForHint(Dpy, dialog, &owner)) << "the dialog names an owner";
        EXPECT_EQ(owner, display);

        ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == dialog; })) << "the dialog takes the keyboard";
        EXPECT_EQ(
            AtomNames(Dpy, dialog, "_NET_WM_WINDOW_TYPE"), std::vector<std::string> { "_NET_WM_WINDOW_TYPE_DIALOG" });
        if (Managed) {
            // The form has no border icons and a fixed size.
            std::vector<std::string> allowed;
            ASSERT_TRUE(
                WaitFor([&] { return !(allowed = AtomNames(Dpy, dialog, "_NET_WM_ALLOWED_ACTIONS")).empty(); }));
            auto has = [&](const char* a) { return std::find(allowed.begin(), allowed.end(), a) != allowed.end(); };
            EXPECT_TRUE(has("_NET_WM_ACTION_MOVE"));
            // openbox keeps minimise and close on every framed window whatever the hints say
            // (it ignores those Motif function bits on purpose); maximise and resize it takes away.
            for (const char* a :
                { "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE" })
                EXPECT_FALSE(has(a)) << a << " in " << testing::PrintToString(allowed);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SaveScreen(screenshot);
        TapKey(Dpy, XK_Escape);
        EXPECT_EQ(Server->Wait(pid, 10000), 0);
        EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == display; })) << "the owner has the foreground again";
        XDestroyWindow(Dpy, display);
        XSync(Dpy, False);
    }

    Window FocusedWindow()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(Dpy, &focus, &revert);
        return focus;
    }

    pid_t Start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv { LEAF_LEAFSAVER };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Server->Spawn(argv);
    }

    std::unique_ptr<TXvfbServer> Server;
    Display* Dpy = nullptr;
    bool Managed = false;
};

TEST_F(ShellOnX11, PreviewDriftsInsideTheHostAndEndsWhenTheHostDestroysIt)
{
    for (bool hex : { false, true }) {
        Window host = XCreateSimpleWindow(Dpy, Root(), 100, 80, 300, 200, 0, 0, WhitePixel(Dpy, 0));
        XSelectInput(Dpy, host, SubstructureNotifyMask);
        XMapWindow(Dpy, host);
        XSync(Dpy, False);
        char handle[32];
        std::snprintf(handle, sizeof handle, hex ? "$%lX" : "%lu", static_cast<unsigned long>(host));
        pid_t pid = Start({ "/p", handle });

        Window child = 0;
        ASSERT_TRUE(WaitFor([&] {
            auto list = Children(host);
            child = list.empty() ? 0 : list[0];
            XWindowAttributes a;
            return child && XGetWindowAttributes(Dpy, child, &a) && a.map_state == IsViewable;
        })) << "no preview inside the host for "
            << handle;
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(Dpy, child, &a));
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(a.y, 0);
        EXPECT_EQ(a.width, 300);
        EXPECT_EQ(a.height, 200);
        EXPECT_EQ(a.all_event_masks & (KeyPressMask | ButtonPressMask), 0)
            << "the preview takes no input: clicks reach the host";

        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto first = Grab(child, 300, 200);
        if (!hex)
            SaveScreen("preview-1");
        ASSERT_EQ(first.size(), 300u * 200u);
        size_t lit = 0;
        for (uint32_t pixel : first)
            lit += pixel != 0;
        EXPECT_GT(lit, 500u) << "leaf icons are drawn over black";
        EXPECT_LT(lit, first.size() / 2) << "the background is black";
        EXPECT_GT(PixelsChangedFrom(Dpy, child, first, 300, 200, 100), 100u) << "the icons move";
        if (!hex)
            SaveScreen("preview-2");

        XDestroyWindow(Dpy, child);
        XSync(Dpy, False);
        EXPECT_EQ(Server->Wait(pid, 10000), 0) << "the preview ends with its window";
        XDestroyWindow(Dpy, host);
        XSync(Dpy, False);
    }
}

TEST_F(ShellOnX11, PreviewOfNoWindowShowsNothing)
{
    auto before = Children(Root());
    EXPECT_EQ(Server->Wait(Start({ "/p", "0" }), 15000), 0);
    EXPECT_EQ(Server->Wait(Start({ "/p", "12ab" }), 15000), 0);
    EXPECT_TRUE(RootChildrenBackTo(before)) << "a window was left behind";
}

// How the free-standing preview of "/q" is closed, on a bare server or under openbox.
struct TTestWindowClose {
    const char* Name;
    bool Managed;
    enum { Escape, Click, WindowManagerClose, AltF4 } How;
};

class TestWindowOnX11 : public ShellOnX11, public testing::WithParamInterface<TTestWindowClose> { };

TEST_P(TestWindowOnX11, ManagedWithoutFrameAndClosedByTheUser)
{
    if (GetParam().Managed)
        StartWindowManager();
    pid_t pid = Start({ "/q" });
    Window preview = 0;
    ASSERT_TRUE(WaitFor([&] { return (preview = Viewable("ZephraSaver")) != 0; }));
    XWindowAttributes a {};
    ASSERT_TRUE(XGetWindowAttributes(Dpy, preview, &a));
    EXPECT_FALSE(a.override_redirect) << "a window the window manager keeps";
    EXPECT_EQ(a.width, 152);
    EXPECT_EQ(a.height, 112);
    if (GetParam().Managed) {
        ASSERT_TRUE(WaitFor([&] { return Cardinals(Dpy, preview, "_NET_FRAME_EXTENTS").size() == 4; }))
            << "openbox manages it";
        EXPECT_EQ(Cardinals(Dpy, preview, "_NET_FRAME_EXTENTS"), (std::vector<long> { 0, 0, 0, 0 })) << "with no frame";
        ASSERT_TRUE(WaitFor([&] { return ActiveWindow() == preview; })) << "and makes it the active window";
    } else {
        ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == preview; })) << "it takes the keyboard";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (std::string(GetParam().Name) == "EscapeManaged")
        SaveScreen("test-window-managed");

    switch (GetParam().How) {
    case TTestWindowClose::Escape:
        TapKey(Dpy, XK_Escape);
        break;
    case TTestWindowClose::Click: {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(Dpy, preview, Root(), 76, 56, &x, &y, &child);
        ClickAt(Dpy, x, y);
        break;
    }
    case TTestWindowClose::WindowManagerClose: {
        // What a panel's close button does: it asks the window manager, which sends the
        // window its WM_DELETE_WINDOW.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = preview;
        event.xclient.message_type = XInternAtom(Dpy, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[1] = 2;
        XSendEvent(Dpy, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(Dpy, False);
        break;
    }
    case TTestWindowClose::AltF4:
        TapKey(Dpy, XK_F4, XK_Alt_L);
        break;
    }
    EXPECT_EQ(Server->Wait(pid, 15000), 0) << "the preview ended";
}

INSTANTIATE_TEST_SUITE_P(Ways, TestWindowOnX11,
    testing::Values(TTestWindowClose { "Escape", false, TTestWindowClose::Escape },
        TTestWindowClose { "Click", false, TTestWindowClose::Click },
        TTestWindowClose { "EscapeManaged", true, TTestWindowClose::Escape },
        TTestWindowClose { "ClickManaged", true, TTestWindowClose::Click },
        TTestWindowClose { "WindowManagerClose", true, TTestWindowClose::WindowManagerClose },
        TTestWindowClose { "AltF4", true, TTestWindowClose::AltF4 }),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(ShellOnX11, AboutDialogOfSlashCClosesWithEscape)
{
    pid_t pid = Start({ "/c" });
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (Window w : Children(Root())) {
            XWindowAttributes a;
            if (Name(w) == "Over..." && XGetWindowAttributes(Dpy, w, &a) && a.map_state == IsViewable) {
                dialog = w;
                return true;
            }
        }
        return false;
    }));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(Dpy, dialog, &a));
    EXPECT_EQ(a.width, 221);
    EXPECT_EQ(a.height, 276);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SaveScreen("about");
    ASSERT_TRUE(WaitFor([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(Dpy, &focus, &revert);
        return focus == dialog;
    })) << "the dialog takes the keyboard";
    TapKey(Dpy, XK_Escape);
    EXPECT_EQ(Server->Wait(pid, 10000), 0);
}

TEST_F(ShellOnX11, AboutDialogIsTransientForTheWindowThatStartedIt)
{
    AboutOwnedByAnotherProgram("about-owned");
}

TEST_F(ShellOnX11, AboutDialogIsTransientForTheWindowThatStartedItUnderAWindowManager)
{
    StartWindowManager();
    AboutOwnedByAnotherProgram("about-owned-managed");
}

TEST_F(ShellOnX11, SecondRunModeStartShowsNothing)
{
    Window running = XCreateSimpleWindow(Dpy, Root(), 0, 0, 10, 10, 0, 0, 0);
    XStoreName(Dpy, running, "Tarnwick Autumn");
    XSync(Dpy, False);
    auto before = Children(Root());
    EXPECT_EQ(Server->Wait(Start({ "/s" }), 15000), 0);
    EXPECT_TRUE(RootChildrenBackTo(before)) << "a window was left behind";
}

TEST_F(ShellOnX11, RunModeCoversTheScreenAndEndsOnAKey)
{
    // An empty windows directory: no password is in force.
    char dir[] = "/tmp/leafsaver-shell-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("LEAFSAVER_WINDIR", dir, 1);
    pid_t pid = Start({ "/s" });
    unsetenv("LEAFSAVER_WINDIR");
    Window scene = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (Window w : Children(Root())) {
            XWindowAttributes a;
            if (Name(w) == "Tarnwick Autumn" && XGetWindowAttributes(Dpy, w, &a) && a.map_state == IsViewable) {
                scene = w;
                return true;
            }
        }
        return false;
    }));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(Dpy, scene, &a));
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    SaveScreen("run");
    EXPECT_EQ(Server->Poll(pid), -1) << "the scene keeps running without input";
    TapKey(Dpy, XK_a);
    EXPECT_EQ(Server->Wait(pid, 10000), 0);
    rmdir(dir);
}

struct NeverCornerCase {
    const char* Name;
    std::optional<int32_t> Answer; // none: the starter never answers
    bool SceneShows;
};

void PrintTo(const NeverCornerCase& c, std::ostream* os)
{
    *os << c.Name;
}

class NeverCorner : public ShellOnX11, public testing::WithParamInterface<NeverCornerCase> { };

TEST_P(NeverCorner, RunModeAsksTheStarterBeforeShowingAnything)
{
    // An empty windows directory: no password is in force.
    char dir[] = "/tmp/leafsaver-corner-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    TStandInStarter starter(Server->Name(), GetParam().Answer);
    auto before = Children(Root());
    setenv("LEAFSAVER_WINDIR", dir, 1);
    pid_t pid = Start({ "/s" });
    unsetenv("LEAFSAVER_WINDIR");

    int exitCode = -1;
    bool shown = false;
    // Watches until the scene is up or the program has ended (a send without answer costs
    // the program 200 ms).
    WaitFor([&] {
        shown = shown || Viewable("Tarnwick Autumn") != 0;
        if (!shown)
            exitCode = Server->Poll(pid);
        return shown || exitCode != -1;
    });
    EXPECT_EQ(starter.Queries(), 1) << "one query before anything is shown";
    EXPECT_EQ(starter.LastWParam(), 0);
    EXPECT_EQ(starter.LastLParam(), 0);
    EXPECT_EQ(shown, GetParam().SceneShows);
    if (shown) {
        // Keys until it ends: the scene takes input only once its first leaf has moved.
        WaitFor([&] {
            TapKey(Dpy, XK_a);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return (exitCode = Server->Poll(pid)) != -1;
        });
        if (exitCode == -1)
            exitCode = Server->Wait(pid, 1000);
    } else if (exitCode == -1) {
        exitCode = Server->Wait(pid, 1000);
    } else {
        EXPECT_TRUE(RootChildrenBackTo(before)) << "a window was left behind";
    }
    EXPECT_EQ(exitCode, 0);
    rmdir(dir);
}

// "--lock" locks whatever the starter would answer: it does not ask.
TEST_F(ShellOnX11, LockSwitchLocksWithoutAskingTheStarter)
{
    char dir[] = "/tmp/leafsaver-corner-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    TStandInStarter starter(Server->Name(), 1);
    setenv("LEAFSAVER_WINDIR", dir, 1);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    pid_t pid = Start({ "--lock" });
    unsetenv("LEAFSAVER_WINDIR");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(WaitFor([&] { return Viewable("Tarnwick Autumn") != 0; })) << "the lock shows nothing";
    // The keyboard is the lock's: a grab of the test's own is refused.
    EXPECT_EQ(XGrabKeyboard(Dpy, Root(), True, GrabModeAsync, GrabModeAsync, CurrentTime), AlreadyGrabbed);
    EXPECT_EQ(starter.Queries(), 0) << "the lock asked the starter";
    EXPECT_EQ(Server->Poll(pid), -1);
    EndProcess(pid);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Answers, NeverCorner,
    testing::Values(NeverCornerCase { "Refuses", 1, false }, NeverCornerCase { "RefusesWithAnyNonZero", -1, false },
        NeverCornerCase { "Allows", 0, true }, NeverCornerCase { "NeverAnswers", std::nullopt, true }),
    [](const auto& param) { return std::string(param.param.Name); });

} // namespace
