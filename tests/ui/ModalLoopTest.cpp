// The one modal loop of the window layer: which windows a modal window disables and gives
// back, and what becomes of a quit request that arrives while it runs.
#include "UiFixture.h"

#include "platform/ui/ModalLoop.h"

#include <algorithm>

namespace {

TEST_F(UiTest, ModalLoopEndsOnAQuitAndLeavesItForTheOuterLoop)
{
    HWND w = Popup(0, 0, 50, 50);
    PostMessage(w, WM_USER, 1, 0);
    PostQuitMessage(6);
    PostMessage(w, WM_USER, 2, 0); // posted messages come before the quit
    int ended = 0;
    EXPECT_FALSE(RunModalLoop([&] { return ended > 0; }));
    ASSERT_EQ(SeenOf(WM_USER).size(), 2u);
    // The outer loop gets the same quit with its code.
    EXPECT_EQ(RunLoop(), 6);
}

TEST_F(UiTest, ModalLoopSeesWhatChangedWhileItWaited)
{
    bool done = false;
    std::vector<UINT> dispatched;
    HWND w = Popup(0, 0, 50, 50);
    Screen->Then([&] { PostMessage(w, WM_USER, 0, 0); });
    Screen->Then([&] { done = true; }); // no message comes with this change
    EXPECT_TRUE(RunModalLoop([&] { return done; }, [&](const MSG& msg) {
        dispatched.push_back(msg.message);
        DispatchMessage(msg);
    }));
    EXPECT_FALSE(Screen->HasQueuedActions());
    EXPECT_EQ(std::count(dispatched.begin(), dispatched.end(), UINT(WM_USER)), 1);
    EXPECT_EQ(SeenOf(WM_USER).size(), 1u) << "the caller's dispatch replaces the default one";
}

TEST_F(UiTest, ModalDisablerGivesBackOnlyWhatItTook)
{
    HWND owner = Popup(0, 0, 50, 50);
    HWND other = Popup(60, 0, 50, 50);
    HWND alreadyOff = Popup(120, 0, 50, 50);
    HWND hidden = Popup(180, 0, 50, 50, WS_POPUP);
    HWND modal = Popup(240, 0, 50, 50);
    EnableWindow(alreadyOff, false);
    {
        TModalDisabler ownerOnly;
        ownerOnly.DisableOwner(owner);
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_TRUE(IsWindowEnabled(other));
    }
    EXPECT_TRUE(IsWindowEnabled(owner)) << "given back when the disabler ends";

    TModalDisabler all;
    all.DisableAllBut(modal);
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindowEnabled(other));
    EXPECT_TRUE(IsWindowEnabled(hidden)) << "a hidden window is left alone";
    EXPECT_TRUE(IsWindowEnabled(modal));
    DestroyWindow(other);
    all.Restore();
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindowEnabled(alreadyOff)) << "disabled before, disabled after";
    EnableWindow(owner, false);
    all.Restore(); // a second restore changes nothing
    EXPECT_FALSE(IsWindowEnabled(owner));
}

TEST_F(UiTest, ModalDisablerLeavesAnotherProgramsOwnerAlone)
{
    HWND foreign = Screen->AddForeignWindow("TDisplayDialog", "Display", Bounds(10, 10, 300, 200));
    TModalDisabler disabler;
    disabler.DisableOwner(foreign);
    EXPECT_TRUE(IsWindowEnabled(foreign));
    EXPECT_FALSE(disabler.Disabled(foreign));
}

} // namespace
