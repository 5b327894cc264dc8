// The queue: sending, posting, the order of retrieval, quit codes, registered messages.
#include "tests/ui/UiFixture.h"

// Exercises the message queue through the fixture's recording window. A test sends or posts, then
// either takes messages out itself with PeekMessage or hands control to RunLoop, and compares what
// the window procedure left in Seen. Replies go into Answers before the message they serve is
// delivered. Seen also holds the messages of window creation, so a test clears it or filters it
// before counting.
TEST_F(UiTest, SendRunsAtOnceAndReturnsTheResultPostWaitsForTheLoop)
{
    HWND w = Popup(0, 0, 10, 10);
    Answers[WM_USER + 103] = [](HWND, WPARAM, LPARAM l) -> LRESULT { return l + 1; };
    EXPECT_EQ(SendMessage(w, WM_USER + 103, 0, 41), 42);
    // Drops the creation messages and the sent one, so that the count of 1 below can only be the
    // posted message.
    Seen.clear();
    EXPECT_TRUE(PostMessage(w, WM_USER + 1, 7, 8));
    EXPECT_TRUE(Seen.empty());
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 1));
    DispatchMessage(msg);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].WParam, 7u);
    EXPECT_EQ(Seen[0].LParam, 8);
}

TEST_F(UiTest, MessagesToDeadWindowsAreDropped)
{
    HWND w = Popup(0, 0, 10, 10);
    PostMessage(w, WM_USER, 0, 0);
    DestroyWindow(w);
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
    MSG msg;
    EXPECT_FALSE(PeekMessage(msg, 0, 0, 0, PM_REMOVE)) << "the queued message went with its window";
}

TEST_F(UiTest, RetrievalOrderIsPostedThenQuitThenPaintThenTimer)
{
    HWND w = Popup(0, 0, 10, 10);
    Screen->Pump(); // the first paint
    SetTimer(w, 5, 100);
    Screen->Jump(100); // the timer is due; dispatching it below is up to us
    InvalidateRect(w, nullptr, false);
    // The timer and the paint are already pending when this is posted, so the order checked below
    // cannot come from the order of the requests.
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG msg;
    std::vector<UINT> order;
    while (PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        // Taking WM_PAINT out of the queue does not clear the update region. Without the
        // validation the paint would be reported again and the loop would not get to the timer.
        if (msg.message == WM_PAINT)
            ValidateRect(msg.hwnd, nullptr);
    }
    EXPECT_EQ(order, (std::vector<UINT> { WM_USER, WM_QUIT, WM_PAINT, WM_TIMER }));
}

TEST_F(UiTest, PostQuitMessageEndsTheLoopWithItsCode)
{
    HWND w = Popup(0, 0, 10, 10);
    Answers[WM_USER] = [](HWND, WPARAM, LPARAM) -> LRESULT {
        PostQuitMessage(17);
        return 0;
    };
    PostMessage(w, WM_USER, 0, 0);
    PostMessage(w, WM_USER + 1, 0, 0); // posted before the quit: still handled
    EXPECT_EQ(RunLoop(), 17);
    EXPECT_EQ(SeenOf(WM_USER + 1).size(), 1u);
}

TEST_F(UiTest, RegisteredMessagesAreStablePerNameIgnoringCase)
{
    UINT a = RegisterWindowMessage("TNotifyIcon");
    // 0xC000 to 0xFFFF is the range set aside for registered messages, clear of the WM_USER
    // numbers used elsewhere. The 0 for an empty name lies outside it and means failure.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("tnotifyicon"), a);
    EXPECT_NE(RegisterWindowMessage("Other"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(UiTest, SubclassingReplacesTheProcedureAndCanChainToTheOldOne)
{
    HWND w = Popup(0, 0, 10, 10);
    std::vector<UINT> mine;
    // Declared before the assignment so that the lambda can capture it by reference. It is read
    // when a message arrives, by which time SetWindowProc has returned the old procedure.
    WNDPROC old;
    old = SetWindowProc(w, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        mine.push_back(m);
        return CallWindowProc(old, h, m, wp, lp);
    });
    Seen.clear();
    SendMessage(w, WM_USER + 9, 0, 0);
    EXPECT_EQ(mine, (std::vector<UINT> { WM_USER + 9 }));
    EXPECT_EQ(Seen.size(), 1u);
}
