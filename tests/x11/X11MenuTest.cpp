// Popup menus on a real display: the menu is an override-redirect window at the point it was
// opened at (up and to the left near the bottom-right corner), shows the classic look, holds
// the pointer and keyboard while open, and is driven with XTest: the mouse and keys choose,
// a press on another program's window dismisses and never reaches that window. A menu that
// cannot have the pointer does not open.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "PumpMessages.h"
#include "XvfbServer.h"

#include "platform/ui/Menus.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11Backend.h"
#include "platform/ui/x11/X11Capture.h"
#include "platform/ui/x11/X11Display.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr UINT_PTR Settings = 105;
constexpr UINT_PTR Exit = 106;

// Command ids in the order OwnerProc received them. It is a namespace variable because a window
// procedure carries no test object, so SetUp empties it before each test.
std::vector<WPARAM> Commands;

// Records the id and still passes the message on, so the owner otherwise behaves like a plain
// window.
LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        Commands.push_back(wParam);
    return DefWindowProc(window, message, wParam, lParam);
}

// Integer halves: an edge pair of 10 and 21 gives 15, which is still inside the rectangle.
TPoint Centre(const TRect& r)
{
    return { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 };
}

// Steps run one after the other from a timer while TrackPopupMenu's loop runs; a step that
// answers false is tried again at the next tick. After five seconds the script gives up and
// destroys the menu, which ends the loop.
class TMenuScript {
public:
    explicit TMenuScript(HMENU menu)
        : FMenu(menu)
    {
    }
    ~TMenuScript() { Stop(); }
    // Steps usually capture locals of the test by reference, so those locals must live until Track
    // returns. Returning the script lets calls be chained in running order.
    TMenuScript& Then(std::function<bool()> step)
    {
        FSteps.push_back(std::move(step));
        return *this;
    }
    void Start()
    {
        // The five seconds count from here, not from construction, so a script may be built long
        // before its menu opens.
        FStart = std::chrono::steady_clock::now();
        // The callback holds this, so the script must stay where it is while the timer lives; the
        // destructor stops the timer for that reason.
        FTimer = SetTimer(0, 0, 20, [this](HWND, UINT, UINT_PTR, DWORD) { Tick(); });
    }
    void Stop()
    {
        // Track stops the script and the destructor does so again; the zeroed id makes the second
        // call do nothing.
        if (FTimer)
            KillTimer(0, FTimer);
        FTimer = 0;
    }
    // Says only that each step has answered true, not that the menu has closed.
    bool Finished() const { return FNext == FSteps.size(); }
    bool TimedOut() const { return FTimedOut; }

private:
    void Tick()
    {
        // At most one step advances per tick. Between two steps the menu's loop therefore gets to
        // handle the input the earlier one sent, which a later step may rely on.
        if (FNext < FSteps.size() && FSteps[FNext]())
            ++FNext;
        // Checked even after the last step, so a menu that stays open although all steps ran also
        // counts as a timeout. The flag keeps DestroyMenu from being called again at later ticks.
        if (!FTimedOut && std::chrono::steady_clock::now() - FStart > 5s) {
            FTimedOut = true;
            DestroyMenu(FMenu);
        }
    }

    // Not owned: the script destroys the menu only on a timeout, and otherwise the fixture does.
    HMENU FMenu;
    std::vector<std::function<bool()>> FSteps;
    size_t FNext = 0;
    UINT_PTR FTimer = 0;
    bool FTimedOut = false;
    std::chrono::steady_clock::time_point FStart;
};

class X11Menu : public testing::Test {
protected:
    // One server serves all tests of the suite, so each test has to take away its windows and
    // grabs before the next one starts.
    static void SetUpTestSuite() { Server = std::make_unique<TXvfbServer>(ScreenWidth, ScreenHeight); }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override
    {
        // Installed before the class and the owner window are made, so that both belong to this
        // backend; ShutdownWindowSystem ends it in TearDown.
        UseWindowBackend(std::make_unique<TX11Backend>());
        WNDCLASS wc;
        wc.lpszClassName = "TMenuOwner";
        wc.lpfnWndProc = OwnerProc;
        RegisterClass(wc);
        // The tray starter's hidden window.
        Owner = CreateWindowEx(0, "TMenuOwner", "", WS_POPUP, 0, 0, 0, 0, 0);
        // A second connection to the server. To X it is a different client from the backend, so it
        // can play the other program: its windows and grabs compete with the menu's.
        Observer = std::make_unique<TX11Display>();
        Commands.clear();
        Menu = CreatePopupMenu();
        AppendMenuA(Menu, MF_STRING, Settings, "&Settings");
        AppendMenuA(Menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(Menu, MF_STRING, Exit, "E&xit");
        // The last argument 0 means that Settings is a command id and not a position.
        SetMenuDefaultItem(Menu, UINT(Settings), 0);
        // The pointer starts away from where the menus open.
        XTestFakeMotionEvent(Observer->Handle(), -1, 5, 5, CurrentTime);
        // Waits until the server has moved the pointer, so a menu cannot open with it still where
        // the previous test left it.
        Observer->Sync();
    }
    void TearDown() override
    {
        DestroyMenu(Menu);
        // Other is set only by tests that called MakeOtherWindow. It must go while Observer is
        // still connected, because that connection created it.
        if (Other) {
            XDestroyWindow(Observer->Handle(), Other);
            Observer->Sync();
        }
        ShutdownWindowSystem();
        Observer.reset();
    }

    // The cast holds because SetUp installs a TX11Backend for each test.
    TX11Backend& Backend() { return static_cast<TX11Backend&>(WindowBackend()); }
    Display* Dpy() { return Observer->Handle(); }

    // Runs the menu with the script beside it. TrackPopupMenu blocks until the menu closes, so the
    // script has to be started first. TRUE means the menu opened, not that an item was chosen: the
    // tests that end with Escape also expect TRUE, and they look at Commands to tell the two
    // apart.
    BOOL Track(TMenuScript& script, int x, int y, UINT flags = TPM_RIGHTBUTTON)
    {
        script.Start();
        BOOL result = TrackPopupMenu(Menu, flags, x, y, 0, Owner, nullptr);
        script.Stop();
        // Both are needed: a menu that closes too early leaves steps undone without a timeout, and
        // one that never closes can time out with all steps done.
        EXPECT_FALSE(script.TimedOut());
        EXPECT_TRUE(script.Finished());
        PumpUntil([] { return true; }); // hands over the posted command
        return result;
    }

    // The open menu once its pixels have reached the screen: the bottom-left corner of its
    // raised edge is black and the pixel inside its top-left corner white.
    std::function<bool()> MenuShown(std::optional<TPopupMenuView>& into)
    {
        // The view is refilled at each try. Once the step has succeeded it does not run again, so
        // the last view stays in the caller's variable and can be read after the menu has closed.
        return [this, &into] {
            into = OpenPopupMenu();
            if (!into)
                return false;
            // Reads the root window over the menu's rectangle, so it sees what is really on the
            // screen, and pixel (0, 0) of the shot is the menu's top-left corner.
            TX11Capture shot = CaptureDrawable(
                *Observer, Observer->Root(), into->Rect.Left, into->Rect.Top, into->Rect.Width(), into->Rect.Height());
            return shot.At(0, shot.Height - 1) == 0 && shot.At(1, 1) == 0xFFFFFF;
        };
    }
    // Sync makes sure the server has the motion; the menu itself reads it later, when its loop
    // runs again.
    void MoveTo(TPoint p)
    {
        XTestFakeMotionEvent(Dpy(), -1, p.X, p.Y, CurrentTime);
        Observer->Sync();
    }
    void Press(unsigned button, bool down)
    {
        XTestFakeButtonEvent(Dpy(), button, down, CurrentTime);
        Observer->Sync();
    }
    // The assertion leaves only this function, so a missing key fails the test but the calling
    // step goes on.
    void Tap(KeySym sym)
    {
        KeyCode code = XKeysymToKeycode(Dpy(), sym);
        ASSERT_NE(code, 0) << sym;
        XTestFakeKeyEvent(Dpy(), code, True, CurrentTime);
        XTestFakeKeyEvent(Dpy(), code, False, CurrentTime);
        Observer->Sync();
    }
    // A mapped window of another program that listens for presses.
    Window MakeOtherWindow(int x, int y, int w, int h)
    {
        // Left uninitialised on purpose of the value mask below: Xlib reads just the fields that
        // XCreateWindow's mask names.
        XSetWindowAttributes a;
        a.override_redirect = True;
        a.background_pixel = 0x336699;
        a.event_mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask;
        // Kept in Other so that TearDown can destroy it and PressesOnOther can ask about it; the
        // fixture has room for one such window per test.
        Other = XCreateWindow(Dpy(), Observer->Root(), x, y, unsigned(w), unsigned(h), 0, CopyFromParent, InputOutput,
            CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
        XMapRaised(Dpy(), Other);
        Observer->Sync();
        return Other;
    }
    // Takes the counted presses out of the queue, so a second call counts only new ones. The Sync
    // first brings in what the server has already sent, and XCheckWindowEvent does not wait for
    // more.
    int PressesOnOther()
    {
        Observer->Sync();
        int n = 0;
        XEvent e;
        while (XCheckWindowEvent(Dpy(), Other, ButtonPressMask, &e))
            ++n;
        return n;
    }
    // The X window of the open menu, as the server has it.
    TRect NativeRect(HWND window)
    {
        // Asked through Observer, so the answer is the server's and not the backend's own record.
        // An unknown or vanished window gives an empty rectangle.
        Window id = Backend().NativeId(window);
        XWindowAttributes a {};
        int x = 0, y = 0;
        Window child = 0;
        // The attributes give a position relative to the parent; translating the window's (0, 0)
        // to the root gives screen coordinates, which can be compared with the view's Rect.
        if (!id || !XGetWindowAttributes(Dpy(), id, &a)
            || !XTranslateCoordinates(Dpy(), id, Observer->Root(), 0, 0, &x, &y, &child))
            return {};
        return Bounds(x, y, a.width, a.height);
    }

    static std::unique_ptr<TXvfbServer> Server;
    std::unique_ptr<TX11Display> Observer;
    HWND Owner = 0;
    HMENU Menu = 0;
    Window Other = 0;
};
std::unique_ptr<TXvfbServer> X11Menu::Server;

TEST_F(X11Menu, OpensAtThePointAsAnOverrideRedirectWindowAboveOtherPrograms)
{
    // Covers x 50 to 350 and y 50 to 250, so the menu opened at (120, 90) starts on top of it.
    MakeOtherWindow(50, 50, 300, 200);
    std::optional<TPopupMenuView> view;
    TRect native;
    XWindowAttributes attrs {};
    uint32_t face = 0, edge = 0;
    TMenuScript script(Menu);
    script.Then(MenuShown(view)).Then([&] {
        // Everything about the window is gathered before Escape, because it no longer exists when
        // Track returns.
        native = NativeRect(view->Window);
        XGetWindowAttributes(Dpy(), Backend().NativeId(view->Window), &attrs);
        TX11Capture shot = CaptureDrawable(
            *Observer, Observer->Root(), view->Rect.Left, view->Rect.Top, view->Rect.Width(), view->Rect.Height());
        // Item 2 is Exit: the separator counts as item 1.
        TPoint in = Centre(view->Items[2].Rect);
        // Item rectangles are in screen coordinates, so the menu's origin is subtracted to get a
        // place in the shot. One pixel in from the left edge keeps clear of the text, and the
        // pointer is far away, so the item is not highlighted.
        face = shot.At(view->Items[2].Rect.Left + 1 - view->Rect.Left, in.Y - view->Rect.Top);
        edge = shot.At(view->Rect.Width() - 1, view->Rect.Height() / 2);
        Tap(XK_Escape);
        return true;
    });
    EXPECT_TRUE(Track(script, 120, 90));
    // Stops here if the menu never showed, since the lines below read through the view.
    ASSERT_TRUE(view);
    EXPECT_EQ(native, view->Rect);
    EXPECT_EQ(native.Left, 120);
    EXPECT_EQ(native.Top, 90);
    EXPECT_TRUE(attrs.override_redirect);
    EXPECT_EQ(attrs.map_state, IsViewable);
    EXPECT_EQ(face, 0xC0C0C0u) << "the grey face over the other program's blue window";
    EXPECT_EQ(edge, 0u) << "the black right edge";
    EXPECT_TRUE(Commands.empty());
    EXPECT_EQ(Backend().NativeId(view->Window), 0u) << "the menu's window is gone";
}

TEST_F(X11Menu, TheMouseHighlightsAndChoosesAnItem)
{
    std::optional<TPopupMenuView> view;
    uint32_t bar = 0;
    TMenuScript script(Menu);
    script.Then(MenuShown(view))
        .Then([&] {
            // A step of its own, because the menu can handle the motion only after this tick has
            // returned to its loop.
            MoveTo(Centre(view->Items[2].Rect));
            return true;
        })
        .Then([&] {
            // Highlighted, and the navy bar on the screen.
            const TRect& r = view->Items[2].Rect;
            bar = CaptureDrawable(*Observer, Observer->Root(), r.Left + 1, r.Top + 1, 1, 1).At(0, 0);
            // False until both the menu's state and the screen agree, so the step is repeated
            // while the repaint is still on its way.
            return OpenPopupMenu()->Highlighted == 2 && bar == 0x000080;
        })
        .Then([&] {
            // The pointer still rests on Exit, so the click needs no position.
            Press(1, true);
            Press(1, false);
            return true;
        });
    EXPECT_TRUE(Track(script, 200, 150));
    EXPECT_EQ(bar, 0x000080u);
    EXPECT_EQ(Commands, std::vector<WPARAM> { Exit });
}

TEST_F(X11Menu, KeysChooseTheArrowsAndTheAcceleratorLetter)
{
    std::optional<TPopupMenuView> view;
    TMenuScript arrows(Menu);
    arrows.Then(MenuShown(view)).Then([&] {
        // The first Down goes to Settings and the second passes over the separator to Exit. The
        // keys can be sent together because the server keeps their order.
        Tap(XK_Down);
        Tap(XK_Down);
        Tap(XK_Return);
        return true;
    });
    EXPECT_TRUE(Track(arrows, 200, 150));
    EXPECT_EQ(Commands, std::vector<WPARAM> { Exit });

    // The first menu left Exit in the list, which would spoil the comparison for the second.
    Commands.clear();
    TMenuScript letter(Menu);
    letter.Then(MenuShown(view)).Then([&] {
        // The letter after & in "&Settings" chooses at once, without Return.
        Tap(XK_s);
        return true;
    });
    EXPECT_TRUE(Track(letter, 200, 150));
    EXPECT_EQ(Commands, std::vector<WPARAM> { Settings });
}

TEST_F(X11Menu, APressOnAnotherProgramsWindowDismissesAndNeverReachesIt)
{
    MakeOtherWindow(400, 300, 150, 100);
    std::optional<TPopupMenuView> view;
    TMenuScript script(Menu);
    script.Then(MenuShown(view)).Then([&] {
        // Inside the other window, which spans x 400 to 550 and y 300 to 400, and outside the menu
        // opened at (100, 100).
        MoveTo({ 450, 350 });
        Press(1, true);
        Press(1, false);
        return true;
    });
    EXPECT_TRUE(Track(script, 100, 100));
    EXPECT_TRUE(Commands.empty());
    EXPECT_FALSE(OpenPopupMenu());
    // Zero means the menu's pointer grab took the press.
    EXPECT_EQ(PressesOnOther(), 0);
    // The same click without a menu reaches the window.
    Press(1, true);
    Press(1, false);
    // Shows that the window can receive presses at this very point, so the zero above was the
    // menu's doing.
    EXPECT_EQ(PressesOnOther(), 1);
}

TEST_F(X11Menu, HoldsThePointerAndKeyboardWhileOpenAndLetsThemGoAfter)
{
    Window other = MakeOtherWindow(400, 300, 150, 100);
    std::optional<TPopupMenuView> view;
    // No grab status is -1, so a step that never ran cannot pass for either result.
    int pointerWhileOpen = -1, keyboardWhileOpen = -1;
    TMenuScript script(Menu);
    script.Then(MenuShown(view)).Then([&] {
        pointerWhileOpen
            = XGrabPointer(Dpy(), other, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        keyboardWhileOpen = XGrabKeyboard(Dpy(), other, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        Tap(XK_Escape);
        return true;
    });
    EXPECT_TRUE(Track(script, 100, 100));
    EXPECT_EQ(pointerWhileOpen, AlreadyGrabbed);
    EXPECT_EQ(keyboardWhileOpen, AlreadyGrabbed);
    // The same requests now succeed, which they can only when the menu has released both devices.
    EXPECT_EQ(XGrabPointer(Dpy(), other, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
        GrabSuccess);
    EXPECT_EQ(XGrabKeyboard(Dpy(), other, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XUngrabPointer(Dpy(), CurrentTime);
    XUngrabKeyboard(Dpy(), CurrentTime);
    Observer->Sync();
}

TEST_F(X11Menu, NearTheBottomRightCornerItOpensUpAndToTheLeftOfThePoint)
{
    // Only 2 pixels are left to the right of the point and 3 below it, so the menu has to turn in
    // both directions: its right edge lands on x 638 and its bottom on y 477.
    std::optional<TPopupMenuView> view;
    TRect native;
    TMenuScript script(Menu);
    script.Then(MenuShown(view)).Then([&] {
        native = NativeRect(view->Window);
        Tap(XK_Escape);
        return true;
    });
    EXPECT_TRUE(Track(script, ScreenWidth - 2, ScreenHeight - 3));
    ASSERT_TRUE(view);
    EXPECT_EQ(native, view->Rect);
    EXPECT_EQ(native.Right, ScreenWidth - 2);
    EXPECT_EQ(native.Bottom, ScreenHeight - 3);
}

TEST_F(X11Menu, DoesNotOpenWhileAnotherProgramHoldsThePointer)
{
    Window other = MakeOtherWindow(400, 300, 150, 100);
    // An assertion that ends the test, because without this grab the menu would open and, with no
    // script to close it, block in TrackPopupMenu.
    ASSERT_EQ(XGrabPointer(Dpy(), other, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
        GrabSuccess);
    Observer->Sync();
    EXPECT_FALSE(TrackPopupMenu(Menu, TPM_RIGHTBUTTON, 100, 100, 0, Owner, nullptr));
    EXPECT_FALSE(OpenPopupMenu());
    // Just the owner is left, so the refused menu left no window behind.
    EXPECT_EQ(GetTopLevelWindows(), std::vector<HWND> { Owner });
    // The keyboard it did get is given back.
    EXPECT_EQ(XGrabKeyboard(Dpy(), other, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XUngrabPointer(Dpy(), CurrentTime);
    XUngrabKeyboard(Dpy(), CurrentTime);
    Observer->Sync();
}

} // namespace
