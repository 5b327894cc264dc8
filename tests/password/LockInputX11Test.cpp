// The running leafsaver with a password in force, on a private Xvfb, against programs that try
// to get past it: one that holds the keyboard or the mouse when the screensaver starts, one that
// unmaps the scene, one that maps a window above it later, one that types into the password
// dialog with XSendEvent. The lock holds in each case, says so truthfully while it cannot hold
// the input, and ends only with the right password typed at the keyboard (XTest). Passwords
// with characters beyond Latin-1 are typed through a keymap that has them (xmodmap). PAM is
// wrapped (pam_matrix with the fixture's password file), so no real account is touched.
#include "X11TestScreen.h"
#include "XvfbServer.h"

// GoogleTest (through the fixture) before Xlib, whose None and Bool macros would break it.
#include "tests/password/SaverOnXvfbFixture.h"
#include "tests/password/SaverPasswordOn.h"

#include "provider/dialogs/DialogPrompts.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int W = 800;
constexpr int H = 600;
constexpr const char* SceneTitle = "Tarnwick Autumn";
// Screen colours (0xRRGGBB): the dialog's face and caption bar, the strip that says the screen
// is not locked, and the test's own intruding window.
constexpr unsigned long DialogFace = 0xC0C0C0;
constexpr unsigned long DialogCaptionBar = 0x000080;
constexpr unsigned long Intruder = 0xFF00FF;
constexpr const char* EuroSign = "\xe2\x82\xac";
constexpr const char* CyrillicZhe = "\xd0\xb6";
// Key codes the tests give these characters with xmodmap.
constexpr KeyCode EuroKey = 200;
constexpr KeyCode ZheKey = 201;

// Runs a tool of the X distribution (xdotool, xmodmap) to its end, without the test's
// preloads; its exit status.
int RunTool(const std::vector<std::string>& argv)
{
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("LD_PRELOAD");
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LockInputX11 : public SaverOnXvfbFixture {
protected:
    LockInputX11()
        : SaverOnXvfbFixture(W, H)
    {
    }

    // A window of the test's own with the keyboard focus, as an editor would have it when the
    // screensaver starts; keys that reach it got past the lock.
    void PrepareDesktop()
    {
        XSetWindowBackground(Dpy, Root(), 0x304860);
        XClearWindow(Dpy, Root());
        Other = XCreateSimpleWindow(Dpy, Root(), 40, 40, 240, 120, 0, 0, 0xF0F0E0);
        XStoreName(Dpy, Other, "Notes");
        XSelectInput(Dpy, Other, KeyPressMask);
        XMapWindow(Dpy, Other);
        XSync(Dpy, False);
        ASSERT_TRUE(WaitFor([&] { return Viewable(Other); }));
        FocusOther();
    }

    bool Viewable(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(Dpy, w, &a) && a.map_state == IsViewable;
    }

    // The mapped top-level window with the given title (also inside a window manager's frame),
    // 0 when there is none.
    Window FindMapped(const std::string& title)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(Dpy, Root(), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            if (Viewable(children[i]) && Name(children[i]) == title)
                found = children[i];
            Window r = 0, p = 0, *inner = nullptr;
            unsigned n = 0;
            if (!found && XQueryTree(Dpy, children[i], &r, &p, &inner, &n)) {
                for (unsigned j = 0; j < n && !found; ++j)
                    if (Viewable(inner[j]) && Name(inner[j]) == title)
                        found = inner[j];
                if (inner)
                    XFree(inner);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    XRectangle PlaceOf(Window w)
    {
        XWindowAttributes a {};
        Window child = 0;
        int x = 0, y = 0;
        if (XGetWindowAttributes(Dpy, w, &a))
            XTranslateCoordinates(Dpy, w, Root(), 0, 0, &x, &y, &child);
        return { short(x), short(y), static_cast<unsigned short>(a.width), static_cast<unsigned short>(a.height) };
    }

    unsigned long PixelAt(int x, int y)
    {
        XImage* image = XGetImage(Dpy, Root(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return ~0ul;
        unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    // The screen as a binary PPM beside the test, for a person to look at.
    void Shot(const std::string& name)
    {
        XImage* image = XGetImage(Dpy, Root(), 0, 0, W, H, AllPlanes, ZPixmap);
        if (!image)
            return;
        std::string path = std::string(LEAF_BINARY_DIR) + "/tests/password/" + name + ".ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", W, H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    unsigned long p = XGetPixel(image, x, y);
                    unsigned char rgb[3] = { uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p) };
                    std::fwrite(rgb, 1, 3, f);
                }
            std::fclose(f);
        }
        XDestroyImage(image);
    }

    // Whether the strip saying that the screen is not locked shows across the top.

    // Whether another client holds the keyboard and the pointer: a grab of the test's own is
    // refused. A grab that succeeds is given back at once.
    bool InputHeldElsewhere()
    {
        int keyboard = XGrabKeyboard(Dpy, Other, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (keyboard == GrabSuccess)
            XUngrabKeyboard(Dpy, CurrentTime);
        int pointer
            = XGrabPointer(Dpy, Other, True, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        if (pointer == GrabSuccess)
            XUngrabPointer(Dpy, CurrentTime);
        XSync(Dpy, False);
        return keyboard == AlreadyGrabbed && pointer == AlreadyGrabbed;
    }

    void TapCode(KeyCode code)
    {
        XTestFakeKeyEvent(Dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(Dpy, code, False, CurrentTime);
        XSync(Dpy, False);
    }
    void Tap(KeySym sym)
    {
        KeyCode code = XKeysymToKeycode(Dpy, sym);
        ASSERT_NE(code, 0) << sym;
        TapCode(code);
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Tap(c == '-' ? XK_minus : KeySym(static_cast<unsigned char>(c)));
    }

    // What "xdotool type --window" does for a window without the X focus (for the focused one
    // it uses XTest, which is the keyboard itself to the server): key presses and releases
    // sent with XSendEvent, "\r" as Return.
    void SendKeys(Window target, const std::string& text)
    {
        for (char c : text) {
            KeySym sym = c == '\r' ? XK_Return : c == '-' ? XK_minus : KeySym(static_cast<unsigned char>(c));
            XKeyEvent key {};
            key.display = Dpy;
            key.window = target;
            key.root = Root();
            key.subwindow = None;
            key.time = CurrentTime;
            key.same_screen = True;
            key.keycode = XKeysymToKeycode(Dpy, sym);
            for (int type : { KeyPress, KeyRelease }) {
                key.type = type;
                XSendEvent(Dpy, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                    reinterpret_cast<XEvent*>(&key));
            }
        }
        XSync(Dpy, False);
    }

    // The key presses the test's own window has received since the last call.
    int OtherKeyPresses()
    {
        std::this_thread::sleep_for(200ms);
        XSync(Dpy, False);
        int count = 0;
        XEvent event;
        while (XCheckTypedWindowEvent(Dpy, Other, KeyPress, &event))
            ++count;
        return count;
    }

    // A key typed for the test's own window reaches the lock, whose password dialog comes up.
    // (A key that types nothing: a typing key would be the first character of the password.)
    void KeyReachesTheLock()
    {
        FocusOther();
        Tap(XK_Shift_L);
        EXPECT_EQ(OtherKeyPresses(), 0) << "a key got past the lock";
        EXPECT_TRUE(WaitFor([&] { return FindMapped(PasswordDialogCaption) != 0; }, 5s)) << "the key woke nothing";
    }

    // Starts "leafsaver /s", its standard error going to a file, and waits until its scene is
    // on the screen.
    Window StartSaver()
    {
        ErrorFile = Directory / "stderr.txt";
        Saver = Server->Spawn({ "/bin/sh", "-c", "exec \"$0\" /s 2>\"$1\"", LEAF_LEAFSAVER, ErrorFile.string() });
        Window scene = 0;
        EXPECT_TRUE(WaitFor([&] { return (scene = FindMapped(SceneTitle)) != 0; })) << "no scene";
        EXPECT_EQ(Server->Poll(Saver), -1) << "the program ended by itself";
        return scene;
    }
    // Starts it and waits until the scene holds the keyboard and pointer.
    Window StartLock()
    {
        Window scene = StartSaver();
        EXPECT_TRUE(scene != 0 && WaitFor([&] { return InputHeldElsewhere(); })) << "the scene holds no grabs";
        return scene;
    }

    std::string SaverErrors() const
    {
        std::ifstream file(ErrorFile);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    bool DialogShows(Window dialog)
    {
        XRectangle r = PlaceOf(dialog);
        return r.width > 40 && PixelAt(r.x + 8, r.y + r.height - 8) == DialogFace
            && PixelAt(r.x + r.width - 10, r.y + 10) == DialogCaptionBar;
    }

    // Asks with a key that types nothing (a typing key would be the first character of the password), unless the dialog
    // is up already, and waits until it shows on the screen.
    Window AskForDialog()
    {
        if (FindMapped(PasswordDialogCaption) == 0)
            Tap(XK_Shift_L);
        Window dialog = 0;
        bool shown = WaitFor([&] { return (dialog = FindMapped(PasswordDialogCaption)) != 0 && DialogShows(dialog); });
        EXPECT_TRUE(shown) << "no password dialog above the scene";
        return shown ? dialog : 0;
    }

    // The right password, typed at the keyboard, ends the program with exit code 0.
    void EndWithTheRightPassword(const std::function<void()>& typePassword = {})
    {
        ASSERT_NE(AskForDialog(), 0u);
        if (typePassword)
            typePassword();
        else
            Type("autumn-1");
        Tap(XK_Return);
        EXPECT_EQ(Server->Wait(Saver, 20000), 0) << "the right password did not end the program";
        Saver = -1;
    }

    // Gives "€" and "ж" keys of their own.
    void AddEuroAndZheKeys()
    {
        ASSERT_EQ(RunTool({ "xmodmap", "-e", "keycode " + std::to_string(EuroKey) + " = EuroSign", "-e",
                      "keycode " + std::to_string(ZheKey) + " = Cyrillic_zhe Cyrillic_ZHE" }),
            0);
    }

    std::filesystem::path ErrorFile;
};

// ---- Another program holds the input when the screensaver starts: the lock waits a moment
// for it, locks once it is free, and when it stays held says so and ends with an error code,
// showing nothing.

enum class THeld { Keyboard, Pointer, Both };

class GrabHeldAtStart : public LockInputX11, public testing::WithParamInterface<THeld> {
protected:
    // A popup menu of another program that holds what the case says.
    void HoldInput()
    {
        Holder = XOpenDisplay(Server->Name().c_str());
        ASSERT_NE(Holder, nullptr);
        XSetWindowAttributes attrs {};
        attrs.override_redirect = True;
        Window menu = XCreateWindow(Holder, DefaultRootWindow(Holder), 500, 400, 80, 60, 0, CopyFromParent, InputOutput,
            CopyFromParent, CWOverrideRedirect, &attrs);
        XMapWindow(Holder, menu);
        XSync(Holder, False);
        ASSERT_TRUE(WaitFor([&] { return Viewable(menu); }));
        const THeld held = GetParam();
        if (held != THeld::Pointer)
            ASSERT_EQ(XGrabKeyboard(Holder, menu, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
        if (held != THeld::Keyboard)
            ASSERT_EQ(XGrabPointer(
                          Holder, menu, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
                GrabSuccess);
        XSync(Holder, False);
    }
    void LetGo()
    {
        XUngrabKeyboard(Holder, CurrentTime);
        XUngrabPointer(Holder, CurrentTime);
        XSync(Holder, False);
    }
    void TearDown() override
    {
        if (Holder)
            XCloseDisplay(Holder);
        LockInputX11::TearDown();
    }
    Display* Holder = nullptr;
};

TEST_P(GrabHeldAtStart, LocksOnceTheInputIsFree)
{
    PrepareDesktop();
    HoldInput();
    ErrorFile = Directory / "stderr.txt";
    Saver = Server->Spawn({ "/bin/sh", "-c", "exec \"$0\" /s 2>\"$1\"", LEAF_LEAFSAVER, ErrorFile.string() });
    std::this_thread::sleep_for(500ms);
    LetGo();
    EXPECT_TRUE(WaitFor([&] { return FindMapped(SceneTitle) != 0 && InputHeldElsewhere(); }))
        << "the lock did not take the input once it was free: " << SaverErrors();
    KeyReachesTheLock();
    EndWithTheRightPassword();
}

TEST_P(GrabHeldAtStart, HeldForGoodEndsWithAnErrorAndShowsNothing)
{
    PrepareDesktop();
    HoldInput();
    ErrorFile = Directory / "stderr.txt";
    Saver = Server->Spawn({ "/bin/sh", "-c", "exec \"$0\" /s 2>\"$1\"", LEAF_LEAFSAVER, ErrorFile.string() });
    const int code = Server->Wait(Saver, 30000);
    Saver = -1;
    EXPECT_NE(code, 0) << "a lock that never locked ended with 0";
    EXPECT_NE(code, -1) << "the lock hung";
    EXPECT_NE(SaverErrors().find("cannot lock the screen"), std::string::npos) << SaverErrors();
    EXPECT_EQ(FindMapped(SceneTitle), 0u);
    LetGo();
}

INSTANTIATE_TEST_SUITE_P(X11, GrabHeldAtStart, testing::Values(THeld::Keyboard, THeld::Pointer, THeld::Both),
    [](const testing::TestParamInfo<THeld>& p) {
        return p.param == THeld::Keyboard ? "Keyboard" : p.param == THeld::Pointer ? "Pointer" : "Both";
    });

// ---- Another program unmaps the scene.

TEST_F(LockInputX11, UnmappedSceneMapsItselfAgainAndTakesTheGrabsBack)
{
    PrepareDesktop();
    Window scene = StartLock();
    ASSERT_NE(scene, 0u);
    ASSERT_EQ(RunTool({ "xdotool", "windowunmap", std::to_string(scene) }), 0);
    EXPECT_TRUE(WaitFor([&] { return FindMapped(SceneTitle) == scene && InputHeldElsewhere(); }, 5s))
        << "the scene stays off the screen or without its grabs";
    KeyReachesTheLock();
    EXPECT_EQ(Server->Poll(Saver), -1);
    EndWithTheRightPassword();
}

// ---- A popup of another program (a menu, a notification) mapped after the lock goes below
// the scene, with or without a window manager.

struct TIntruderCase {
    const char* Name;
    bool WindowManager;
};

class WindowMappedLater : public LockInputX11, public testing::WithParamInterface<TIntruderCase> { };

TEST_P(WindowMappedLater, GoesBelowTheScene)
{
    const TIntruderCase& c = GetParam();
    if (c.WindowManager)
        Server->StartWindowManager();
    PrepareDesktop();
    ASSERT_NE(StartLock(), 0u);

    XSetWindowAttributes attrs {};
    attrs.override_redirect = True;
    attrs.background_pixel = Intruder;
    Window popup = XCreateWindow(Dpy, Root(), 300, 200, 200, 150, 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(Dpy, popup);
    XSync(Dpy, False);
    ASSERT_TRUE(WaitFor([&] { return Viewable(popup); }));
    auto hidden = [&] { return PixelAt(400, 275) != Intruder && PixelAt(305, 205) != Intruder; };
    EXPECT_TRUE(WaitFor(hidden, 5s)) << "the window shows above the scene";
    // It stays below: nothing puts it back up.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(hidden());
    Shot(std::string("lock-input-intruder-") + c.Name);
    EXPECT_TRUE(InputHeldElsewhere());
    EndWithTheRightPassword();
}

INSTANTIATE_TEST_SUITE_P(X11, WindowMappedLater,
    testing::Values(TIntruderCase { "WithoutWindowManager", false }, TIntruderCase { "UnderOpenbox", true }),
    [](const testing::TestParamInfo<TIntruderCase>& info) { return std::string(info.param.Name); });

// ---- Input made with XSendEvent.

TEST_F(LockInputX11, InputSentByAnotherProgramIsIgnored)
{
    PrepareDesktop();
    Window scene = StartLock();
    ASSERT_NE(scene, 0u);

    // A key sent to the scene brings up no dialog.
    SendKeys(scene, "q");
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(FindMapped(PasswordDialogCaption), 0u) << "a sent key woke the scene";

    // Keys sent to the dialog do not type into it, nor confirm it: a confirmed try would have
    // grown the dialog by the note of a wrong password, or ended the program.
    Window dialog = AskForDialog();
    ASSERT_NE(dialog, 0u);
    XRectangle place = PlaceOf(dialog);
    SendKeys(dialog, "autumn-1\r");
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(Server->Poll(Saver), -1) << "a sent password ended the program";
    EXPECT_EQ(FindMapped(PasswordDialogCaption), dialog);
    EXPECT_EQ(PlaceOf(dialog).height, place.height) << "a sent Return confirmed the dialog";

    // A made-up note that the scene window was destroyed ends nothing.
    XEvent destroyed {};
    destroyed.xdestroywindow.type = DestroyNotify;
    destroyed.xdestroywindow.event = scene;
    destroyed.xdestroywindow.window = scene;
    XSendEvent(Dpy, scene, False, StructureNotifyMask, &destroyed);
    XSync(Dpy, False);
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(Server->Poll(Saver), -1) << "a sent DestroyNotify ended the program";
    EXPECT_EQ(FindMapped(SceneTitle), scene);
    EXPECT_TRUE(InputHeldElsewhere());

    // Only what is typed at the keyboard counts: had the sent characters gone into the box,
    // this would make "autumn-1autumn-1", a wrong password.
    Type("autumn-1");
    Tap(XK_Return);
    EXPECT_EQ(Server->Wait(Saver, 20000), 0) << "the typed password was not taken alone";
    Saver = -1;
}

// ---- Passwords beyond Latin-1.

TEST_F(LockInputX11, PasswordWithEuroSignAndCyrillicLetterUnlocks)
{
    AddEuroAndZheKeys();
    WritePassword(std::string("autumn-") + EuroSign + CyrillicZhe);
    PrepareDesktop();
    ASSERT_NE(StartLock(), 0u);
    EndWithTheRightPassword([&] {
        Type("autumn-");
        TapCode(EuroKey);
        TapCode(ZheKey);
    });
}

// The keyboard's map changes while the screen is locked (a layout switched, xmodmap): the keys
// type what the new map says.
TEST_F(LockInputX11, KeyboardMapChangedWhileLockedIsFollowed)
{
    WritePassword(std::string("autumn-") + EuroSign + CyrillicZhe);
    PrepareDesktop();
    ASSERT_NE(StartLock(), 0u);
    AddEuroAndZheKeys();
    EndWithTheRightPassword([&] {
        Type("autumn-");
        TapCode(EuroKey);
        TapCode(ZheKey);
    });
}

// The box holds 511 bytes: keys past that are refused with the bell, and the password typed
// up to the limit is taken whole.
TEST_F(LockInputX11, KeysPastTheLimitRingTheBellAndAreRefused)
{
    AddEuroAndZheKeys();
    const std::string start(506, 'a');
    WritePassword(start + EuroSign + CyrillicZhe); // 511 bytes
    PrepareDesktop();
    ASSERT_NE(StartLock(), 0u);

    int xkbEvent = 0, xkbError = 0, major = XkbMajorVersion, minor = XkbMinorVersion, opcode = 0;
    ASSERT_TRUE(XkbQueryExtension(Dpy, &opcode, &xkbEvent, &xkbError, &major, &minor));
    XkbSelectEvents(Dpy, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    int bells = 0;
    auto countBells = [&] {
        XSync(Dpy, False);
        XEvent event;
        while (XCheckTypedEvent(Dpy, xkbEvent, &event))
            bells += reinterpret_cast<XkbAnyEvent&>(event).xkb_type == XkbBellNotify;
        return bells;
    };

    EndWithTheRightPassword([&] {
        Type(start);
        TapCode(EuroKey);
        TapCode(ZheKey);
        EXPECT_EQ(countBells(), 0) << "the bell rang for a password that fits";
        TapCode(ZheKey);
        Tap(XK_b);
        EXPECT_TRUE(WaitFor([&] { return countBells() >= 2; }, 5s)) << "no bell for keys past the limit";
    });
    EXPECT_EQ(countBells(), 2);
}

} // namespace
