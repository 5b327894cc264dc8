// The saverstarter program on a private Xvfb with a real tray host (trayer, and tint2), the
// real CornerHook and the real leafsaver: the start corner, the hot key and the never corner
// driven through XTest; the tray menu opened with a right click on the docked icon, Settings
// and Exit chosen from it; a second starter refused. Screenshots of the menu and the settings
// dialog are written to the build folder for a person to look at.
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

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TScreenPoint {
    int X = 0;
    int Y = 0;
};

// A tray host, started with the test's folder for its files; tint2 waits for a window manager
// before it shows its panel.
struct TTrayHost {
    const char* Name;
    bool WindowManager;
    std::vector<std::string> Command;
};

class StarterOnX11 : public testing::TestWithParam<TTrayHost> {
protected:
    void SetUp() override
    {
        Server = std::make_unique<TXvfbServer>(640, 480);
        Dpy = XOpenDisplay(Server->Name().c_str());
        ASSERT_NE(Dpy, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

        char pattern[] = "/tmp/starterx11.XXXXXX";
        Dir = mkdtemp(pattern);
        // The configured screensaver: the real leafsaver behind a script that records each
        // start with its arguments and how it ended.
        const std::string wrapper = Dir + "/saver.sh";
        std::ofstream(wrapper) << "#!/bin/sh\necho \"start $*\" >> '" << Dir << "/log'\n'" << LEAF_LEAFSAVER
                               << "' \"$@\"\necho \"exit $?\" >> '" << Dir << "/log'\n";
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        std::ofstream(Dir + "/system.ini") << "[boot]\nSCRNSAVE.EXE=" << wrapper << "\n";
        setenv("LEAFSAVER_WINDIR", Dir.c_str(), 1);
        setenv("HOME", Dir.c_str(), 1);

        // tint2's panel: at the bottom, 32 pixels high, the tray alone.
        std::ofstream(Dir + "/tint2rc") << "panel_items = S\npanel_size = 100% 32\n"
                                           "panel_position = bottom center horizontal\nsystray_icon_size = 32\n";
        if (GetParam().WindowManager)
            Server->StartWindowManager();
        std::vector<std::string> command = GetParam().Command;
        for (std::string& word : command)
            if (word.rfind("@DIR@", 0) == 0)
                word = Dir + word.substr(5);
        Tray = Server->Spawn(command);
        Atom selection = XInternAtom(Dpy, "_NET_SYSTEM_TRAY_S0", False);
        ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(Dpy, selection) != 0; })) << "no tray host";
        Starter = Server->Spawn({ LEAF_SAVERSTARTER });
        ASSERT_TRUE(WaitFor([&] { return (Icon = Viewable("Screensaver Starter")) != 0; })) << "the icon never docked";
        ASSERT_TRUE(WaitFor([&] { return StarterWindow() != 0; }));
        // The hook reports once its thread has found the window; give it a moment.
        std::this_thread::sleep_for(300ms);
    }
    void TearDown() override
    {
        if (Starter > 0)
            EndProcess(Starter);
        if (Tray > 0)
            EndProcess(Tray);
        XCloseDisplay(Dpy);
        Server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
        unsetenv("LEAFSAVER_WINDIR");
    }

    Window Root() const { return DefaultRootWindow(Dpy); }

    std::vector<Window> Children(Window parent) { return ChildWindows(Dpy, parent); }
    std::string Name(Window w) { return WindowName(Dpy, w); }
    // A shown window of that title at any depth, or 0.
    Window Viewable(const std::string& title) { return FindViewable(Dpy, title); }
    // A top-level window of that class (and title, when given), mapped or not, or 0.
    Window WindowOfClass(const std::string& className, const char* title = nullptr, bool viewable = false)
    {
        for (Window w : Children(Root())) {
            XClassHint hint {};
            if (!XGetClassHint(Dpy, w, &hint))
                continue;
            bool match = std::string(hint.res_class) == className && (!title || Name(w) == title);
            XFree(hint.res_name);
            XFree(hint.res_class);
            XWindowAttributes a;
            if (match && viewable && !(XGetWindowAttributes(Dpy, w, &a) && a.map_state == IsViewable))
                match = false;
            if (match)
                return w;
        }
        return 0;
    }
    // The starter's main window, mapped or not.
    Window StarterWindow() { return WindowOfClass("TfrmStartScreensaver", "StartScreensaver"); }
    // The open popup menu: a shown top-level window of the menu class.
    Window MenuWindow() { return WindowOfClass("#32768", nullptr, true); }
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
    {
        return WaitUntil(condition, timeout);
    }
    // Pointer moves as a mouse makes them (XTest motion, which the hook sees as raw motion).
    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(Dpy, -1, x, y, 0);
        XSync(Dpy, False);
    }
    TScreenPoint Pointer()
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(Dpy, Root(), &root, &child, &x, &y, &wx, &wy, &mask);
        return { x, y };
    }
    void Key(KeySym sym, bool down) { FakeKey(Dpy, sym, down); }
    void Tap(KeySym sym) { TapKey(Dpy, sym); }
    void HotKey()
    {
        Key(XK_Control_L, true);
        Key(XK_Alt_L, true);
        Tap(XK_s);
        Key(XK_Alt_L, false);
        Key(XK_Control_L, false);
    }
    // A click as a person makes it: the pointer arrives, then the button goes down and up.
    void ClickAt(int x, int y, unsigned button)
    {
        MoveTo(x, y);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(Dpy, button, True, 0);
        XTestFakeButtonEvent(Dpy, button, False, 0);
        XSync(Dpy, False);
    }
    // The centre of a window on the screen.
    TScreenPoint Centre(Window w)
    {
        XWindowAttributes a {};
        XGetWindowAttributes(Dpy, w, &a);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(Dpy, w, Root(), a.width / 2, a.height / 2, &x, &y, &child);
        return { x, y };
    }
    // Where a window's top-left corner lies on the screen.
    TScreenPoint Origin(Window w)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(Dpy, w, Root(), 0, 0, &x, &y, &child);
        return { x, y };
    }
    std::string Log() { return ReadFile(Dir + "/log"); }
    // The process a window says it belongs to (_NET_WM_PID), or 0.
    long PidOf(Window w)
    {
        std::vector<long> pid = Cardinals(Dpy, w, "_NET_WM_PID");
        return pid.size() == 1 ? pid[0] : 0;
    }
    Window SettingsDialog() { return Viewable("Screensaver Starter Settings"); }
    // Closes the shown settings dialog with Escape (Cancel) once it has the keyboard.
    void CancelSettings(Window dialog)
    {
        ASSERT_TRUE(WaitFor([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(Dpy, &focus, &revert);
            return focus == dialog;
        })) << "the dialog takes the keyboard";
        Tap(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return SettingsDialog() == 0; }));
    }

    // Waits for the scene, checks where the pointer is, then ends it with a key.
    void ExpectSceneThenEndIt(int pointerX, int pointerY)
    {
        ASSERT_TRUE(WaitFor([&] { return Viewable("Tarnwick Autumn") != 0; })) << "no scene; log: " << Log();
        TScreenPoint p = Pointer();
        EXPECT_EQ(p.X, pointerX);
        EXPECT_EQ(p.Y, pointerY);
        // Keys end the scene once it has the keyboard; repeat until it has gone.
        EXPECT_TRUE(WaitFor([&] {
            Tap(XK_space);
            return Log().find("exit 0") != std::string::npos;
        })) << Log();
    }

    // A screenshot of the whole screen as a binary PPM in the build folder.
    void SaveScreen(const std::string& name)
    {
        SavePpm(std::string(LEAF_BINARY_DIR) + "/tests/starter/" + name + "-" + GetParam().Name + ".ppm",
            GrabPixels(Dpy, Root(), 640, 480), 640, 480);
    }

    std::unique_ptr<TXvfbServer> Server;
    Display* Dpy = nullptr;
    std::string Dir;
    pid_t Tray = -1;
    pid_t Starter = -1;
    Window Icon = 0;
};

TEST_P(StarterOnX11, PointerRestingInTheStartCornerStartsTheSaverAtTheCentre)
{
    MoveTo(200, 200);
    MoveTo(0, 0);
    ExpectSceneThenEndIt(320, 240);
    EXPECT_EQ(Log().rfind("start /s\n", 0), 0u) << Log();
}

TEST_P(StarterOnX11, HotKeyStartsTheSaverWithThePointerWhereItWas)
{
    MoveTo(100, 150);
    HotKey();
    ExpectSceneThenEndIt(100, 150);
}

TEST_P(StarterOnX11, HotKeyInTheNeverCornerStartsTheSaverWhichShowsNothing)
{
    MoveTo(300, 300);
    MoveTo(639, 479);
    HotKey();
    ASSERT_TRUE(WaitFor([&] { return Log().find("exit ") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "start /s\nexit 0\n");
    EXPECT_EQ(Viewable("Tarnwick Autumn"), 0u);
}

TEST_P(StarterOnX11, TrayMenuOpensSettingsWhichSaveTheCorner)
{
    TScreenPoint icon = Centre(Icon);
    ClickAt(icon.X, icon.Y, 3);
    Window menu = 0;
    ASSERT_TRUE(WaitFor([&] { return (menu = MenuWindow()) != 0; })) << "no menu";
    std::this_thread::sleep_for(200ms);
    SaveScreen("tray-menu");
    XWindowAttributes a {};
    XGetWindowAttributes(Dpy, menu, &a);
    TScreenPoint origin = Origin(menu);
    EXPECT_GE(origin.X, 0);
    EXPECT_GE(origin.Y, 0);
    EXPECT_LE(origin.X + a.width, 640);
    EXPECT_LE(origin.Y + a.height, 480);

    // The first item is Settings.
    ClickAt(origin.X + a.width / 2, origin.Y + 8, 1);
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = Viewable("Screensaver Starter Settings")) != 0; }));
    EXPECT_EQ(MenuWindow(), 0u);
    ASSERT_TRUE(WaitFor([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(Dpy, &focus, &revert);
        return focus == dialog;
    })) << "the dialog takes the keyboard";
    std::this_thread::sleep_for(300ms);
    SaveScreen("settings");

    // The start corner 2 (top right of the left panel), then OK with Enter.
    TScreenPoint d = Origin(dialog);
    ClickAt(d.X + 8 + 124 + 7, d.Y + 8 + 8 + 7, 1);
    // A window manager may hold the click a moment (to focus on click) while keys go on; a
    // person's Enter comes well after the click.
    std::this_thread::sleep_for(300ms);
    Tap(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return Viewable("Screensaver Starter Settings") == 0; }));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Dir + "/win.ini").find("StartCorner=2") != std::string::npos; }))
        << ReadFile(Dir + "/win.ini");
    EXPECT_NE(ReadFile(Dir + "/win.ini").find("NeverCorner=4"), std::string::npos);

    // The new corner is live at once.
    MoveTo(300, 10);
    MoveTo(639, 0);
    ExpectSceneThenEndIt(320, 240);
}

TEST_P(StarterOnX11, AStoredCornerHoldsRightAfterARestart)
{
    std::ofstream(Dir + "/win.ini") << "[HotSaver]\nStartCorner=2\n";
    EndProcess(Starter);
    Starter = -1;
    ASSERT_TRUE(WaitFor([&] { return StarterWindow() == 0; }));
    Starter = Server->Spawn({ LEAF_SAVERSTARTER });
    ASSERT_TRUE(WaitFor([&] { return StarterWindow() != 0; }));
    std::this_thread::sleep_for(300ms);

    // The built-in corner no longer starts anything; the stored one does.
    MoveTo(200, 200);
    MoveTo(0, 0);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Log(), "");
    MoveTo(300, 10);
    MoveTo(639, 0);
    ExpectSceneThenEndIt(320, 240);
}

TEST_P(StarterOnX11, SettingsSwitchOpensTheRunningStartersDialog)
{
    pid_t asking = Server->Spawn({ LEAF_SAVERSTARTER, "--settings" });
    EXPECT_EQ(Server->Wait(asking, 15000), 0) << "the asking copy ends";
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = SettingsDialog()) != 0; })) << "no settings dialog";
    EXPECT_EQ(PidOf(dialog), long(Starter)) << "the running starter's own dialog";

    // Asked again while it is open: still the one dialog.
    asking = Server->Spawn({ LEAF_SAVERSTARTER, "--settings" });
    EXPECT_EQ(Server->Wait(asking, 15000), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(SettingsDialog(), dialog);

    CancelSettings(dialog);
    EXPECT_EQ(Server->Poll(Starter), -1) << "the starter goes on";
}

TEST_P(StarterOnX11, SettingsSwitchStartsAStarterWithItsDialogWhenNoneRuns)
{
    EndProcess(Starter);
    Starter = -1;
    ASSERT_TRUE(WaitFor([&] { return StarterWindow() == 0; }));
    Starter = Server->Spawn({ LEAF_SAVERSTARTER, "--settings" });
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = SettingsDialog()) != 0; })) << "no settings dialog";
    EXPECT_EQ(PidOf(dialog), long(Starter));
    EXPECT_TRUE(WaitFor([&] { return Viewable("Screensaver Starter") != 0; })) << "its icon docks";
    CancelSettings(dialog);
    EXPECT_EQ(Server->Poll(Starter), -1) << "it stays as the starter";
    EXPECT_NE(StarterWindow(), 0u);
}

// The form has no border icons: the window manager is told it is a dialog that can be moved
// and nothing more; openbox (with tint2) then offers neither maximise nor resize.
TEST_P(StarterOnX11, SettingsDialogOffersTheWindowManagerNoBoxes)
{
    pid_t asking = Server->Spawn({ LEAF_SAVERSTARTER, "--settings" });
    EXPECT_EQ(Server->Wait(asking, 15000), 0);
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = SettingsDialog()) != 0; }));
    EXPECT_EQ(AtomNames(Dpy, dialog, "_NET_WM_WINDOW_TYPE"), std::vector<std::string> { "_NET_WM_WINDOW_TYPE_DIALOG" });
    if (GetParam().WindowManager) {
        std::vector<std::string> allowed;
        ASSERT_TRUE(WaitFor([&] { return !(allowed = AtomNames(Dpy, dialog, "_NET_WM_ALLOWED_ACTIONS")).empty(); }))
            << "openbox says what it allows";
        auto has
            = [&](const char* action) { return std::find(allowed.begin(), allowed.end(), action) != allowed.end(); };
        EXPECT_TRUE(has("_NET_WM_ACTION_MOVE"));
        // openbox keeps minimise and close on every framed window whatever the hints say (it
        // ignores those Motif function bits on purpose); maximise and resize it takes away.
        for (const char* action :
            { "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE" })
            EXPECT_FALSE(has(action)) << action << " in " << testing::PrintToString(allowed);
    }
    std::this_thread::sleep_for(300ms);
    SaveScreen("settings-dialog");
    CancelSettings(dialog);
}

TEST_P(StarterOnX11, ExitFromTheMenuEndsTheStarterAndTheIconLeaves)
{
    TScreenPoint icon = Centre(Icon);
    ClickAt(icon.X, icon.Y, 3);
    ASSERT_TRUE(WaitFor([&] { return MenuWindow() != 0; })) << "no menu";
    Tap(XK_x);
    EXPECT_EQ(Server->Wait(Starter, 10000), 0);
    Starter = -1;
    EXPECT_TRUE(WaitFor([&] { return Viewable("Screensaver Starter") == 0; }));
    EXPECT_EQ(StarterWindow(), 0u);
}

TEST_P(StarterOnX11, ASecondStarterEndsAtOnce)
{
    pid_t second = Server->Spawn({ LEAF_SAVERSTARTER });
    EXPECT_EQ(Server->Wait(second, 10000), 0);
    EXPECT_EQ(Server->Poll(Starter), -1) << "the first one still runs";
}

INSTANTIATE_TEST_SUITE_P(TrayHosts, StarterOnX11,
    testing::Values(
        TTrayHost { "trayer", false,
            { "trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "60", "--heighttype",
                "pixel", "--height", "24", "--SetDockType", "false", "--SetPartialStrut", "false" } },
        TTrayHost { "tint2", true, { "tint2", "-c", "@DIR@/tint2rc" } }),
    [](const auto& param) { return std::string(param.param.Name); });

} // namespace
