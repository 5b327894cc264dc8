// The headless backend's own promises: a waiting loop runs queued actions or stalls loudly,
// queued waits let timers run, and what the user would see is recorded.
#include "platform/sys/TickCount.h"
#include "tests/ui/UiFixture.h"

TEST_F(UiTest, AWaitingLoopWithNothingQueuedStallsInsteadOfHanging)
{
    Popup(0, 0, 10, 10);
    // The popup has no timer and no action is queued, so nothing could ever end the wait. Throwing
    // turns what would be a hung test run into a failure.
    EXPECT_THROW(RunLoop(), EHeadlessStall);
}

TEST_F(UiTest, QueuedActionsAndWaitsDriveALoop)
{
    HWND w = Popup(0, 0, 10, 10);
    SetTimer(w, 1, 100);
    // In 350 ms the 100 ms timer fires at 100, 200 and 300, hence three WM_TIMER messages. The
    // quit is queued behind the wait, so it runs when the virtual clock reads exactly 350.
    Screen->ThenWait(350);
    Screen->Then([] { PostQuitMessage(4); });
    EXPECT_EQ(RunLoop(), 4);
    EXPECT_EQ(SeenOf(WM_TIMER).size(), 3u);
    EXPECT_EQ(Screen->Now(), 350u);
}

TEST_F(UiTest, PreviewLikeChildRepaintsOnItsTimer)
{
    // A disabled child with a 100 ms timer that invalidates with erase: one paint per tick.
    HWND host = Popup(0, 0, 200, 150);
    WNDCLASS wc;
    wc.lpszClassName = "TickClass";
    wc.style = CS_PARENTDC;
    wc.hbrBackground = clBlack;
    int paints = 0;
    // The handler counts paints through a reference to a local, so the window has to be destroyed
    // before the test returns. The queued DestroyWindow does that.
    wc.lpfnWndProc = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE)
            SetTimer(h, 1, 100, [](HWND t, UINT, UINT_PTR, DWORD) { InvalidateRect(t, nullptr, true); });
        if (m == WM_PAINT)
            ++paints;
        // Destroying the preview posts the quit that makes RunLoop return 0. Without it the loop
        // would run out of actions and stall.
        if (m == WM_CLOSE || m == WM_DESTROY) {
            KillTimer(h, 1);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
    HWND preview
        = CreateWindowEx(0, "TickClass", "ZephraSaver", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 200, 150, host);
    ASSERT_NE(preview, 0u);
    UpdateWindow(preview);
    // The baseline is taken after UpdateWindow, so paints from creation are not counted. 1000 ms
    // of 100 ms ticks then gives 10, which includes the tick due at the very end of the wait.
    int before = paints;
    Screen->ThenWait(1000);
    Screen->Then([&] { DestroyWindow(preview); });
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_EQ(paints - before, 10);
    EXPECT_EQ(Screen->Screenshot().GetPixel(100, 100), clBlack);
}

TEST_F(UiTest, MessageBoxesBeepsAndCursorChangesAreRecorded)
{
    HWND w = Popup(0, 0, 10, 10);
    // The prepared answer serves one box only: the next box, with MB_OK, returns IDOK without one.
    Screen->AnswerNextMessageBox(IDNO);
    EXPECT_EQ(MessageBox(w, "Save?", "HotSaver", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(0, "Done", "HotSaver", MB_OK), IDOK);
    ASSERT_EQ(Screen->MessageBoxes().size(), 2u);
    EXPECT_EQ(Screen->MessageBoxes()[0].Text, "Save?");
    EXPECT_EQ(Screen->MessageBoxes()[0].Caption, "HotSaver");
    EXPECT_EQ(Screen->MessageBoxes()[0].Answer, IDNO);
    MessageBeep(0);
    EXPECT_EQ(Screen->Beeps(), (std::vector<UINT> { 0 }));

    // ShowCursor returns the new count, here -1, -2, -1, 0. One show after two hides is therefore
    // not enough.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_FALSE(Screen->CursorVisible());
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_FALSE(Screen->CursorVisible()) << "shown only when the count is back at 0";
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_TRUE(Screen->CursorVisible());
    // The second SetCursor(0) changes nothing, so three calls leave two Shape records.
    SetCursor(0);
    SetCursor(0);
    SetCursor(LoadCursor(IDC_ARROW));
    std::vector<int64_t> shapes;
    for (auto& c : Screen->CursorChanges())
        if (c.Kind == TCursorChangeKind::Shape)
            shapes.push_back(c.Value);
    EXPECT_EQ(shapes, (std::vector<int64_t> { 0, IDC_ARROW })) << "only changes are recorded";
    SetCursorPos(320, 240);
    TPoint p;
    GetCursorPos(p);
    EXPECT_EQ(p, (TPoint { 320, 240 }));
}

TEST_F(UiTest, ScreenMetricsAndTickCountComeFromTheVirtualScreen)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    DWORD t0 = GetTickCount();
    Screen->Advance(1234);
    // Only the difference is compared, so the test does not depend on where the clock starts.
    EXPECT_EQ(GetTickCount() - t0, 1234u);
    EXPECT_EQ(TickCount(), GetTickCount()) << "the process's tick source follows the virtual clock";
}
