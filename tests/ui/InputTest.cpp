// Input: keys to the focus window with the window system's lParam bits, characters through
// TranslateMessage, mouse messages in client coordinates, double-clicks, capture, focus.
#include "tests/ui/UiFixture.h"

TEST_F(UiTest, FocusChangesSendKillAndSetFocusWithTheOtherWindow)
{
    HWND top = Popup(0, 0, 100, 100);
    HWND a = Child(top, 0, 0, 10, 10);
    HWND b = Child(top, 20, 0, 10, 10);
    SetFocus(a);
    // This drops the messages from creating the windows and from focusing the first child, so the
    // log holds just the focus change under test.
    Seen.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Window, a);
    EXPECT_EQ(Seen[0].Message, UINT(WM_KILLFOCUS));
    // Each message names the other window: the loser is told who gains the focus, the gainer who
    // lost it.
    EXPECT_EQ(Seen[0].WParam, b);
    EXPECT_EQ(Seen[1].Window, b);
    EXPECT_EQ(Seen[1].Message, UINT(WM_SETFOCUS));
    EXPECT_EQ(Seen[1].WParam, a);
    EXPECT_EQ(GetFocus(), b);
}

TEST_F(UiTest, KeysGoToTheFocusWindowAndTranslateGivesCharacters)
{
    HWND top = Popup(0, 0, 100, 100);
    HWND edit = Child(top, 0, 0, 10, 10);
    SetFocus(edit);
    Seen.clear();
    // The 'a' needs no modifier, but '$' is typed as Shift+4, so Shift goes down before the 4 and
    // up after it. Each WM_CHAR comes between its key's down and up because translation acts on
    // the key-down.
    Screen->Type("a$");
    Screen->Pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    // WM_KEYDOWN, WM_KEYUP and WM_CHAR are consecutive values, so one range test keeps exactly
    // these three.
    for (auto& s : Seen)
        if (s.Window == edit && s.Message >= WM_KEYDOWN && s.Message <= WM_CHAR)
            got.push_back({ s.Message, s.WParam });
    std::vector<std::pair<UINT, WPARAM>> expected { { WM_KEYDOWN, 'A' }, { WM_CHAR, 'a' }, { WM_KEYUP, 'A' },
        { WM_KEYDOWN, VK_SHIFT }, { WM_KEYDOWN, '4' }, { WM_CHAR, '$' }, { WM_KEYUP, '4' }, { WM_KEYUP, VK_SHIFT } };
    EXPECT_EQ(got, expected);
    auto ups = SeenOf(WM_KEYUP);
    EXPECT_NE(ups[0].LParam & (LPARAM(1) << 31), 0) << "key-up has the transition bit";
}

TEST_F(UiTest, AltSetsBit29AndMakesSystemKeysAndAltF4Closes)
{
    HWND top = Popup(0, 0, 100, 100);
    SetFocus(top);
    Seen.clear();
    // Alt is not released, so it is still down when F4 arrives. Both presses count as system keys,
    // which gives two WM_SYSKEYDOWN messages, with F4 second.
    Screen->KeyDown(VK_MENU);
    Screen->KeyDown(VK_F4);
    Screen->Pump();
    auto sys = SeenOf(WM_SYSKEYDOWN);
    ASSERT_EQ(sys.size(), 2u);
    EXPECT_EQ(sys[1].WParam, VK_F4);
    EXPECT_NE(sys[1].LParam & KF_ALTDOWN_BIT, 0);
    EXPECT_EQ(SeenOf(WM_CLOSE).size(), 1u);
    EXPECT_FALSE(IsWindow(top)) << "the default close destroys the window";
    // Ctrl+Alt+letter stays a plain key message, with bit 29 set.
    HWND other = Popup(0, 0, 10, 10);
    SetFocus(other);
    Seen.clear();
    // Alt is still held from the first half of the test. Adding Ctrl makes the S an ordinary key
    // message, and since neither modifier is released, the last key-up is the S.
    Screen->KeyDown(VK_CONTROL);
    Screen->Key('S');
    Screen->Pump();
    auto up = SeenOf(WM_KEYUP);
    ASSERT_FALSE(up.empty());
    EXPECT_EQ(up.back().WParam, WPARAM('S'));
    EXPECT_NE(up.back().LParam & KF_ALTDOWN_BIT, 0);
}

TEST_F(UiTest, MouseMessagesGoToTheWindowUnderThePointerInClientCoordinates)
{
    HWND top = Popup(100, 100, 200, 200);
    HWND child = Child(top, 10, 10, 50, 50);
    HWND disabled = Child(top, 100, 100, 50, 50, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    Seen.clear();
    // The child's client origin is at 110, 110 on the screen, so 115, 120 becomes 5, 10 in its
    // coordinates.
    Screen->Click(115, 120);
    Screen->MouseMove(210, 220); // over the disabled child: the parent gets it
    Screen->Pump();
    auto downs = SeenOf(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].Window, child);
    EXPECT_EQ(GET_X_LPARAM(downs[0].LParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].LParam), 10);
    EXPECT_EQ(downs[0].WParam & MK_LBUTTON, MK_LBUTTON);
    auto moves = SeenOf(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().Window, top);
    // The parent starts at 100, so screen x 210 is 110 in its own coordinates.
    EXPECT_EQ(GET_X_LPARAM(moves.back().LParam), 110);
    EXPECT_TRUE(MessagesOf(disabled).size() <= 4u) << "creation messages only";
    EXPECT_EQ(GetForegroundWindow(), top) << "a click activates";
}

TEST_F(UiTest, DoubleClickNeedsTheClassStyleTimeAndPlace)
{
    HWND top = Popup(0, 0, 100, 100);
    Screen->DoubleClick(10, 10);
    Screen->Pump();
    EXPECT_EQ(SeenOf(WM_LBUTTONDBLCLK).size(), 1u);
    // The log is not cleared between the parts, so a count that stays at 1 means no further
    // double-click was produced.
    Screen->Click(10, 10);
    Screen->Advance(600);
    Screen->Click(10, 10);
    Screen->Pump();
    EXPECT_EQ(SeenOf(WM_LBUTTONDBLCLK).size(), 1u) << "too slow";
    // This pause keeps the next click from pairing with the one before it. The last two clicks
    // then differ only in place, 20 pixels apart, with no delay between them.
    Screen->Advance(600);
    Screen->Click(10, 10);
    Screen->Click(30, 10);
    Screen->Pump();
    EXPECT_EQ(SeenOf(WM_LBUTTONDBLCLK).size(), 1u) << "too far";
    (void)top;
}

TEST_F(UiTest, CaptureKeepsMouseMessagesWithTheCapturingWindow)
{
    HWND top = Popup(0, 0, 100, 100);
    HWND button = Child(top, 0, 0, 20, 20);
    SetCapture(button);
    Seen.clear();
    // The point 80, 80 lies outside the 20 by 20 button, so without capture the parent would get
    // the message. The button's origin is the screen's origin, so x stays 80; captured coordinates
    // may exceed the client area.
    Screen->MouseUp(TMouseKey::Left, 80, 80);
    Screen->Pump();
    auto ups = SeenOf(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].Window, button);
    EXPECT_EQ(GET_X_LPARAM(ups[0].LParam), 80);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(UiTest, InputToADisabledTopLevelIsDropped)
{
    HWND owner = Popup(0, 0, 100, 100);
    SetFocus(owner);
    // The window keeps its place as the target of the earlier SetFocus, so the test covers keys as
    // well as clicks.
    EnableWindow(owner, false);
    Seen.clear();
    Screen->Click(10, 10);
    Screen->Key('A', 'a');
    Screen->Pump();
    EXPECT_TRUE(SeenOf(WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(SeenOf(WM_KEYDOWN).empty());
}
