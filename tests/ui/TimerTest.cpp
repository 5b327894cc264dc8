// Timers on the virtual clock: due order, periods, callbacks, killing and restarting.
#include "tests/ui/UiFixture.h"

// Runs timers on the backend's virtual clock, which moves only as far as a test advances it, so
// firing times can be compared exactly. Advance delivers what falls due on the way, either as
// WM_TIMER recorded in Seen with its time or as a call to the timer's own callback.
TEST_F(UiTest, TimersFireAtTheirVirtualTimesInDueOrder)
{
    HWND w = Popup(0, 0, 10, 10);
    SetTimer(w, 1, 300);
    SetTimer(w, 2, 200);
    Screen->Advance(1000);
    std::vector<std::pair<WPARAM, DWORD>> fired;
    for (auto& s : SeenOf(WM_TIMER))
        fired.push_back({ s.WParam, s.Time });
    // Periods of 300 and 200 both fall due at 600, where timer 1 is expected first. The tick at
    // exactly 1000 belongs to the advance.
    std::vector<std::pair<WPARAM, DWORD>> expected { { 2, 200 }, { 1, 300 }, { 2, 400 }, { 1, 600 }, { 2, 600 },
        { 2, 800 }, { 1, 900 }, { 2, 1000 } };
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(Screen->Now(), 1000u);
}

TEST_F(UiTest, TimerCallbackRunsInsteadOfTheWindowProcedure)
{
    HWND w = Popup(0, 0, 10, 10);
    std::vector<std::pair<UINT_PTR, DWORD>> calls;
    SetTimer(w, 1, 100, [&](HWND h, UINT m, UINT_PTR id, DWORD t) {
        EXPECT_EQ(h, w);
        EXPECT_EQ(m, UINT(WM_TIMER));
        calls.push_back({ id, t });
    });
    Screen->Advance(250);
    EXPECT_EQ(calls, (std::vector<std::pair<UINT_PTR, DWORD>> { { 1, 100 }, { 1, 200 } }));
    EXPECT_TRUE(SeenOf(WM_TIMER).empty());
}

TEST_F(UiTest, KillTimerStopsAndSetTimerAgainRestartsTheCount)
{
    HWND w = Popup(0, 0, 10, 10);
    SetTimer(w, 1, 100);
    Screen->Advance(150);
    SetTimer(w, 1, 100); // restarts at 150
    Screen->Advance(150);
    EXPECT_EQ(SeenOf(WM_TIMER).size(), 2u);
    // The first tick came at 100. Setting the timer again at 150 moves the next from 200 to 250,
    // and the one after, at 350, lies beyond the end at 300.
    EXPECT_EQ(SeenOf(WM_TIMER)[1].Time, 250u);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    Screen->Advance(1000);
    EXPECT_EQ(SeenOf(WM_TIMER).size(), 2u);
}

TEST_F(UiTest, ThreadTimersGetTheirOwnIdentifiersAndShortPeriodsAreRaised)
{
    int a = 0, b = 0;
    UINT_PTR ida = SetTimer(0, 0, 1, [&](HWND, UINT, UINT_PTR, DWORD) { ++a; });
    UINT_PTR idb = SetTimer(0, 0, 50, [&](HWND, UINT, UINT_PTR, DWORD) { ++b; });
    EXPECT_NE(ida, idb);
    Screen->Advance(100);
    // The period of 1 is raised to USER_TIMER_MINIMUM, which is 10, giving 10 calls in 100 rather
    // than 100. After the kill the count stays at 10.
    EXPECT_EQ(a, 100 / int(USER_TIMER_MINIMUM));
    EXPECT_EQ(b, 2);
    KillTimer(0, ida);
    Screen->Advance(100);
    EXPECT_EQ(a, 10);
}

TEST_F(UiTest, DestroyingAWindowEndsItsTimers)
{
    HWND w = Popup(0, 0, 10, 10);
    SetTimer(w, 1, 100);
    DestroyWindow(w);
    EXPECT_FALSE(NextTimerDue().has_value());
}
