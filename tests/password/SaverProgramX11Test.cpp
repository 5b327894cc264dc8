// The leafsaver program itself in run mode with a password in force, on a private Xvfb: a key
// brings up the password dialog above the leaves; wrong passwords leave the scene running and
// holding the keyboard and pointer; the right one ends the program with exit code 0; while the
// dialog is up, keys typed for a window of the test's own never reach it. PAM is wrapped
// (pam_matrix with the fixture's password file), so no real account is touched. Screenshots of
// the way are written beside the test (saver-password-*.ppm) for a person to look at.
#include "X11TestInput.h"
#include "X11TestScreen.h"
#include "XvfbServer.h"

// GoogleTest (through the fixture) before Xlib, whose None and Bool macros would break it.
#include "tests/password/SaverOnXvfbFixture.h"
#include "tests/password/SaverPasswordOn.h"

#include "provider/dialogs/DialogPrompts.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int W = 800;
constexpr int H = 600;
constexpr const char* SceneTitle = "Tarnwick Autumn";
// The dialog's face and caption bar as the screen shows them (0xRRGGBB).
constexpr unsigned long DialogFace = 0xC0C0C0;
constexpr unsigned long DialogCaptionBar = 0x000080;

struct TScreenShot {
    std::vector<unsigned long> Pixels;
    unsigned long At(int x, int y) const { return Pixels[size_t(y) * W + size_t(x)]; }
};

class PasswordInTheRunningSaver : public SaverOnXvfbFixture {
protected:
    PasswordInTheRunningSaver()
        : SaverOnXvfbFixture(W, H)
    {
    }

    // A desktop of blue-grey checks for the scene to capture, and a window of the test's own
    // with the keyboard focus, as an editor would have it when the screensaver starts.
    void PrepareDesktop()
    {
        GC gc = XCreateGC(Dpy, Root(), 0, nullptr);
        for (int y = 0; y < H; y += 40)
            for (int x = 0; x < W; x += 40) {
                XSetForeground(Dpy, gc, ((x / 40 + y / 40) % 2) ? 0x5080B0 : 0x304860);
                XFillRectangle(Dpy, Root(), gc, x, y, 40, 40);
            }
        XFreeGC(Dpy, gc);
        Other = XCreateSimpleWindow(Dpy, Root(), 40, 40, 240, 120, 0, 0, 0xF0F0E0);
        XStoreName(Dpy, Other, "Notes");
        XSelectInput(Dpy, Other, KeyPressMask | StructureNotifyMask);
        XMapWindow(Dpy, Other);
        XSync(Dpy, False);
        ASSERT_TRUE(WaitFor([&] {
            XWindowAttributes a;
            return XGetWindowAttributes(Dpy, Other, &a) && a.map_state == IsViewable;
        }));
        FocusOther();
    }

    // The mapped window with the given title, 0 when there is none.
    Window FindMapped(const std::string& title) { return FindViewable(Dpy, title); }

    // Where a window lies on the screen.
    XRectangle PlaceOf(Window w)
    {
        XWindowAttributes a {};
        Window child = 0;
        int x = 0, y = 0;
        if (XGetWindowAttributes(Dpy, w, &a))
            XTranslateCoordinates(Dpy, w, Root(), 0, 0, &x, &y, &child);
        return { short(x), short(y), static_cast<unsigned short>(a.width), static_cast<unsigned short>(a.height) };
    }

    // Whether another client holds the keyboard and the pointer: a grab of our own is refused.
    // A grab that succeeds is given back at once.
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

    void Tap(KeySym sym) { TapKey(Dpy, sym); }
    void Type(const std::string& text) { TypeKeys(Dpy, text); }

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

    // The whole screen, also written as a binary PPM beside the test.
    TScreenShot Shot(const std::string& name)
    {
        TScreenShot shot;
        XImage* image = XGetImage(Dpy, Root(), 0, 0, W, H, AllPlanes, ZPixmap);
        if (!image)
            return shot;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                shot.Pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        std::string path = std::string(LEAF_BINARY_DIR) + "/tests/password/" + name + ".ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", W, H);
            for (unsigned long p : shot.Pixels) {
                unsigned char rgb[3] = { uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p) };
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
        return shot;
    }

    // Whether the screen shows the dialog at its place: its own grey face over most of it and
    // its caption bar, not leaves or the desktop.
    static bool DialogShows(const TScreenShot& shot, const XRectangle& r)
    {
        if (shot.Pixels.empty() || r.width < 40 || r.height < 40 || r.x < 0 || r.y < 0 || r.x + r.width > W
            || r.y + r.height > H)
            return false;
        long face = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                face += shot.At(x, y) == DialogFace;
        bool captionBar = shot.At(r.x + r.width - 10, r.y + 10) == DialogCaptionBar;
        return captionBar && face * 2 > long(r.width) * r.height;
    }

    // How many pixels outside the rectangle differ between two screenshots.
    static long ChangedOutside(const TScreenShot& a, const TScreenShot& b, const XRectangle& r)
    {
        long changed = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                changed += !inside && a.At(x, y) != b.At(x, y);
            }
        return changed;
    }

    // Whether the scene goes on outside the rectangle after the screenshot `since`: more than 200
    // pixels change within 8 s. While the leaves fall behind on a slow machine, the pace
    // stretches the launch interval from 1 s up to about 5 s, so a short look could fall
    // between two leaves.
    bool SceneMovesOutside(const TScreenShot& since, const XRectangle& r, const char* shotName)
    {
        return WaitFor([&] { return ChangedOutside(since, Shot(shotName), r) > 200; }, std::chrono::seconds(8));
    }

    // Starts "leafsaver /s" and waits until its scene covers the screen and holds the input.
    Window StartSaver()
    {
        Saver = Server->Spawn({ LEAF_LEAFSAVER, "/s" });
        Window scene = 0;
        bool up = WaitFor([&] {
            scene = FindMapped(SceneTitle);
            XWindowAttributes a {};
            return scene != 0 && XGetWindowAttributes(Dpy, scene, &a) && a.width == ScreenWidth
                && a.height == ScreenHeight && InputHeldElsewhere();
        });
        EXPECT_TRUE(up) << "no scene holding the keyboard and pointer (scene window " << scene << ")";
        EXPECT_EQ(Server->Poll(Saver), -1) << "the program ended by itself";
        return up ? scene : 0;
    }

    // Asks with a key that types nothing (a typing key would be the first character of the password) and waits until
    // the dialog shows on the screen.
    Window AskForDialog()
    {
        Tap(XK_Shift_L);
        Window dialog = 0;
        bool shown = WaitFor([&] {
            dialog = FindMapped(PasswordDialogCaption);
            return dialog != 0 && DialogShows(Shot("saver-password-latest"), PlaceOf(dialog));
        });
        EXPECT_TRUE(shown) << "no password dialog above the scene";
        return shown ? dialog : 0;
    }

    // Moves the pointer a few pixels at a time until the dialog shows.
    Window MoveForDialog()
    {
        Window dialog = 0;
        bool shown = WaitFor([&] {
            XTestFakeRelativeMotionEvent(Dpy, 3, 2, CurrentTime);
            XSync(Dpy, False);
            std::this_thread::sleep_for(100ms);
            dialog = FindMapped(PasswordDialogCaption);
            return dialog != 0 && DialogShows(Shot("saver-password-latest"), PlaceOf(dialog));
        });
        EXPECT_TRUE(shown) << "moving the mouse brings up no password dialog";
        return shown ? dialog : 0;
    }

    // A click at a point of a window.
    void Click(Window w, int x, int y)
    {
        XRectangle r = PlaceOf(w);
        ClickAt(Dpy, r.x + x, r.y + y);
    }

    // Whether the pointer shows a cursor: some pixel of the cursor image is not transparent.
    bool CursorVisible()
    {
        XFixesCursorImage* image = XFixesGetCursorImage(Dpy);
        if (!image)
            return false;
        bool visible = false;
        for (int i = 0; i < image->width * image->height && !visible; ++i)
            visible = (image->pixels[i] >> 24) != 0;
        XFree(image);
        return visible;
    }

    // The right password typed into the dialog ends the program with exit code 0.
    void EndWithTheRightPassword()
    {
        Type("autumn-1");
        Tap(XK_Return);
        EXPECT_EQ(Server->Wait(Saver, 20000), 0);
        Saver = -1;
    }
};

TEST_F(PasswordInTheRunningSaver, WrongPasswordsKeepTheSceneTheRightOneEndsIt)
{
    PrepareDesktop();
    // The test's window takes typed keys while no screensaver runs: the checks below can fail.
    Type("n");
    ASSERT_EQ(OtherKeyPresses(), 1);

    Window scene = StartSaver();
    ASSERT_NE(scene, 0u);
    std::this_thread::sleep_for(2500ms);
    TScreenShot scenery = Shot("saver-password-1-scene");
    EXPECT_EQ(OtherKeyPresses(), 0);

    Window dialog = AskForDialog();
    ASSERT_NE(dialog, 0u);
    XRectangle place = PlaceOf(dialog);
    EXPECT_FALSE(DialogShows(scenery, place)) << "leaves and desktop alone pass for the dialog";
    TScreenShot first = Shot("saver-password-2-dialog");
    EXPECT_EQ(Server->Poll(Saver), -1) << "a key ended the program although a password is in force";
    EXPECT_TRUE(InputHeldElsewhere()) << "the grab was given up for the dialog";

    // Another program takes the focus for its own window and types there: the keys go into
    // the dialog, never to that window. (They make the first try a wrong one.)
    FocusOther();
    Type("q");
    EXPECT_EQ(OtherKeyPresses(), 0) << "a key reached another window while the dialog was up";
    EXPECT_TRUE(InputHeldElsewhere());

    // The leaves go on behind the dialog, which stays above them.
    EXPECT_TRUE(SceneMovesOutside(first, place, "saver-password-3-dialog-later"))
        << "the scene stood still while the dialog was up";
    EXPECT_TRUE(DialogShows(Shot("saver-password-3-dialog-later"), PlaceOf(dialog)))
        << "the scene drew over the dialog";

    // Three wrong tries: the dialog goes, the scene stays, still holding the input.
    Tap(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return PlaceOf(dialog).height > place.height; }))
        << "the dialog shows no note after a wrong password";
    Shot("saver-password-4-wrong-once");
    XRectangle grown = PlaceOf(dialog);
    Type("leaves-2");
    Tap(XK_Return);
    Type("maple-3");
    Tap(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return FindMapped(PasswordDialogCaption) == 0; }))
        << "the dialog is still up after three wrong passwords";
    EXPECT_EQ(Server->Poll(Saver), -1) << "a wrong password ended the program";
    EXPECT_EQ(FindMapped(SceneTitle), scene) << "the scene window went away";
    EXPECT_TRUE(InputHeldElsewhere()) << "the scene no longer holds the keyboard and pointer";
    EXPECT_EQ(OtherKeyPresses(), 0);
    EXPECT_TRUE(WaitFor([&] { return !DialogShows(Shot("saver-password-5-refused"), grown); }, 3s))
        << "the dialog's picture stays on the screen";
    TScreenShot resumed = Shot("saver-password-5-refused");
    EXPECT_TRUE(SceneMovesOutside(resumed, XRectangle {}, "saver-password-6-refused-later"))
        << "the scene does not go on after the refusal";

    // The next key asks again; the right password ends the program.
    ASSERT_NE(AskForDialog(), 0u);
    EndWithTheRightPassword();

    // With the screensaver gone (the server lets go of its grabs when it sees the connection
    // close) the test's window takes keys again.
    ASSERT_TRUE(WaitFor([&] { return FindMapped(SceneTitle) == 0 && !InputHeldElsewhere(); }));
    FocusOther();
    Type("y");
    EXPECT_EQ(OtherKeyPresses(), 1);
}

// Under a window manager, which manages the dialog's window but not the full-screen scene, the
// dialog still shows above the leaves and takes the password.
TEST_F(PasswordInTheRunningSaver, UnderAWindowManagerTheDialogShowsAboveTheLeaves)
{
    Server->StartWindowManager();
    PrepareDesktop();
    Window scene = StartSaver();
    ASSERT_NE(scene, 0u);
    std::this_thread::sleep_for(1500ms);
    Window dialog = AskForDialog();
    ASSERT_NE(dialog, 0u);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(DialogShows(Shot("saver-password-wm-dialog"), PlaceOf(dialog)));
    EXPECT_TRUE(InputHeldElsewhere());
    FocusOther();
    Type("q");
    Tap(XK_BackSpace);
    EXPECT_EQ(OtherKeyPresses(), 0) << "a key reached another window while the dialog was up";

    // Cancelled, the dialog goes; the window manager may hand the focus on, but the scene keeps
    // the keyboard, and the next key asks again.
    Tap(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return FindMapped(PasswordDialogCaption) == 0; }));
    EXPECT_EQ(Server->Poll(Saver), -1);
    EXPECT_NE(FindMapped(SceneTitle), 0u);
    EXPECT_TRUE(InputHeldElsewhere());
    // The dialog shows on the screen again: the lock's window that holds it is on top.
    ASSERT_NE(AskForDialog(), 0u);
    EXPECT_EQ(OtherKeyPresses(), 0) << "a key reached another window after the dialog";
    EndWithTheRightPassword();
}

// The mouse: a move brings up the dialog, with a cursor to click its buttons with; Cancel puts
// the scene back with the cursor hidden; OK after the right password ends the program.
TEST_F(PasswordInTheRunningSaver, MouseBringsUpTheDialogAndItsButtonsTakeClicks)
{
    // The dialog's buttons in its own coordinates, as it lays them out without a note.
    constexpr int OkX = 226, CancelX = 307, ButtonsY = 105;
    PrepareDesktop();
    ASSERT_NE(StartSaver(), 0u);
    std::this_thread::sleep_for(1000ms);
    EXPECT_FALSE(CursorVisible()) << "the scene shows a cursor";

    Window dialog = MoveForDialog();
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(CursorVisible()) << "no cursor while the dialog is up";
    XRectangle place = PlaceOf(dialog);
    Click(dialog, CancelX, ButtonsY);
    ASSERT_TRUE(WaitFor([&] { return FindMapped(PasswordDialogCaption) == 0; })) << "Cancel did not close the dialog";
    EXPECT_EQ(Server->Poll(Saver), -1) << "Cancel ended the program";
    EXPECT_TRUE(InputHeldElsewhere());
    EXPECT_TRUE(WaitFor([&] { return !CursorVisible(); }, 2s)) << "the cursor stays after the dialog";
    EXPECT_TRUE(WaitFor([&] { return !DialogShows(Shot("saver-password-mouse-cancelled"), place); }, 3s))
        << "the dialog's picture stays on the screen";

    dialog = MoveForDialog();
    ASSERT_NE(dialog, 0u);
    Type("autumn-1");
    Shot("saver-password-mouse-typed");
    Click(dialog, OkX, ButtonsY);
    EXPECT_EQ(Server->Wait(Saver, 20000), 0);
    Saver = -1;
}

// A user who types the password straight onto the screensaver, before the dialog shows, loses
// nothing of it: the key that woke the lock is its first character.
TEST_F(PasswordInTheRunningSaver, PasswordTypedBeforeTheDialogShowsIsTaken)
{
    PrepareDesktop();
    ASSERT_NE(StartSaver(), 0u);
    std::this_thread::sleep_for(1000ms);
    // The first key both wakes the lock and is the password's first character.
    Type("autumn-1");
    Tap(XK_Return);
    EXPECT_EQ(Server->Wait(Saver, 20000), 0) << "typed-ahead keys were lost";
    Saver = -1;
}

} // namespace
