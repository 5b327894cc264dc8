// The password check on a real display: a full-screen scene window holds the keyboard and
// pointer grabs, as the running screensaver does; the check brings up the dialog of
// "PASSWORD.CPL" above it; keys typed with XTest go into the dialog, never to the scene nor to
// another program's window; PAM (wrapped) decides.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "PumpMessages.h"
#include "X11TestInput.h"
#include "XvfbServer.h"

#include "leafsaver/saverpassword.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Bmp.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11Backend.h"
#include "platform/ui/x11/X11Capture.h"
#include "platform/ui/x11/X11Window.h"
#include "provider/dialogs/DialogPrompts.h"
#include "tests/password/PamFixture.h"
#include "tests/password/SaverPasswordOn.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

std::vector<UINT> SceneKeys;

LRESULT SceneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_KEYUP)
        SceneKeys.push_back(message);
    return DefWindowProc(window, message, wParam, lParam);
}

class PasswordOnX11 : public PamFixture {
protected:
    static void SetUpTestSuite() { StartServer(false); }
    static void StartServer(bool windowManager)
    {
        Server = std::make_unique<TXvfbServer>(800, 600);
        if (windowManager)
            Server->StartWindowManager();
    }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override
    {
        PamFixture::SetUp();
        SceneKeys.clear();
        TurnOnSaverPassword(Directory);
        if (HasFatalFailure())
            return;

        UseWindowBackend(std::make_unique<TX11Backend>());
        WNDCLASS wc;
        wc.lpszClassName = "TTestScene";
        wc.lpfnWndProc = SceneProc;
        wc.hbrBackground = RGB(160, 80, 20);
        RegisterClass(wc);
        Observer = std::make_unique<TX11Display>();

        // Another program's window, with the keyboard focus before the scene grabs it.
        Other = std::make_unique<TX11Window>(
            *Observer, TX11WindowParams { "TOther", "Other", Bounds(20, 20, 60, 40), TX11Placement::OverrideRedirect });
        XSelectInput(Observer->Handle(), Other->Id(), KeyPressMask | KeyReleaseMask);
        Other->Show();
        Observer->Sync();
        XSetInputFocus(Observer->Handle(), Other->Id(), RevertToParent, CurrentTime);
        Observer->Sync();

        Scene = CreateWindowEx(WS_EX_TOPMOST, "TTestScene", "Tarnwick Autumn", WS_POPUP, 0, 0, 800, 600, 0);
        Backend().SetScreenSaverRunning(true);
        ShowWindow(Scene, SW_SHOW);
        ASSERT_TRUE(PumpUntil([&] { return Backend().InputGrabbed(); }));
        SetFocus(Scene);
        ShowCursor(false);
    }
    void TearDown() override
    {
        if (ScriptTimer)
            KillTimer(0, ScriptTimer);
        Other.reset();
        ShutdownWindowSystem();
        Observer.reset();
        PamFixture::TearDown();
    }

    TX11Backend& Backend() { return static_cast<TX11Backend&>(WindowBackend()); }

    void Tap(KeySym sym) { TapKey(Observer->Handle(), sym); }
    void TypeText(const std::string& text) { TypeKeys(Observer->Handle(), text); }

    HWND Dialog()
    {
        std::string className = "TLeafPasswordDialog";
        std::string caption = PasswordDialogCaption;
        HWND dialog = FindWindow(&className, &caption);
        return dialog != 0 && IsWindowVisible(dialog) ? dialog : 0;
    }

    // The steps play while the check runs its own modal loop, one per timer tick while the
    // dialog is up; a step's keys are handled long before the next tick.
    void Script(std::deque<std::function<void()>> steps)
    {
        Steps = std::move(steps);
        ScriptTimer = SetTimer(0, 0, 400, [this](HWND, UINT, UINT_PTR, DWORD) {
            if (Dialog() == 0 || InStep || GetTickCount() < NotBefore || (NextReady && !NextReady()))
                return;
            // A dialog still up after the script has played out is cancelled, so that a test
            // that went wrong fails instead of waiting for ever.
            if (Steps.empty()) {
                if (++IdleTicks >= 4)
                    Tap(XK_Escape);
                return;
            }
            auto step = std::move(Steps.front());
            Steps.pop_front();
            InStep = true;
            step();
            InStep = false;
        });
    }

    // What happened while the dialog was up.
    void CheckWhileUp()
    {
        ++DialogsSeen;
        KeyboardStillGrabbed = KeyboardStillGrabbed
            && XGrabKeyboard(Observer->Handle(), Other->Id(), True, GrabModeAsync, GrabModeAsync, CurrentTime)
                == AlreadyGrabbed;
        CursorShown = CursorShown && ShowCursor(true) - 1 >= 0;
        ShowCursor(false);
        // The dialog shows above the scene: its grey face is on the screen.
        PumpUntil([] { return false; }, 200ms);
        TPoint corner { 6, 30 };
        ClientToScreen(Dialog(), corner);
        TX11Capture pixel = CaptureDrawable(*Observer, Observer->Root(), corner.X, corner.Y, 1, 1);
        DialogOnTop = DialogOnTop && (pixel.At(0, 0) & 0xFFFFFF) == 0xC0C0C0;
        if (const char* path = std::getenv("LEAF_PASSWORD_X11_SCREENSHOT")) {
            TX11Capture shot = CaptureScreen(*Observer);
            TBitmap bitmap(shot.Width, shot.Height);
            for (int y = 0; y < shot.Height; ++y)
                for (int x = 0; x < shot.Width; ++x) {
                    uint32_t p = shot.At(x, y);
                    bitmap.SetPixel(x, y, RGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)));
                }
            TMemoryStream file;
            WriteBmp(file, bitmap);
            file.SaveToFile(path);
        }
    }

    int OtherKeyPresses()
    {
        Observer->Sync();
        int count = 0;
        XEvent event;
        while (XCheckWindowEvent(Observer->Handle(), Other->Id(), KeyPressMask | KeyReleaseMask, &event))
            ++count;
        return count;
    }

    static std::unique_ptr<TXvfbServer> Server;
    std::unique_ptr<TX11Display> Observer;
    std::unique_ptr<TX11Window> Other;
    HWND Scene = 0;
    UINT_PTR ScriptTimer = 0;
    std::deque<std::function<void()>> Steps;
    int DialogsSeen = 0;
    int IdleTicks = 0;
    bool InStep = false;
    DWORD NotBefore = 0; // a step may hold back the next one until then
    std::function<bool()> NextReady; // and until this holds
    bool KeyboardStillGrabbed = true;
    bool CursorShown = true;
    bool DialogOnTop = true;
};
std::unique_ptr<TXvfbServer> PasswordOnX11::Server;

TEST_F(PasswordOnX11, RightPasswordTypedIntoTheDialogEndsTheCheck)
{
    Script({ [this] {
        CheckWhileUp();
        TypeText("autumn-1");
        Tap(XK_Return);
    } });
    EXPECT_TRUE(VerifySaverPassword(Scene));
    EXPECT_EQ(DialogsSeen, 1);
    EXPECT_TRUE(KeyboardStillGrabbed);
    EXPECT_TRUE(CursorShown);
    EXPECT_TRUE(DialogOnTop);
    EXPECT_TRUE(SceneKeys.empty()) << "a key reached the scene while the dialog was up";
    EXPECT_EQ(OtherKeyPresses(), 0);
    EXPECT_TRUE(Backend().InputGrabbed());
}

TEST_F(PasswordOnX11, WrongPasswordThenEscapeKeepsTheScene)
{
    Script({ [this] {
                CheckWhileUp();
                TypeText("leaves-2");
                Tap(XK_Return);
            },
        [this] {
            CheckWhileUp();
            Tap(XK_Escape);
        } });
    EXPECT_FALSE(VerifySaverPassword(Scene));
    EXPECT_EQ(DialogsSeen, 2);
    EXPECT_TRUE(KeyboardStillGrabbed);
    EXPECT_TRUE(DialogOnTop);
    EXPECT_TRUE(SceneKeys.empty());
    EXPECT_EQ(OtherKeyPresses(), 0);
    EXPECT_TRUE(IsWindowEnabled(Scene));
    EXPECT_TRUE(Backend().InputGrabbed());
}

// After a wrong password the dialog stays up for the failure delay while the scene's timers go
// on; what is typed meanwhile is dropped, not put in front of the next try.
TEST_F(PasswordOnX11, FailureDelayKeepsTheSceneAliveAndDropsTypedKeys)
{
    setenv("LEAFSAVER_PASSWORD_DELAY_MS", "800", 1);
    int sceneTicks = 0;
    SetTimer(Scene, 7, 50, [&](HWND, UINT, UINT_PTR, DWORD) { ++sceneTicks; });
    int ticksAtWrong = 0;
    int ticksAtRight = 0;
    Script({ [&] {
                TypeText("leaves-2");
                Tap(XK_Return);
                TypeText("xyz");
                ticksAtWrong = sceneTicks;
                // After the delay the dialog takes input again and shows its caret: the box of a
                // dialog with a one-line note starts at (145, 73) of its client area.
                NotBefore = GetTickCount() + 1000;
                NextReady = [this] {
                    TPoint caret { 149, 82 };
                    ClientToScreen(Dialog(), caret);
                    Observer->Sync();
                    TX11Capture pixel = CaptureDrawable(*Observer, Observer->Root(), caret.X, caret.Y, 1, 1);
                    return (pixel.At(0, 0) & 0xFFFFFF) == 0;
                };
            },
        [&] {
            ticksAtRight = sceneTicks;
            TypeText("autumn-1");
            Tap(XK_Return);
        } });
    EXPECT_TRUE(VerifySaverPassword(Scene));
    EXPECT_GE(ticksAtRight - ticksAtWrong, 8) << "the scene stood still during the delay";
    EXPECT_TRUE(SceneKeys.empty());
    EXPECT_EQ(OtherKeyPresses(), 0);
}

// The same under a window manager, which manages the dialog but not the scene.
class PasswordOnX11WithWindowManager : public PasswordOnX11 {
protected:
    static void SetUpTestSuite() { StartServer(true); }
};

TEST_F(PasswordOnX11WithWindowManager, DialogShowsAboveTheSceneAndTakesTheKeys)
{
    Script({ [this] {
        CheckWhileUp();
        TypeText("autumn-1");
        Tap(XK_Return);
    } });
    EXPECT_TRUE(VerifySaverPassword(Scene));
    EXPECT_EQ(DialogsSeen, 1);
    EXPECT_TRUE(DialogOnTop);
    EXPECT_TRUE(KeyboardStillGrabbed);
    EXPECT_TRUE(SceneKeys.empty());
    EXPECT_EQ(OtherKeyPresses(), 0);
}

} // namespace
