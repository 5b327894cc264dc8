// Popup menus on the headless screen: the records, opening at the cursor and reading the open
// menu, choosing with the mouse and the keys, dismissing, placement near the screen edges,
// what the menu looks like, and the failures.
#include "platform/ui/Menus.h"
#include "tests/ui/UiFixture.h"

#include <algorithm>
#include <optional>

namespace {

constexpr UINT_PTR Settings = 105;
constexpr UINT_PTR Exit = 106;

// Item rectangles are in screen coordinates, so the result can be passed straight to Click or
// MouseMove. Integer division rounds down: edges 10 and 31 give 20.
TPoint Centre(const TRect& r)
{
    return { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 };
}

// Pixels of a rectangle (screen coordinates) of the open menu's window.
COLORREF MenuPixel(const TPopupMenuView& view, int x, int y)
{
    // The bitmap starts at the menu's own corner, so the menu's screen position is subtracted
    // first. The mask drops the top byte, so results compare equal to plain colour constants. The
    // menu's window must still exist, so call this from a queued action before the menu closes.
    return GetBackingBitmap(view.Window)->GetPixel(x - view.Rect.Left, y - view.Rect.Top) & 0xFFFFFF;
}

// A pixel is dark when its three components add up to less than 288, an average under 96. Black
// text counts; the silver face (3 * 192 = 576) does not. Navy adds up to only 128, so the result
// says nothing about text on a highlighted item.
int DarkPixels(const TPopupMenuView& view, const TRect& r)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            COLORREF c = MenuPixel(view, x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96)
                ++n;
        }
    return n;
}

} // namespace

class MenuTest : public UiTest {
protected:
    // The owner is created without WS_VISIBLE, so it is hidden and is not the active window when a
    // menu opens. Menus are destroyed before the base fixture is torn down.
    void SetUp() override
    {
        UiTest::SetUp();
        // The tray starter's hidden window that owns its menu.
        Owner = Popup(0, 0, 10, 10, WS_POPUP);
    }
    void TearDown() override
    {
        // Some tests have already destroyed their menu. DestroyMenu just returns false for such a
        // handle, and handles are not reused, so the second call cannot hit another menu.
        for (HMENU m : Made)
            DestroyMenu(m);
        UiTest::TearDown();
    }

    // Menus made here are remembered for TearDown, so a test need not destroy its own, even when
    // an assertion ends it early.
    HMENU NewMenu()
    {
        HMENU m = CreatePopupMenu();
        Made.push_back(m);
        return m;
    }
    // The tray starter's menu: "&Settings" (default), a separator, "E&xit".
    HMENU StarterMenu()
    {
        HMENU m = NewMenu();
        AppendMenuA(m, MF_STRING, Settings, "&Settings");
        AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(m, MF_STRING, Exit, "E&xit");
        // The last argument 0 means the item is looked up by command identifier; 1 would mean by
        // position.
        SetMenuDefaultItem(m, UINT(Settings), 0);
        return m;
    }
    // Queues a look at the open menu for when the menu loop waits.
    void ThenLook(std::optional<TPopupMenuView>& into)
    {
        // The action writes through a reference, so the caller's optional must outlive the menu
        // loop. It stays empty if no menu is open when the action runs.
        Screen->Then([&into] { into = OpenPopupMenu(); });
    }
    // This does not return until the menu is closed, because TrackPopupMenu runs a loop of its own
    // that carries out the queued actions. Queue everything before calling it, and end with
    // something that closes the menu, or the loop throws EHeadlessStall.
    BOOL Track(HMENU m, UINT flags = TPM_RIGHTBUTTON, int x = 100, int y = 100)
    {
        return TrackPopupMenu(m, flags, x, y, 0, Owner, nullptr);
    }
    // The commands the owner got after the loop handed over what was posted.
    std::vector<WPARAM> CommandsAfterPump()
    {
        // Commands are posted, so the owner sees them only once the queue is pumped. The log is
        // cumulative: commands from an earlier menu in the same test are returned again unless
        // Seen was cleared.
        Screen->Pump();
        std::vector<WPARAM> ids;
        for (auto& s : SeenOf(WM_COMMAND)) {
            EXPECT_EQ(s.Window, Owner);
            EXPECT_EQ(s.LParam, 0);
            ids.push_back(s.WParam);
        }
        return ids;
    }

    HWND Owner = 0;
    std::vector<HMENU> Made;
};

TEST_F(MenuTest, TheOpenMenuShowsItsItemsAtTheCursorWithTheDefaultMarked)
{
    HMENU m = StarterMenu();
    std::optional<TPopupMenuView> seen;
    bool visible = false;
    LONG_PTR exStyle = 0;
    std::string className;
    // Window properties must be read here, while the menu is open, because its window no longer
    // exists when Track returns. Escape comes last so that the menu then closes.
    Screen->Then([&] {
        seen = OpenPopupMenu();
        visible = IsWindowVisible(seen->Window);
        exStyle = GetWindowLongPtr(seen->Window, GWL_EXSTYLE);
        className = GetClassName(seen->Window);
        Screen->Key(VK_ESCAPE);
    });
    EXPECT_TRUE(Track(m, TPM_RIGHTBUTTON, 120, 80));

    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Menu, m);
    EXPECT_EQ(seen->Owner, Owner);
    EXPECT_EQ(seen->Rect.Left, 120);
    EXPECT_EQ(seen->Rect.Top, 80);
    // Nothing is highlighted at first: being the default item does not make Settings the
    // highlighted one.
    EXPECT_EQ(seen->Highlighted, -1);
    ASSERT_EQ(seen->Items.size(), 3u);
    EXPECT_EQ(seen->Items[0].Text, "&Settings");
    EXPECT_EQ(seen->Items[0].Id, Settings);
    EXPECT_TRUE(seen->Items[0].Default);
    EXPECT_TRUE(seen->Items[1].Separator);
    EXPECT_EQ(seen->Items[2].Text, "E&xit");
    EXPECT_FALSE(seen->Items[2].Default);
    // Items stacked inside the menu, the separator thinner than a text item.
    for (auto& item : seen->Items)
        EXPECT_EQ(IntersectRect(item.Rect, seen->Rect), item.Rect);
    EXPECT_LE(seen->Items[0].Rect.Bottom, seen->Items[1].Rect.Top);
    EXPECT_LE(seen->Items[1].Rect.Bottom, seen->Items[2].Rect.Top);
    EXPECT_LT(seen->Items[1].Rect.Height(), seen->Items[0].Rect.Height());
    // The menu's window is a topmost popup that took neither activation nor focus.
    EXPECT_TRUE(visible);
    EXPECT_NE(exStyle & WS_EX_TOPMOST, 0);
    EXPECT_EQ(className, "#32768");
    // The owner was never activated and the menu does not activate itself, so there is no active
    // window at all.
    EXPECT_EQ(GetActiveWindow(), 0u);

    // Closed and gone when TrackPopupMenu returns.
    EXPECT_FALSE(OpenPopupMenu());
    EXPECT_FALSE(IsWindow(seen->Window));
    EXPECT_TRUE(CommandsAfterPump().empty());
}

TEST_F(MenuTest, AClickOnAnItemPostsItsCommandToTheOwnerAfterTheMenuCloses)
{
    HMENU m = StarterMenu();
    Screen->Then([this] {
        auto view = OpenPopupMenu();
        // The separator takes up index 1, so Exit is item 2.
        TPoint p = Centre(view->Items[2].Rect);
        Screen->Click(p.X, p.Y);
    });
    // Without TPM_RETURNCMD the result only reports success, not which item was chosen.
    EXPECT_TRUE(Track(m));
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty()) << "posted, not sent";
    EXPECT_EQ(CommandsAfterPump(), std::vector<WPARAM> { Exit });
    EXPECT_TRUE(IsMenu(m)) << "the caller destroys the menu";
}

// Name becomes part of the generated test's name, so it has to be unique and made of letters and
// digits. Chooses tells whether a click with Button on the first item should post its command.
struct TButtonCase {
    const char* Name;
    UINT Flags;
    TMouseKey Button;
    bool Chooses;
};

class MenuButtonTest : public MenuTest, public ::testing::WithParamInterface<TButtonCase> { };

TEST_P(MenuButtonTest, TheRightButtonChoosesOnlyWithTpmRightButton)
{
    const TButtonCase& c = GetParam();
    HMENU m = StarterMenu();
    std::optional<TPopupMenuView> after;
    Screen->Then([this, &c] {
        TPoint p = Centre(OpenPopupMenu()->Items[0].Rect);
        Screen->Click(p.X, p.Y, c.Button);
    });
    // After a click that chose an item no menu is open, so the view is empty and no Escape may be
    // queued, as it would go to an ordinary window. After a click that did not choose, Escape is
    // what ends the menu loop.
    Screen->Then([this, &after] {
        after = OpenPopupMenu();
        if (after)
            Screen->Key(VK_ESCAPE);
    });
    EXPECT_TRUE(Track(m, c.Flags));
    EXPECT_EQ(CommandsAfterPump(), c.Chooses ? std::vector<WPARAM> { Settings } : std::vector<WPARAM> {});
    if (!c.Chooses) {
        ASSERT_TRUE(after) << "the menu stays open";
        EXPECT_EQ(after->Highlighted, 0) << "the press highlighted the item";
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuButtonTest,
    ::testing::Values(TButtonCase { "LeftPlain", 0, TMouseKey::Left, true },
        TButtonCase { "LeftWithRightButton", TPM_RIGHTBUTTON, TMouseKey::Left, true },
        TButtonCase { "RightWithRightButton", TPM_RIGHTBUTTON, TMouseKey::Right, true },
        TButtonCase { "RightPlain", 0, TMouseKey::Right, false }),
    [](const auto& param) { return std::string(param.param.Name); });

// Vk is the virtual key and Ch the character it types. Ch stays 0 for keys such as the arrows that
// type nothing, while accelerator letters give both.
struct TKeyStroke {
    WORD Vk;
    uint32_t Ch = 0;
};

// Commands lists the identifiers the owner should receive, in order; it is empty when the keys
// should choose nothing.
struct TKeyCase {
    const char* Name;
    std::vector<TKeyStroke> Keys;
    std::vector<WPARAM> Commands;
};

class MenuKeyTest : public MenuTest, public ::testing::WithParamInterface<TKeyCase> { };

TEST_P(MenuKeyTest, KeysMoveTheHighlightAndChoose)
{
    const TKeyCase& c = GetParam();
    HMENU m = StarterMenu();
    // Each key is its own action, so it is sent only when the menu loop waits again, after the
    // previous key has taken effect.
    for (const TKeyStroke& k : c.Keys)
        Screen->Then([this, k] { Screen->Key(k.Vk, k.Ch); });
    EXPECT_TRUE(Track(m));
    EXPECT_EQ(CommandsAfterPump(), c.Commands);
    // Both directions are covered: a menu that closed early would leave keys queued, and one that
    // stayed open after the last key would make Track throw.
    EXPECT_FALSE(Screen->HasQueuedActions()) << "the menu closed after the last key, not before";
}

const WORD Esc = VK_ESCAPE;
const WORD Enter = VK_RETURN;

// The starter menu has Settings at 0, the separator at 1 and Exit at 2. Down therefore goes to 0,
// then 2, then back to 0, while Up goes to 2 both from nothing and from 0. The letter E chooses
// nothing because the marked letter in "E&xit" is the x. Cases that choose nothing must end with
// Escape, or the menu loop would stall.
INSTANTIATE_TEST_SUITE_P(Keys, MenuKeyTest,
    ::testing::Values(TKeyCase { "DownEnter", { { VK_DOWN }, { Enter, '\r' } }, { Settings } },
        TKeyCase { "DownDownSkipsTheSeparator", { { VK_DOWN }, { VK_DOWN }, { Enter, '\r' } }, { Exit } },
        TKeyCase { "DownWrapsAround", { { VK_DOWN }, { VK_DOWN }, { VK_DOWN }, { Enter, '\r' } }, { Settings } },
        TKeyCase { "UpFromNothingIsTheLast", { { VK_UP }, { Enter, '\r' } }, { Exit } },
        TKeyCase { "UpWrapsAround", { { VK_DOWN }, { VK_UP }, { Enter, '\r' } }, { Exit } },
        TKeyCase { "EndThenHome", { { VK_END }, { VK_HOME }, { Enter, '\r' } }, { Settings } },
        TKeyCase { "AcceleratorLetter", { { 'X', 'x' } }, { Exit } },
        TKeyCase { "AcceleratorIgnoresCase", { { 'S', 'S' } }, { Settings } },
        TKeyCase { "OtherLetterDoesNothing", { { 'E', 'e' }, { Esc, 27 } }, {} },
        TKeyCase { "EnterWithNothingHighlightedDoesNothing", { { Enter, '\r' }, { Esc, 27 } }, {} },
        TKeyCase { "EscapeDismisses", { { VK_DOWN }, { Esc, 27 } }, {} }),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(MenuTest, ThePointerMovesTheHighlightAndAPressOutsideDismissesWithoutReachingTheWindowThere)
{
    HWND below = Popup(300, 300, 100, 100);
    HMENU m = StarterMenu();
    std::vector<int> highlights;
    // Each call queues two actions, the move and the reading. They are separate because the menu
    // loop has to handle the mouse message before the highlight changes. The position is worked
    // out inside the action, since the item rectangles exist only once the menu is open. The where
    // function is copied because the parameter is gone by the time the action runs.
    auto moveTo = [this, &highlights](std::function<TPoint(const TPopupMenuView&)> where) {
        Screen->Then([this, &highlights, where] {
            TPoint p = where(*OpenPopupMenu());
            Screen->MouseMove(p.X, p.Y);
        });
        Screen->Then([&highlights] { highlights.push_back(OpenPopupMenu()->Highlighted); });
    };
    moveTo([](const TPopupMenuView& v) { return Centre(v.Items[2].Rect); });
    moveTo([](const TPopupMenuView& v) { return Centre(v.Items[1].Rect); });
    moveTo([](const TPopupMenuView& v) { return Centre(v.Items[0].Rect); });
    moveTo([](const TPopupMenuView& v) { return TPoint { v.Rect.Right + 5, v.Rect.Top }; });
    // This point is inside the window at 300 to 400 and outside the menu, which opens at 100, 100.
    // The press closes the menu, so it has to be the last action.
    Screen->Then([this] { Screen->Click(350, 350); });
    Seen.clear();
    EXPECT_TRUE(Track(m));

    // Exit gives 2 and Settings 0. The separator and the point five pixels past the right edge
    // both clear the highlight to -1.
    EXPECT_EQ(highlights, (std::vector<int> { 2, -1, 0, -1 }));
    EXPECT_TRUE(CommandsAfterPump().empty());
    auto toBelow = MessagesOf(below);
    EXPECT_EQ(std::count(toBelow.begin(), toBelow.end(), WM_LBUTTONDOWN), 0) << "the dismissing press is used up";
}

TEST_F(MenuTest, KeysGoToTheMenuAndNotToTheFocusWindowWhichKeepsTheFocus)
{
    HWND dialog = Popup(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
    HWND edit = Child(dialog, 10, 10, 50, 20);
    SetFocus(edit);
    HMENU m = StarterMenu();
    // No item is marked with Q, so the key neither chooses nor closes anything; Escape is needed
    // to finish.
    Screen->Then([this] { Screen->Key('Q', 'q'); });
    Screen->Then([this] { Screen->Key(VK_ESCAPE); });
    // Cleared after SetFocus, so a WM_KILLFOCUS found later could only come from opening or
    // closing the menu.
    Seen.clear();
    EXPECT_TRUE(Track(m));
    Screen->Pump();
    for (UINT message : MessagesOf(edit))
        EXPECT_TRUE(message != WM_KEYDOWN && message != WM_CHAR && message != WM_KILLFOCUS) << message;
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetActiveWindow(), dialog);
    // After the menu, keys reach the focus window again.
    Screen->Key('Q', 'q');
    Screen->Pump();
    // Exactly one character also shows that the Q typed during the menu was not kept and delivered
    // afterwards.
    EXPECT_EQ(SeenOf(WM_CHAR).size(), 1u);
}

TEST_F(MenuTest, GrayedItemsAreShownButCannotBeChosen)
{
    HMENU m = NewMenu();
    AppendMenuA(m, MF_STRING | MF_GRAYED, 1, "&Grey");
    AppendMenuA(m, MF_STRING | MF_DISABLED, 2, "&Disabled");
    AppendMenuA(m, MF_STRING, 3, "&Live");
    std::optional<TPopupMenuView> afterClick, afterLetter;
    // The menu has to survive three attempts: a click on the grayed item 0, the letter D, which
    // moves the highlight to the disabled item 1, and Enter on that item. Only the final Escape
    // closes it.
    Screen->Then([this] {
        TPoint p = Centre(OpenPopupMenu()->Items[0].Rect);
        Screen->Click(p.X, p.Y);
    });
    Screen->Then([this, &afterClick] {
        afterClick = OpenPopupMenu();
        Screen->Key('D', 'd');
    });
    Screen->Then([this, &afterLetter] {
        afterLetter = OpenPopupMenu();
        Screen->Key(VK_RETURN, '\r');
    });
    Screen->Then([this] { Screen->Key(VK_ESCAPE); });
    EXPECT_TRUE(Track(m));
    EXPECT_TRUE(CommandsAfterPump().empty());
    ASSERT_TRUE(afterClick);
    EXPECT_TRUE(afterClick->Items[0].Grayed);
    ASSERT_TRUE(afterLetter) << "a grayed item's letter only highlights it";
    EXPECT_EQ(afterLetter->Highlighted, 1);
}

TEST_F(MenuTest, ALetterSharedByItemsMovesTheHighlightAmongThem)
{
    HMENU m = NewMenu();
    AppendMenuA(m, MF_STRING, 1, "&Open");
    AppendMenuA(m, MF_STRING, 2, "&Close");
    // The doubled ampersand is a literal one, so the accelerator is the o of "over". Items 0 and 2
    // thus share the letter O.
    AppendMenuA(m, MF_STRING, 3, "Clear && &over");
    std::vector<int> highlights;
    // With two matches the letter moves to the next one instead of choosing, so three presses give
    // 0, 2 and back to 0. Each reading is a separate action, so that the key before it has been
    // handled.
    for (int i = 0; i < 3; ++i) {
        Screen->Then([this] { Screen->Key('O', 'o'); });
        Screen->Then([&highlights] { highlights.push_back(OpenPopupMenu()->Highlighted); });
    }
    // The highlight rests on item 0, so Enter chooses command 1.
    Screen->Then([this] { Screen->Key(VK_RETURN, '\r'); });
    EXPECT_TRUE(Track(m));
    EXPECT_EQ(highlights, (std::vector<int> { 0, 2, 0 }));
    EXPECT_EQ(CommandsAfterPump(), std::vector<WPARAM> { 1 });
}

TEST_F(MenuTest, ReturnCmdGivesTheCommandInsteadOfPostingIt)
{
    HMENU m = StarterMenu();
    Screen->Then([this] { Screen->Key('X', 'x'); });
    // The returned value is the identifier itself, and the owner gets no WM_COMMAND.
    EXPECT_EQ(Track(m, TPM_RETURNCMD | TPM_RIGHTBUTTON), BOOL(Exit));
    EXPECT_TRUE(CommandsAfterPump().empty());
    Screen->Then([this] { Screen->Key(VK_ESCAPE); });
    EXPECT_EQ(Track(m, TPM_RETURNCMD), 0) << "dismissed";
}

TEST_F(MenuTest, TheCommandKeepsOnlyTheLowWordOfTheIdentifier)
{
    HMENU m = NewMenu();
    // The value needs more than 16 bits: 0x12345 cut to its low word is 0x2345.
    AppendMenuA(m, MF_STRING, 0x12345, "&Wide");
    Screen->Then([this] { Screen->Key('W', 'w'); });
    EXPECT_TRUE(Track(m));
    EXPECT_EQ(CommandsAfterPump(), std::vector<WPARAM> { 0x2345 });
}

// The expected corner is a function because the menu's size is known only once it is open. The
// test passes in the requested coordinate and the measured width or height. The lambdas in the
// table capture nothing, so they convert to plain function pointers.
struct TPlaceCase {
    const char* Name;
    int X;
    int Y;
    // Expected top-left from the point and the menu's size.
    int (*Left)(int x, int width);
    int (*Top)(int y, int height);
};

class MenuPlacementTest : public MenuTest, public ::testing::WithParamInterface<TPlaceCase> { };

TEST_P(MenuPlacementTest, TheMenuStaysOnTheScreen)
{
    const TPlaceCase& c = GetParam();
    HMENU m = StarterMenu();
    std::optional<TPopupMenuView> seen;
    ThenLook(seen);
    Screen->Then([this] { Screen->Key(VK_ESCAPE); });
    EXPECT_TRUE(Track(m, TPM_RIGHTBUTTON, c.X, c.Y));
    ASSERT_TRUE(seen);
    // The expectation uses the size of the menu that was really shown, so the cases do not depend
    // on font metrics.
    int w = seen->Rect.Width(), h = seen->Rect.Height();
    EXPECT_EQ(seen->Rect.Left, c.Left(c.X, w));
    EXPECT_EQ(seen->Rect.Top, c.Top(c.Y, h));
    EXPECT_GE(seen->Rect.Left, 0);
    EXPECT_GE(seen->Rect.Top, 0);
    EXPECT_LE(seen->Rect.Right, 640);
    EXPECT_LE(seen->Rect.Bottom, 480);
}

// On the 640 by 480 screen, x 635 leaves 5 columns and y 475 leaves 5 rows. A menu that does not
// fit is moved to the other side of the point, so 635 becomes 635 - w. The two axes are
// independent, and the tray corner flips on both. Negative points are moved to 0 rather than
// flipped.
INSTANTIATE_TEST_SUITE_P(Edges, MenuPlacementTest,
    ::testing::Values(TPlaceCase { "Inside", 10, 10, [](int x, int) { return x; }, [](int y, int) { return y; } },
        TPlaceCase { "RightEdgeFlipsLeft", 635, 10, [](int x, int w) { return x - w; }, [](int y, int) { return y; } },
        TPlaceCase { "BottomEdgeFlipsUp", 10, 475, [](int x, int) { return x; }, [](int y, int h) { return y - h; } },
        TPlaceCase { "TrayCorner", 639, 479, [](int x, int w) { return x - w; }, [](int y, int h) { return y - h; } },
        TPlaceCase { "OffTheTopLeft", -30, -20, [](int, int) { return 0; }, [](int, int) { return 0; } }),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(MenuTest, AMenuTallerThanTheSpaceAboveAndBelowIsPushedInside)
{
    HMENU m = NewMenu();
    for (int i = 0; i < 20; ++i)
        AppendMenuA(m, MF_STRING, UINT_PTR(i + 1), "Item");
    std::optional<TPopupMenuView> seen;
    ThenLook(seen);
    Screen->Then([this] { Screen->Key(VK_ESCAPE); });
    // From y 240 the menu fits neither below nor above. With a height of 300, for example,
    // flipping gives a top of -60, which is then raised to 0. The horizontal position has room and
    // stays at 300.
    EXPECT_TRUE(Track(m, 0, 300, 240));
    ASSERT_TRUE(seen);
    ASSERT_GT(seen->Rect.Height(), 240) << "the fixture needs a menu taller than half the screen";
    EXPECT_EQ(seen->Rect.Top, 0) << "flipped up, then pushed down to the top";
    EXPECT_EQ(seen->Rect.Left, 300);
}

TEST_F(MenuTest, TheDefaultItemIsBoldAndTheAcceleratorUnderlined)
{
    // The same text as default and not: the bold one has more ink. "E&xit" and "Exit" differ
    // only in a line under the x.
    HMENU m = NewMenu();
    AppendMenuA(m, MF_STRING, 1, "Settings");
    AppendMenuA(m, MF_STRING, 2, "Settings");
    AppendMenuA(m, MF_STRING, 3, "E&xit");
    AppendMenuA(m, MF_STRING, 4, "Exit");
    // The last argument 1 selects by position, so this marks the second "Settings", whose
    // identifier is 2, and leaves the first one plain for comparison.
    SetMenuDefaultItem(m, 1, 1);
    // The start value of inkLeft is larger than any column on the screen, so the first dark pixel
    // found replaces it.
    int boldInk = 0, plainInk = 0, inkLeft = 1 << 20;
    std::vector<TPoint> differences;
    Screen->Then([&] {
        auto v = *OpenPopupMenu();
        boldInk = DarkPixels(v, v.Items[1].Rect);
        plainInk = DarkPixels(v, v.Items[0].Rect);
        const TRect& plainExit = v.Items[3].Rect;
        for (int y = plainExit.Top; y < plainExit.Bottom; ++y)
            for (int x = plainExit.Left; x < plainExit.Right; ++x)
                if (DarkPixels(v, { x, y, x + 1, y + 1 }))
                    inkLeft = std::min(inkLeft, x - plainExit.Left);
        // Items 2 and 3 differ only in the ampersand, so comparing each pixel with the one dy rows
        // lower leaves just the underline. Offsets are stored relative to the item. The scan goes
        // row by row from left to right, so the list is in reading order.
        int dy = v.Items[3].Rect.Top - v.Items[2].Rect.Top;
        for (int y = v.Items[2].Rect.Top; y < v.Items[2].Rect.Bottom; ++y)
            for (int x = v.Items[2].Rect.Left; x < v.Items[2].Rect.Right; ++x)
                if (MenuPixel(v, x, y) != MenuPixel(v, x, y + dy))
                    differences.push_back({ x - v.Items[2].Rect.Left, y - v.Items[2].Rect.Top });
        Screen->Key(VK_ESCAPE);
    });
    EXPECT_TRUE(Track(m));
    EXPECT_GT(plainInk, 0);
    // Bold must have more than a fifth more ink: for 100 plain pixels, at least 121.
    EXPECT_GT(boldInk, plainInk + plainInk / 5) << "bold: " << boldInk << ", regular: " << plainInk;

    ASSERT_GE(differences.size(), 4u) << "an underline a few pixels long";
    for (const TPoint& p : differences)
        EXPECT_EQ(p.Y, differences[0].Y) << "one row";
    // The loop above checked that all the points share one row, so the first and last entries are
    // the line's left and right ends. If the span equals the number of points, there is no gap.
    int left = differences.front().X, right = differences.back().X;
    EXPECT_EQ(right - left + 1, int(differences.size())) << "one unbroken line";
    // Under the second letter: one letter's width after the start of the text, as wide as x.
    TBitmap scratch(1, 1);
    // The one-pixel bitmap only supplies a canvas for measuring text; nothing is drawn on it.
    TCanvas measure(&scratch);
    // The tolerance of 2 is needed because inkLeft is where the E's ink begins, which may differ
    // slightly from where its character cell begins.
    EXPECT_NEAR(left, inkLeft + measure.TextWidth("E"), 2);
    EXPECT_EQ(int(differences.size()), measure.TextWidth("x"));
}

TEST_F(MenuTest, TheHighlightIsANavyBarWithWhiteTextAndTheSeparatorAGreyOverWhiteLine)
{
    HMENU m = StarterMenu();
    int white = 0, black = 0;
    std::vector<COLORREF> corners, separatorColumn;
    // The highlight is read in the next action, after the menu loop has handled this key and
    // redrawn the item.
    Screen->Then([this] { Screen->Key(VK_DOWN); });
    Screen->Then([&] {
        auto v = *OpenPopupMenu();
        const TRect& lit = v.Items[0].Rect;
        for (int y = lit.Top; y < lit.Bottom; ++y)
            for (int x = lit.Left; x < lit.Right; ++x) {
                COLORREF c = MenuPixel(v, x, y);
                // A comparison adds 1 when true and 0 when false, so these lines count matching
                // pixels.
                white += c == clWhite;
                black += c == clBlack;
            }
        const TRect& other = v.Items[2].Rect;
        // The order must match the expected list below: two opposite corners of the bar, a point
        // inside the unlit Exit item, the menu's outermost bottom-left pixel, and one pixel in
        // from its top-left corner.
        corners = { MenuPixel(v, lit.Left + 1, lit.Top + 1), MenuPixel(v, lit.Right - 2, lit.Bottom - 2),
            MenuPixel(v, other.Left + 1, other.Top + 1), MenuPixel(v, v.Rect.Left, v.Rect.Bottom - 1),
            MenuPixel(v, v.Rect.Left + 1, v.Rect.Top + 1) };
        const TRect& sep = v.Items[1].Rect;
        // One column through the middle of the separator shows its layers from top to bottom, away
        // from the ends of the line.
        int x = (sep.Left + sep.Right) / 2;
        for (int y = sep.Top; y < sep.Bottom; ++y)
            separatorColumn.push_back(MenuPixel(v, x, y));
        Screen->Key(VK_ESCAPE);
    });
    EXPECT_TRUE(Track(m));
    // The bar's corners, another item on the face, the raised edge's black and white.
    EXPECT_EQ(corners, (std::vector<COLORREF> { clNavy, clNavy, clSilver, clBlack, clWhite }));
    EXPECT_GT(white, 10) << "white text on the bar";
    // Ordinary item text is dark, so a single black pixel would mean the text did not fully change
    // colour.
    EXPECT_EQ(black, 0);
    auto grey = std::find(separatorColumn.begin(), separatorColumn.end(), clGray);
    ASSERT_NE(grey, separatorColumn.end());
    // This stops the test before the next line dereferences the iterator if grey is the last row.
    ASSERT_NE(grey + 1, separatorColumn.end());
    EXPECT_EQ(*(grey + 1), clWhite);
    // Every row but the grey one and the white one must be the menu's face colour, so the line is
    // exactly two pixels thick.
    EXPECT_EQ(std::count(separatorColumn.begin(), separatorColumn.end(), clSilver), int(separatorColumn.size()) - 2);
}

TEST_F(MenuTest, TheMenuIsOnTheScreenAboveTheWindowsUnderIt)
{
    HWND under = Popup(50, 50, 300, 300, WS_POPUP | WS_VISIBLE);
    SetActiveWindow(under);
    HMENU m = StarterMenu();
    std::optional<TPopupMenuView> v;
    TBitmap shot;
    Screen->Then([&] {
        v = OpenPopupMenu();
        // The screenshot is of the whole screen, so coordinates from the menu's view apply to it
        // directly. It has to be taken before Escape, while the menu is still shown.
        shot = Screen->Screenshot();
        Screen->Key(VK_ESCAPE);
    });
    EXPECT_TRUE(Track(m, TPM_RIGHTBUTTON, 100, 100));
    ASSERT_TRUE(v);
    const TRect& item = v->Items[2].Rect;
    EXPECT_EQ(shot.GetPixel(item.Left + 1, item.Top + 1) & 0xFFFFFF, clSilver);
    EXPECT_EQ(shot.GetPixel(v->Rect.Left, v->Rect.Bottom - 1) & 0xFFFFFF, clBlack);
    EXPECT_EQ(GetActiveWindow(), under) << "the menu does not take activation";
}

TEST_F(MenuTest, OtherWindowsKeepTheirTimersWhileTheMenuIsOpen)
{
    HWND other = Popup(0, 0, 10, 10);
    SetTimer(other, 7, 100);
    HMENU m = StarterMenu();
    // The 350 ms pass inside the menu's own loop, which must keep dispatching timers: ticks at
    // 100, 200 and 300 make three.
    Screen->ThenWait(350);
    Screen->Then([this] { Screen->Key(VK_ESCAPE); });
    Seen.clear();
    EXPECT_TRUE(Track(m));
    EXPECT_EQ(SeenOf(WM_TIMER).size(), 3u);
}

TEST_F(MenuTest, AQuitWhileTheMenuIsOpenDismissesItAndStaysForTheProgramsLoop)
{
    HMENU m = StarterMenu();
    // The menu loop must end on the quit without using it up. RunLoop returning 4 afterwards shows
    // that the message and its exit code were left for it.
    Screen->Then([] { PostQuitMessage(4); });
    EXPECT_TRUE(Track(m));
    EXPECT_FALSE(OpenPopupMenu());
    EXPECT_EQ(RunLoop(), 4);
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty());
}

TEST_F(MenuTest, DestroyingTheMenuWhileOpenDismissesIt)
{
    HMENU m = StarterMenu();
    Screen->Then([m] { DestroyMenu(m); });
    // With TPM_RETURNCMD a result of 0 means no command was chosen.
    EXPECT_EQ(Track(m, TPM_RETURNCMD), 0);
    EXPECT_FALSE(OpenPopupMenu());
}

TEST_F(MenuTest, TheOwnerDestroyedWhileOpenEndsTheMenuWithFalse)
{
    HMENU m = StarterMenu();
    HWND window = 0;
    Screen->Then([this, &window] {
        // The handle is saved before the owner goes, because afterwards no open menu is left to
        // ask.
        window = OpenPopupMenu()->Window;
        DestroyWindow(Owner);
    });
    // Losing the owner counts as a failure, whereas a menu dismissed with Escape returns true.
    EXPECT_FALSE(Track(m));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(OpenPopupMenu());
}

TEST_F(MenuTest, OnlyOneMenuIsOpenAtATime)
{
    HMENU m = StarterMenu();
    HMENU second = StarterMenu();
    // Starting at 1 means the check at the end passes only if the inner call really ran and was
    // refused.
    BOOL nested = 1;
    Screen->Then([&] {
        // The refusal is immediate and leaves the first menu open, so the Escape that follows
        // closes that one.
        nested = TrackPopupMenu(second, 0, 10, 10, 0, Owner, nullptr);
        Screen->Key(VK_ESCAPE);
    });
    EXPECT_TRUE(Track(m));
    EXPECT_FALSE(nested);
}

TEST_F(MenuTest, AStalledTestScreenLeavesNoMenuBehind)
{
    HMENU m = StarterMenu();
    // No action is queued, so the menu loop stalls and the exception passes out through
    // TrackPopupMenu. The rest of the test checks that the menu's state was undone on the way.
    EXPECT_THROW(Track(m), EHeadlessStall);
    EXPECT_FALSE(OpenPopupMenu());
    EXPECT_EQ(GetTopLevelWindows(), std::vector<HWND> { Owner });
    // Keys reach windows again.
    HWND top = Popup(0, 0, 50, 50);
    // If the menu still held the keyboard, the key typed below would not reach this window as a
    // character.
    SetFocus(top);
    Seen.clear();
    Screen->Key('A', 'a');
    Screen->Pump();
    EXPECT_EQ(SeenOf(WM_CHAR).size(), 1u);
}

TEST_F(MenuTest, TrackingRefusesBadMenusAndOwners)
{
    HMENU good = StarterMenu();
    HMENU empty = NewMenu();
    HMENU gone = StarterMenu();
    DestroyMenu(gone);
    HWND deadWindow = Popup(0, 0, 10, 10);
    DestroyWindow(deadWindow);
    HWND foreign = Screen->AddForeignWindow("Other", "other", { 0, 0, 10, 10 });
    // No actions are queued here, so a call that did open a menu would throw EHeadlessStall
    // instead of returning false.
    EXPECT_FALSE(TrackPopupMenu(empty, 0, 10, 10, 0, Owner, nullptr));
    EXPECT_FALSE(TrackPopupMenu(gone, 0, 10, 10, 0, Owner, nullptr));
    EXPECT_FALSE(TrackPopupMenu(0, 0, 10, 10, 0, Owner, nullptr));
    EXPECT_FALSE(TrackPopupMenu(good, 0, 10, 10, 0, 0, nullptr));
    EXPECT_FALSE(TrackPopupMenu(good, 0, 10, 10, 0, deadWindow, nullptr));
    EXPECT_FALSE(TrackPopupMenu(good, 0, 10, 10, 0, foreign, nullptr));
    EXPECT_FALSE(OpenPopupMenu());
    EXPECT_EQ(GetTopLevelWindows(), std::vector<HWND> { Owner }) << "no menu window was made";
}

TEST_F(MenuTest, DestroyedMenusAreRefusedByEveryCall)
{
    HMENU m = StarterMenu();
    EXPECT_TRUE(IsMenu(m));
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
    EXPECT_FALSE(DestroyMenu(m));
    EXPECT_FALSE(AppendMenuA(m, MF_STRING, 1, "a"));
    EXPECT_FALSE(SetMenuDefaultItem(m, UINT(Settings), 0));
    // A destroyed menu gives -1, which tells it apart from an empty one, whose count is 0.
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_FALSE(Track(m));
    EXPECT_NE(CreatePopupMenu(), m) << "handles are not reused";
}

TEST_F(MenuTest, AppendTakesStringsAndSeparatorsAndRefusesWhatItCannotShow)
{
    HMENU m = NewMenu();
    EXPECT_EQ(GetMenuItemCount(m), 0);
    EXPECT_TRUE(AppendMenuA(m, MF_STRING, 1, "&One"));
    EXPECT_TRUE(AppendMenuA(m, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenuA(m, MF_STRING | MF_GRAYED, 2, "Two"));
    // Empty text is accepted; only a null pointer is refused for a string item.
    EXPECT_TRUE(AppendMenuA(m, MF_STRING | MF_DISABLED, 3, ""));
    EXPECT_EQ(GetMenuItemCount(m), 4);
    struct {
        UINT Flags;
        const char* Text;
    } refused[] = {
        { MF_STRING, nullptr }, // a string item needs its text
        { 0x0008, "checked" }, // MF_CHECKED
        { 0x0010, "popup" }, // MF_POPUP
        { 0x0004, "bitmap" }, // MF_BITMAP
        { 0x0100, "owner-drawn" }, // MF_OWNERDRAW
    };
    for (auto& r : refused)
        EXPECT_FALSE(AppendMenuA(m, r.Flags, 9, r.Text)) << std::hex << r.Flags;
    // The count is unchanged, so a refused call adds nothing to the menu.
    EXPECT_EQ(GetMenuItemCount(m), 4);
}

TEST_F(MenuTest, TheDefaultItemIsFoundByCommandOrPosition)
{
    HMENU m = StarterMenu();
    // The default mark is read from the open menu, so each call opens it, copies the flags and
    // closes it with Escape. The reference to d stays valid because Track returns only after both
    // actions have run.
    auto defaults = [&] {
        std::vector<bool> d;
        Screen->Then([&d] {
            auto view = OpenPopupMenu();
            for (auto& item : view->Items)
                d.push_back(item.Default);
        });
        Screen->Then([this] { Screen->Key(VK_ESCAPE); });
        Track(m);
        return d;
    };
    EXPECT_EQ(defaults(), (std::vector<bool> { true, false, false }));
    // Here 2 is a position, that of Exit, not an identifier.
    EXPECT_TRUE(SetMenuDefaultItem(m, 2, 1));
    EXPECT_EQ(defaults(), (std::vector<bool> { false, false, true }));
    EXPECT_TRUE(SetMenuDefaultItem(m, UINT(Settings), 0));
    EXPECT_EQ(defaults(), (std::vector<bool> { true, false, false }));
    // Refused: a missing command, a position past the end, a separator; the default stays.
    EXPECT_FALSE(SetMenuDefaultItem(m, 999, 0));
    // With three items the valid positions are 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(SetMenuDefaultItem(m, 3, 1));
    EXPECT_FALSE(SetMenuDefaultItem(m, 1, 1));
    EXPECT_EQ(defaults(), (std::vector<bool> { true, false, false }));
    // UINT(-1) names no item but is accepted, unlike the unknown command 999: it removes the
    // default mark from the menu.
    EXPECT_TRUE(SetMenuDefaultItem(m, UINT(-1), 0));
    EXPECT_EQ(defaults(), (std::vector<bool> { false, false, false }));
}
