// The starter and the display's idle timer on the headless screen: the starter watches it from
// its start, and each time it fires the configured screensaver starts as with the hot key,
// with the pointer left where it is; the never corner stays the screensaver's own question.
#include "tests/starter/StarterFixture.h"

namespace {

TEST_F(StarterTest, IdleTimerStartsTheSaverWithThePointerLeftAlone)
{
    SetCursorPos(17, 23);
    ASSERT_TRUE(Screen->FireIdleTimer()) << "the starter watches the idle timer from its start";
    Screen->Pump();
    ASSERT_EQ(Started, std::vector<std::string> { "/opt/leaves/leafsaver /s" });
    EXPECT_EQ(Cursor().X, 17);
    EXPECT_EQ(Cursor().Y, 23);
}

TEST_F(StarterTest, IdleTimerStopsAPendingCornerCount)
{
    // The pointer rests in the start corner when the idle timer fires first: one start only.
    MoveTo(0, 0);
    Screen->Advance(100);
    ASSERT_TRUE(Screen->FireIdleTimer());
    Screen->Pump();
    Screen->Advance(1000);
    EXPECT_EQ(Started.size(), 1u);
    EXPECT_FALSE(frmStartScreensaver->timerStart->Enabled());
}

} // namespace
