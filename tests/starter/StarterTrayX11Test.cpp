// The saverstarter program through a working day with a real tray host on a private Xvfb: the
// starter comes up before the panel and docks when it starts, and again after the panel
// restarts; the icon is drawn from the image that fits the panel (trayer's 16 × 22 slot takes
// the 16-pixel monitor, tint2's 32-pixel panel the 32-pixel one); resting the pointer on the
// icon shows the tip in a tooltip that goes when the pointer leaves or a button is pressed.
// Screenshots are written to the build folder for a person to look at.
#include "X11TestInput.h"
#include "X11TestScreen.h"
#include "XvfbServer.h"
#include "platform/gdi/Icon.h"
#include "tests/resources/ResourceFiles.h"

// GoogleTest before Xlib, whose None macro would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct TTrayHost {
    const char* Name;
    bool WindowManager;
    std::vector<std::string> Command;
    int IconSide; // the monitor image the host's slot takes
};

const char* const Tip = "Screensaver Starter";

class StarterTrayDay : public testing::TestWithParam<TTrayHost> {
protected:
    void SetUp() override
    {
        Server = std::make_unique<TXvfbServer>(640, 480);
        Dpy = XOpenDisplay(Server->Name().c_str());
        ASSERT_NE(Dpy, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        char pattern[] = "/tmp/startertray.XXXXXX";
        Dir = mkdtemp(pattern);
        setenv("LEAFSAVER_WINDIR", Dir.c_str(), 1);
        setenv("HOME", Dir.c_str(), 1);
        // tint2's panel: at the bottom, 32 pixels high, the tray alone.
        std::ofstream(Dir + "/tint2rc") << "panel_items = S\npanel_size = 100% 32\n"
                                           "panel_position = bottom center horizontal\nsystray_icon_size = 32\n";
        if (GetParam().WindowManager)
            Server->StartWindowManager();
    }
    void TearDown() override
    {
        if (Starter > 0)
            EndProcess(Starter);
        StopHost();
        XCloseDisplay(Dpy);
        Server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
        unsetenv("LEAFSAVER_WINDIR");
    }

    void StartStarter()
    {
        Starter = Server->Spawn({ LEAF_SAVERSTARTER });
        ASSERT_TRUE(WaitFor([&] { return StarterWindow() != 0; })) << "the starter did not come up";
    }
    void StartHost()
    {
        std::vector<std::string> command = GetParam().Command;
        for (std::string& word : command)
            if (word.rfind("@DIR@", 0) == 0)
                word = Dir + word.substr(5);
        Tray = Server->Spawn(command);
    }
    void StopHost()
    {
        if (Tray > 0)
            EndProcess(Tray);
        Tray = -1;
    }
    // Waits for the icon to be shown in the tray; 0 when it never is.
    Window DockedIcon(std::chrono::milliseconds limit = 30s)
    {
        Window icon = 0;
        WaitFor([&] { return (icon = Viewable(Tip)) != 0 && Parent(icon) != Root(); }, limit);
        return icon && Parent(icon) != Root() ? icon : 0;
    }

    Window Root() const { return DefaultRootWindow(Dpy); }
    std::vector<Window> Children(Window parent) { return ChildWindows(Dpy, parent); }
    Window Parent(Window w)
    {
        Window root = 0, up = 0, *list = nullptr;
        unsigned count = 0;
        if (!XQueryTree(Dpy, w, &root, &up, &list, &count))
            return 0;
        if (list)
            XFree(list);
        return up;
    }
    std::string Name(Window w)
    {
        char* name = nullptr;
        std::string text;
        if (XFetchName(Dpy, w, &name) && name) {
            text = name;
            XFree(name);
        }
        return text;
    }
    std::string ClassOf(Window w)
    {
        XClassHint hint {};
        if (!XGetClassHint(Dpy, w, &hint))
            return {};
        std::string text = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
        return text;
    }
    // A shown window of that title at any depth, or 0.
    Window Viewable(const std::string& title, Window below = 0)
    {
        for (Window w : Children(below ? below : Root())) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(Dpy, w, &a) || a.map_state != IsViewable)
                continue;
            if (Name(w) == title)
                return w;
            if (Window inside = Viewable(title, w))
                return inside;
        }
        return 0;
    }
    Window StarterWindow()
    {
        for (Window w : Children(Root()))
            if (ClassOf(w) == "TfrmStartScreensaver" && Name(w) == "StartScreensaver")
                return w;
        return 0;
    }
    // The shown tooltip: a top-level window of the tooltip class, or 0.
    Window Tooltip()
    {
        for (Window w : Children(Root())) {
            XWindowAttributes a;
            if (ClassOf(w) == "tooltips_class32" && XGetWindowAttributes(Dpy, w, &a) && a.map_state == IsViewable)
                return w;
        }
        return 0;
    }
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
    {
        return WaitUntil(condition, timeout);
    }
    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(Dpy, -1, x, y, 0);
        XSync(Dpy, False);
    }
    struct TBox {
        int X = 0, Y = 0, W = 0, H = 0;
    };
    TBox OnScreen(Window w)
    {
        XWindowAttributes a {};
        XGetWindowAttributes(Dpy, w, &a);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(Dpy, w, Root(), 0, 0, &x, &y, &child);
        return { x, y, a.width, a.height };
    }
    // The screen's pixels, 0x00RRGGBB, row by row.
    // A black screen when it cannot be read, so that pixels can always be looked at.
    std::vector<uint32_t> Screen()
    {
        std::vector<uint32_t> pixels = GrabPixels(Dpy, Root(), 640, 480);
        if (pixels.empty())
            pixels.assign(640 * 480, 0);
        return pixels;
    }
    void SaveScreen(const std::string& name)
    {
        SavePpm(std::string(LEAF_BINARY_DIR) + "/tests/starter/" + name + "-" + GetParam().Name + ".ppm", Screen(), 640,
            480);
    }

    std::unique_ptr<TXvfbServer> Server;
    Display* Dpy = nullptr;
    std::string Dir;
    pid_t Tray = -1;
    pid_t Starter = -1;
};

TIcon MonitorIcon()
{
    const TFormObject form = LoadStoredForm("TfrmStartScreensaver.dfm");
    const TFormObject* holder = form.FindChild("niStartScreensaver");
    if (!holder)
        throw std::runtime_error("no tray icon in the stored form");
    return TIcon::FromIcoBytes(BinaryProperty(*holder, "Icon.Data"));
}

TEST_P(StarterTrayDay, AStarterBeforeThePanelDocksWhenItComesAndAfterEachRestart)
{
    StartStarter();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Viewable(Tip), 0u) << "an icon shows with no tray";

    StartHost();
    Window icon = DockedIcon();
    ASSERT_NE(icon, 0u) << "the icon did not dock when the tray came";
    SaveScreen("tray-docked-late");

    for (int restart = 0; restart < 2; ++restart) {
        StopHost();
        // Nothing of the icon is left on the screen while no tray runs.
        ASSERT_TRUE(WaitFor([&] { return Viewable(Tip) == 0; }, 5s)) << "restart " << restart;
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(Viewable(Tip), 0u) << "restart " << restart;
        StartHost();
        EXPECT_NE(DockedIcon(), 0u) << "the icon did not come back, restart " << restart;
    }
    EXPECT_EQ(Server->Poll(Starter), -1) << "the starter ended";
}

TEST_P(StarterTrayDay, TheIconIsTheImageThatFitsThePanelCentredOnThePanelsBackground)
{
    StartHost();
    Atom selection = XInternAtom(Dpy, "_NET_SYSTEM_TRAY_S0", False);
    ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(Dpy, selection) != 0; })) << "no tray host";
    StartStarter();
    Window icon = DockedIcon();
    ASSERT_NE(icon, 0u);
    std::this_thread::sleep_for(500ms);
    SaveScreen("tray-icon-size");

    const TBox box = OnScreen(icon);
    const int side = std::min(box.W, box.H);
    const TIcon monitor = MonitorIcon();
    const TIconImage* image = monitor.ImageFor(side);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Image.Width(), GetParam().IconSide) << "slot " << box.W << " x " << box.H;
    const int left = box.X + (box.W - side) / 2 + (side - image->Image.Width()) / 2;
    const int top = box.Y + (box.H - side) / 2 + (side - image->Image.Height()) / 2;

    const auto screen = Screen();
    auto at = [&](int x, int y) { return screen[size_t(y) * 640 + x]; };
    int opaque = 0, wrong = 0;
    for (int y = 0; y < image->Image.Height(); ++y)
        for (int x = 0; x < image->Image.Width(); ++x) {
            if (image->Mask.GetPixel(x, y) != clBlack)
                continue;
            ++opaque;
            const COLORREF c = image->Image.GetPixel(x, y);
            const uint32_t expected = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            wrong += at(left + x, top + y) != expected;
        }
    ASSERT_GT(opaque, 0);
    EXPECT_EQ(wrong, 0) << "of " << opaque << " icon pixels at " << left << "," << top;

    // Around the picture the panel shows: the icon window's free corner looks like the panel
    // just beside the icon window, not like a face of its own.
    const uint32_t corner = at(box.X, box.Y);
    const bool besideLeft = box.X > 0 && at(box.X - 1, box.Y) == corner;
    const bool besideRight = box.X + box.W < 640 && at(box.X + box.W, box.Y) == corner;
    EXPECT_TRUE(besideLeft || besideRight) << std::hex << corner;
}

TEST_P(StarterTrayDay, ThePointerRestingOnTheIconShowsTheTipUntilItLeavesOrClicks)
{
    StartHost();
    StartStarter();
    Window icon = DockedIcon();
    ASSERT_NE(icon, 0u);
    const TBox box = OnScreen(icon);
    const int cx = box.X + box.W / 2, cy = box.Y + box.H / 2;

    MoveTo(cx - 1, cy);
    MoveTo(cx, cy);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(Tooltip(), 0u) << "the tip came before the pointer rested";
    Window tip = 0;
    ASSERT_TRUE(WaitFor([&] { return (tip = Tooltip()) != 0; }, 5s)) << "no tooltip";
    EXPECT_EQ(Name(tip), Tip);
    std::this_thread::sleep_for(100ms);
    SaveScreen("tray-tooltip");
    // The tip shows on the screen, clear of the icon.
    const TBox shown = OnScreen(tip);
    EXPECT_GE(shown.X, 0);
    EXPECT_GE(shown.Y, 0);
    EXPECT_LE(shown.X + shown.W, 640);
    EXPECT_LE(shown.Y + shown.H, 480);
    EXPECT_GT(shown.W, 60);
    const bool overlaps
        = shown.X < box.X + box.W && box.X < shown.X + shown.W && shown.Y < box.Y + box.H && box.Y < shown.Y + shown.H;
    EXPECT_FALSE(overlaps);

    MoveTo(320, 240);
    EXPECT_TRUE(WaitFor([&] { return Tooltip() == 0; }, 5s)) << "the tip stayed after the pointer left";

    // Back on the icon; a press takes the tip away (the left button opens nothing).
    MoveTo(cx, cy);
    ASSERT_TRUE(WaitFor([&] { return Tooltip() != 0; }, 5s));
    XTestFakeButtonEvent(Dpy, 1, True, 0);
    XTestFakeButtonEvent(Dpy, 1, False, 0);
    XSync(Dpy, False);
    EXPECT_TRUE(WaitFor([&] { return Tooltip() == 0; }, 5s)) << "the tip stayed after a click";
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(Tooltip(), 0u) << "the tip came back without the pointer moving";
}

INSTANTIATE_TEST_SUITE_P(TrayHosts, StarterTrayDay,
    testing::Values(
        TTrayHost { "trayer", false,
            { "trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "60", "--heighttype",
                "pixel", "--height", "24", "--SetDockType", "false", "--SetPartialStrut", "false" },
            16 },
        TTrayHost { "tint2", true, { "tint2", "-c", "@DIR@/tint2rc" }, 32 }),
    [](const auto& param) { return std::string(param.param.Name); });

} // namespace
