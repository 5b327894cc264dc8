// The scene run by a screensaver host on the headless screen: inside the host's window at its
// size, its desktop picture from the host's screenshot (else from the screen under the host),
// taking no input and never ending on input, with the display's input left to the host.
#include "SceneFixture.h"

#include "platform/ui/SystemParameters.h"
#include "platform/forms/Timer.h"
#include "platform/sys/Random.h"
#include "platform/ui/WindowSystem.h"

#include <cstdlib>
#include <unistd.h>

namespace {

COLORREF ShotPixel(int x, int y)
{
    return RGB(uint8_t(255 - x % 200), uint8_t(40 + y % 100), 200);
}

class HostedScene : public SceneTest {
protected:
    // A 1024 × 768 screen showing the desktop pattern with a host window at hostRect; the scene
    // is created inside it (or over the whole screen when host is false).
    void StartHosted(bool host, const TRect& hostRect, bool screenshot)
    {
        WinDir = std::filesystem::temp_directory_path() / ("hosted-scene-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(WinDir);
        setenv("LEAFSAVER_WINDIR", WinDir.c_str(), 1);
        Screen = &UseHeadlessBackend(1024, 768);
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                Screen->Desktop().SetPixel(x, y, DesktopPixel(x, y));
        HWND window = 0;
        if (host) {
            window = Screen->AddForeignWindow("xscreensaver", "screensaver", hostRect);
            if (screenshot) {
                TBitmap shot(1024, 768);
                for (int y = 0; y < 768; ++y)
                    for (int x = 0; x < 1024; ++x)
                        shot.SetPixel(x, y, ShotPixel(x, y));
                Screen->SetHostScreenshot(window, shot);
            }
        }
        Host = window;
        SceneHost = { true, window };
        ResetApplication();
        FirstShowPending = true;
        RandSeed = 7;
        Form = Application->CreateForm<TfrmMain>();
        Form->PasswordCheck = [this](HWND) {
            ++PasswordAsked;
            return true;
        };
        Form->Show();
    }
    void TearDown() override
    {
        SceneHost = {};
        SceneTest::TearDown();
    }

    // Feeds every kind of input the scene would end on; the loop must stall instead.
    void InputEndsNothing()
    {
        Screen->Then([&] { Screen->MouseMove(300, 300); });
        Screen->Then([&] { Screen->MouseMove(310, 320); });
        Screen->Then([&] { Screen->Click(310, 320); });
        Screen->Then([&] { Screen->Key('A', 'a'); });
        Screen->ThenWait(500);
        bool stalled = false;
        try {
            Application->Run();
        } catch (const EHeadlessStall&) {
            stalled = true;
        }
        EXPECT_TRUE(stalled) << "input ended the hosted scene";
        EXPECT_EQ(PasswordAsked, 0);
        EXPECT_TRUE(Form->timerNextLeaf->Enabled());
    }

    HWND Host = 0;
    int PasswordAsked = 0;
};

TEST_F(HostedScene, LivesInsideTheHostWindowOverItsScreenshot)
{
    StartHosted(true, Bounds(100, 50, 800, 600), true);
    EXPECT_EQ(GetParent(Form->Handle()), Host);
    EXPECT_TRUE(GetWindowLongPtr(Form->Handle(), GWL_STYLE) & WS_CHILD);
    TRect r;
    ASSERT_TRUE(GetWindowRect(Form->Handle(), r));
    EXPECT_EQ(r, Bounds(100, 50, 800, 600));
    EXPECT_EQ(Form->ScreenWidth(), 800);
    EXPECT_EQ(Form->ScreenHeight(), 600);
    ASSERT_EQ(Background().Width(), 800);
    ASSERT_EQ(Background().Height(), 600);
    // The host's part of its screenshot, not the screen.
    for (auto [x, y] : { std::pair { 0, 0 }, { 799, 0 }, { 0, 599 }, { 799, 599 }, { 321, 123 } })
        EXPECT_EQ(Background().GetPixel(x, y), ShotPixel(100 + x, 50 + y)) << x << "," << y;
    EXPECT_FALSE(ScreenSaverRunning()) << "the host keeps the input";
    InputEndsNothing();
}

TEST_F(HostedScene, WithoutAScreenshotTakesTheScreenUnderTheHost)
{
    StartHosted(true, Bounds(30, 20, 700, 500), false);
    for (auto [x, y] : { std::pair { 0, 0 }, { 699, 499 }, { 250, 111 } })
        EXPECT_EQ(Background().GetPixel(x, y), DesktopPixel(30 + x, 20 + y)) << x << "," << y;
}

TEST_F(HostedScene, OverTheWholeScreenStillLeavesInputToTheHost)
{
    StartHosted(false, {}, false);
    EXPECT_FALSE(GetWindowLongPtr(Form->Handle(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(Form->ScreenWidth(), 1024);
    EXPECT_EQ(Form->ScreenHeight(), 768);
    EXPECT_EQ(Background().GetPixel(500, 400), DesktopPixel(500, 400));
    EXPECT_FALSE(ScreenSaverRunning());
    InputEndsNothing();
}

} // namespace
