// The starter's tray menu on the headless screen: built anew for each right click, chosen
// with the keyboard or the mouse, and replaced by a beep while the settings dialog is open.
#include "platform/ui/Menus.h"
#include "tests/starter/StarterFixture.h"

#include <optional>

namespace {

class TrayMenuTest : public StarterTest {
protected:
    HWND Icon() const { return frmStartScreensaver->niStartScreensaver->WindowHandle(); }
    // A right click on the tray icon; action runs while the menu (or what came instead) waits.
    void RightClickThen(std::function<void()> action)
    {
        Screen->Then(std::move(action));
        ASSERT_TRUE(Screen->TrayMouse(Icon(), 0, WM_RBUTTONDOWN));
        ASSERT_TRUE(Screen->TrayMouse(Icon(), 0, WM_RBUTTONUP));
        Screen->Pump();
    }
    std::optional<TPopupMenuView> Seen;
};

TEST_F(TrayMenuTest, RightClickShowsSettingsBoldThenExitAtThePointer)
{
    SetCursorPos(600, 470);
    RightClickThen([this] {
        Seen = OpenPopupMenu();
        Screen->Key(VK_ESCAPE);
    });
    ASSERT_TRUE(Seen.has_value());
    EXPECT_EQ(Seen->Owner, Icon());
    ASSERT_EQ(Seen->Items.size(), 3u);
    EXPECT_EQ(Seen->Items[0].Text, "&Settings");
    EXPECT_EQ(Seen->Items[0].Id, 105u);
    EXPECT_TRUE(Seen->Items[0].Default);
    EXPECT_TRUE(Seen->Items[1].Separator);
    EXPECT_EQ(Seen->Items[2].Text, "E&xit");
    EXPECT_EQ(Seen->Items[2].Id, 106u);
    EXPECT_FALSE(Seen->Items[2].Default);
    // Opened at the pointer near the bottom-right corner: it stays on the screen.
    EXPECT_LE(Seen->Rect.Right, 640);
    EXPECT_LE(Seen->Rect.Bottom, 480);
    // Dismissed: nothing chosen, and the menu is gone.
    EXPECT_FALSE(OpenPopupMenu().has_value());
    EXPECT_FALSE(frmSettings->Visible());
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(TrayMenuTest, ExitChosenWithItsLetterEndsTheStarter)
{
    RightClickThen([this] { Screen->Key('X', 'x'); });
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(TrayMenuTest, SettingsChosenWithTheMouseOpensTheDialog)
{
    bool shown = false;
    RightClickThen([&] {
        std::optional<TPopupMenuView> menu = OpenPopupMenu();
        ASSERT_TRUE(menu.has_value());
        const TRect item = menu->Items[0].Rect;
        Screen->Then([&] {
            shown = frmSettings->Visible();
            frmSettings->butCancel->Click();
        });
        Screen->Click((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2);
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(frmSettings->Visible());
    EXPECT_TRUE(Screen->Beeps().empty());
}

TEST_F(TrayMenuTest, RightClickWhileTheDialogIsOpenBeepsAndShowsNoMenu)
{
    bool menuSeen = true;
    HWND foreground = 0;
    Screen->Then([&] {
        SetForegroundWindow(MainWindow());
        RightClickThen([&] {
            menuSeen = OpenPopupMenu().has_value();
            foreground = GetForegroundWindow();
            frmSettings->butCancel->Click();
        });
    });
    frmStartScreensaver->ShowSettings();
    EXPECT_FALSE(menuSeen);
    EXPECT_EQ(Screen->Beeps(), std::vector<UINT> { 0 });
    EXPECT_EQ(foreground, frmSettings->Handle());
}

} // namespace
