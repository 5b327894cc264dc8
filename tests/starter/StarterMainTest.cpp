// The starter's main window on the headless screen: the start-corner countdown, the hot key,
// the never-corner answer and the command line it starts.
#include "tests/starter/StarterFixture.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Plays the part of the hook library: reports of pointer and key events go to the main window,
// time passes through Screen->Advance, and the launcher from the fixture collects in Started each
// command line that would have been run. Started grows through a whole test, so a later
// expectation counts the earlier starts too. Settings come from win.ini when the forms are created
// and again when the dialog is first shown, whereas system.ini is read at each start. A test that
// needs other files or hooks at creation must therefore reset the application, prepare them and
// create the forms again.
constexpr WPARAM VkControl = 17, VkMenu = 18;
// Bit 29 of a key message's lParam, which Windows sets while Alt is down.
constexpr LPARAM AltHeld = 0x20000000;

TEST_F(StarterTest, StartsAsAHiddenWindowFoundByClassAndTitle)
{
    EXPECT_EQ(Application->Title, "HotSaver");
    // The window found is the test's own, which is also why StarterAlreadyRunning answers true
    // here.
    EXPECT_EQ(FindWindow(StarterClassName, StarterWindowName), MainWindow());
    EXPECT_TRUE(StarterAlreadyRunning());
    EXPECT_FALSE(IsWindowVisible(MainWindow()));
    EXPECT_FALSE(frmSettings->Visible());
    EXPECT_FALSE(frmStartScreensaver->timerStart->Enabled());
    EXPECT_EQ(frmStartScreensaver->timerStart->Interval(), 300u);
    // The tray icon went into the notification area with its tip while the form was read.
    const THeadlessTrayEntry* entry = Screen->FindTrayEntry(frmStartScreensaver->niStartScreensaver->WindowHandle(), 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Tip, "Screensaver Starter");
}

// The delay is 300 ms, so nothing may start at 299 and the next millisecond must start it. The
// pointer then goes to 640 / 2, 480 / 2, which takes it out of the corner.
TEST_F(StarterTest, PointerRestingInTheStartCornerStartsTheSaverAtTheCentre)
{
    MoveTo(1, 1);
    Screen->Advance(299);
    EXPECT_TRUE(Started.empty());
    Screen->Advance(1);
    ASSERT_EQ(Started, std::vector<std::string> { "/opt/leaves/leafsaver /s" });
    EXPECT_EQ(Cursor().X, 320);
    EXPECT_EQ(Cursor().Y, 240);
    EXPECT_FALSE(frmStartScreensaver->timerStart->Enabled());
}

// The movements come at 0, 200 and 400 ms. A count running on from the first would end at 300,
// within the second wait; restarted by the last, it ends at 700.
TEST_F(StarterTest, EveryMovementInsideTheCornerRestartsTheCount)
{
    MoveTo(0, 0);
    Screen->Advance(200);
    MoveTo(1, 0);
    Screen->Advance(200);
    MoveTo(0, 1);
    Screen->Advance(299);
    EXPECT_TRUE(Started.empty());
    Screen->Advance(1);
    EXPECT_EQ(Started.size(), 1u);
}

// The count has 100 ms left when the pointer leaves, so a count that was not stopped would show
// within the next 1000.
TEST_F(StarterTest, MovementOutsideTheCornerStopsTheCount)
{
    MoveTo(1, 1);
    Screen->Advance(200);
    MoveTo(2, 1); // one pixel past the 2 × 2 corner
    Screen->Advance(1000);
    EXPECT_TRUE(Started.empty());
    EXPECT_FALSE(frmStartScreensaver->timerStart->Enabled());
}

// The starter as it starts with a win.ini already written: the stored settings hold at once,
// before the dialog was ever shown, by the rules the dialog reads them with.
struct TStoredAtStartCase {
    const char* Name;
    const char* Stored;
    TPoint StartCorner; // a pixel of the corner that must start the saver
    TPoint OtherCorner; // a corner that must not
    // Expected timer interval in milliseconds, the stored Elapse or 300 in its place.
    UINT Delay;
    char Hotkey;
};

class StoredAtStartTest : public StarterTest, public ::testing::WithParamInterface<TStoredAtStartCase> {
protected:
    // The base class has already created forms without a win.ini. They are dropped and created
    // anew after the file is written, because the settings are read during creation.
    void SetUp() override
    {
        StarterTest::SetUp();
        ResetApplication();
        Windows.Write("win.ini", GetParam().Stored);
        FirstShow = true;
        CreateStarterForms();
    }
};

TEST_P(StoredAtStartTest, HoldFromTheStart)
{
    const TStoredAtStartCase& c = GetParam();
    EXPECT_TRUE(FirstShow) << "the dialog still reads them when it is first shown";
    EXPECT_EQ(frmStartScreensaver->timerStart->Interval(), c.Delay);

    // The wrong corner is tried first, while Started is still empty, and for 100 ms more than the
    // delay.
    MoveTo(c.OtherCorner.X, c.OtherCorner.Y);
    Screen->Advance(c.Delay + 100);
    EXPECT_TRUE(Started.empty()) << "the corner not chosen started the saver";

    // Passing through the centre takes the pointer out of the other corner before the real count
    // begins.
    MoveTo(320, 240);
    MoveTo(c.StartCorner.X, c.StartCorner.Y);
    Screen->Advance(c.Delay - 1);
    EXPECT_TRUE(Started.empty()) << "started before the stored delay";
    Screen->Advance(1);
    EXPECT_EQ(Started.size(), 1u);

    // 17 is Ctrl and 0x20000000 the Alt bit. The release carries the key's code, a capital letter,
    // so a stored "q" has to answer to 'Q'.
    Report(WM_HOOKKEYDOWN, 17);
    Report(WM_HOOKKEYUP, WPARAM(c.Hotkey), 0x20000000);
    EXPECT_EQ(Started.size(), 2u) << "hot key " << c.Hotkey;
}

// BottomLeft leaves out Elapse and Hotkey and expects 300 and S for them. In OutOfRange, corner 7
// becomes 1, 10000 becomes 300 and the two-letter "QQ" becomes S.
INSTANTIATE_TEST_SUITE_P(Stored, StoredAtStartTest,
    ::testing::Values(TStoredAtStartCase { "TopRight", "[HotSaver]\nStartCorner=2\nElapse=2000\nHotkey=q\n", { 639, 0 },
                          { 0, 0 }, 2000, 'Q' },
        TStoredAtStartCase {
            "BottomLeft", "[HotSaver]\nStartCorner=3\nNeverCorner=1\n", { 0, 479 }, { 0, 0 }, 300, 'S' },
        // Out of range: the built-in values, as LoadSettings replaces them.
        TStoredAtStartCase {
            "OutOfRange", "[HotSaver]\nStartCorner=7\nElapse=10000\nHotkey=QQ\n", { 0, 0 }, { 639, 0 }, 300, 'S' },
        TStoredAtStartCase { "NoFile", "", { 0, 0 }, { 639, 0 }, 300, 'S' }),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(StarterTest, StoredSettingsAreReadAgainWhenTheDialogIsFirstShown)
{
    // Written after the start: the first showing still reads the file.
    Windows.Write("win.ini", "[HotSaver]\nStartCorner=2\n");
    // Corner 2 is in the file by now, yet corner 1 still starts the saver.
    MoveTo(0, 0);
    Screen->Advance(300);
    EXPECT_EQ(Started.size(), 1u) << "the settings read at start hold until the dialog reads them";
    // Queued beforehand, since ShowModal does not return until the dialog is closed.
    Screen->Then([] { frmSettings->butCancel->Click(); });
    frmSettings->ShowModal();
    EXPECT_FALSE(FirstShow);
    // The buttons count from 0 and the corners from 1, so index 1 is corner 2. It stays live
    // although the dialog was cancelled.
    EXPECT_TRUE(frmSettings->radioStart[1]->Checked());
    MoveTo(639, 0);
    Screen->Advance(300);
    EXPECT_EQ(Started.size(), 2u);
}

struct THotkeyCase {
    const char* Name;
    // Message, wParam (the key) and lParam (the flags) of each report, in the order sent.
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> Reports;
    bool Starts;
};

class HotkeyTest : public StarterTest, public ::testing::WithParamInterface<THotkeyCase> { };

// The pointer is placed without a hook report, so no corner count is involved and any later change
// of position would come from the hot key.
TEST_P(HotkeyTest, LetterReleasedWithCtrlAndAltHeld)
{
    SetCursorPos(100, 200);
    for (auto [message, key, flags] : GetParam().Reports)
        Report(message, key, flags);
    EXPECT_EQ(Started.size(), GetParam().Starts ? 1u : 0u);
    // The hot key leaves the pointer where it is.
    EXPECT_EQ(Cursor().X, 100);
    EXPECT_EQ(Cursor().Y, 200);
}

// Ctrl is remembered from its own press and release, while Alt is taken from the flags of the
// letter's release: the second case starts without any report of Alt going down. There 0x10000 |
// 17 is 0x10011, whose low word is still 17. A lower-case 's' is 0x73, which as a key code is F4.
INSTANTIATE_TEST_SUITE_P(Sequences, HotkeyTest,
    ::testing::Values(THotkeyCase { "CtrlAltS",
                          { { WM_HOOKKEYDOWN, VkControl, 0 }, { WM_HOOKKEYDOWN, VkMenu, 0 }, { WM_HOOKKEYDOWN, 'S', 0 },
                              { WM_HOOKKEYUP, 'S', AltHeld | 0xC0000001 } },
                          true },
        THotkeyCase { "OnlyTheLowWordOfTheKeyCounts",
            { { WM_HOOKKEYDOWN, 0x10000 | VkControl, 0 }, { WM_HOOKKEYUP, 0x70000 | 'S', AltHeld } }, true },
        THotkeyCase { "CtrlReleasedFirst",
            { { WM_HOOKKEYDOWN, VkControl, 0 }, { WM_HOOKKEYUP, VkControl, AltHeld }, { WM_HOOKKEYUP, 'S', AltHeld } },
            false },
        THotkeyCase { "NoAlt", { { WM_HOOKKEYDOWN, VkControl, 0 }, { WM_HOOKKEYUP, 'S', 0 } }, false },
        THotkeyCase { "NoCtrl", { { WM_HOOKKEYUP, 'S', AltHeld } }, false },
        THotkeyCase { "OtherLetter", { { WM_HOOKKEYDOWN, VkControl, 0 }, { WM_HOOKKEYUP, 'Q', AltHeld } }, false },
        THotkeyCase { "LowerCaseCodeIsNotTheLetterKey",
            { { WM_HOOKKEYDOWN, VkControl, 0 }, { WM_HOOKKEYUP, 's', AltHeld } }, false }),
    [](const auto& param) { return std::string(param.param.Name); });

// The corner count is already running when the hot key comes; left running, it would add a second
// start at 300 ms.
TEST_F(StarterTest, HotKeyStartsTheSaverWithTheCountdownStopped)
{
    MoveTo(0, 0);
    Report(WM_HOOKKEYDOWN, VkControl);
    Report(WM_HOOKKEYUP, 'S', AltHeld);
    EXPECT_EQ(Started.size(), 1u);
    EXPECT_FALSE(frmStartScreensaver->timerStart->Enabled());
    Screen->Advance(1000);
    EXPECT_EQ(Started.size(), 1u);
}

struct TCornerPoint {
    int X, Y;
    LRESULT Answer;
};

class NeverCornerTest : public StarterTest, public ::testing::WithParamInterface<TCornerPoint> { };

// The query is sent with no mouse report before it, so the answer rests on where the cursor is at
// that moment. On this screen the corner covers x 638 to 639 and y 478 to 479; 637 or 477 is one
// pixel outside.
TEST_P(NeverCornerTest, AnswersOneOnlyInsideTheTwoByTwoCorner)
{
    SetCursorPos(GetParam().X, GetParam().Y);
    EXPECT_EQ(SendMessage(MainWindow(), WM_NEVERCORNERQUERY, 0, 0), GetParam().Answer);
}

INSTANTIATE_TEST_SUITE_P(BottomRightOf640x480, NeverCornerTest,
    ::testing::Values(TCornerPoint { 638, 478, 1 }, TCornerPoint { 639, 479, 1 }, TCornerPoint { 638, 479, 1 },
        TCornerPoint { 637, 478, 0 }, TCornerPoint { 638, 477, 0 }, TCornerPoint { 0, 0, 0 },
        TCornerPoint { 320, 240, 0 }));

struct TSystemIniRow {
    const char* Name;
    // Creates the replacement at a path where nothing exists any more.
    void (*Make)(const std::string& path);
    const char* Started;
};

class SystemIniTest : public StarterTest, public ::testing::WithParamInterface<TSystemIniRow> { };

// No screensaver named, or a system.ini that cannot be read (and must never hold the starter up):
// the switch alone is started, which starts nothing. A byte-order mark hides nothing.
TEST_P(SystemIniTest, TheHotKeyStartsWhatSystemIniNames)
{
    // The fixture has written a regular file here, and mkfifo or create_directory would fail on a
    // name already taken.
    std::filesystem::remove(Windows.File("system.ini"));
    GetParam().Make(Windows.File("system.ini"));
    Report(WM_HOOKKEYDOWN, VkControl);
    Report(WM_HOOKKEYUP, 'S', AltHeld);
    EXPECT_EQ(Started, std::vector<std::string> { GetParam().Started });
}

INSTANTIATE_TEST_SUITE_P(Files, SystemIniTest,
    ::testing::Values(
        TSystemIniRow { "NoKey", [](const std::string& p) { std::ofstream(p) << "[boot]\nshell=nothing\n"; }, " /s" },
        TSystemIniRow { "Fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, " /s" },
        TSystemIniRow { "Folder", [](const std::string& p) { std::filesystem::create_directory(p); }, " /s" },
        TSystemIniRow { "HundredMegabytes",
            [](const std::string& p) {
                // The key is valid and stands at the very start, so " /s" shows that the size
                // alone rules the file out. The temporary stream is closed at the end of this
                // statement, before the file is stretched to 104857600 bytes.
                std::ofstream(p) << "[boot]\nSCRNSAVE.EXE=/opt/leaves/leafsaver\n";
                std::filesystem::resize_file(p, 100 << 20);
            },
            " /s" },
        TSystemIniRow { "ByteOrderMark",
            [](const std::string& p) {
                // The lines end in CR LF, and the expected command must carry no trace of the CR.
                std::ofstream(p) << "\xEF\xBB\xBF[boot]\r\nSCRNSAVE.EXE=/opt/leaves/leafsaver\r\n";
            },
            "/opt/leaves/leafsaver /s" }),
    [](const ::testing::TestParamInfo<TSystemIniRow>& row) { return std::string(row.param.Name); });

TEST_F(StarterTest, TheConfiguredSaverIsReadBeforeEachStart)
{
    Report(WM_HOOKKEYDOWN, VkControl);
    Report(WM_HOOKKEYUP, 'S', AltHeld);
    Windows.Write("system.ini", "[boot]\nSCRNSAVE.EXE=/opt/other/run\n");
    // No release of Ctrl was reported after the first start, so it still counts as held and the
    // letter's release is enough.
    Report(WM_HOOKKEYUP, 'S', AltHeld);
    EXPECT_EQ(Started, (std::vector<std::string> { "/opt/leaves/leafsaver /s", "/opt/other/run /s" }));
}

TEST_F(StarterTest, HookIsInstalledOnCreationAndRemovedOnDestruction)
{
    // The fixture's forms were created before these hooks were set, so they have to go first.
    ResetApplication();
    std::vector<std::string> calls;
    StarterHook = { [&] { calls.push_back("install"); }, [&] { calls.push_back("remove"); } };
    CreateStarterForms();
    EXPECT_EQ(calls, std::vector<std::string> { "install" });
    // Fetched now because the form that owns the icon is gone after the reset.
    HWND icon = frmStartScreensaver->niStartScreensaver->WindowHandle();
    ResetApplication();
    // Cleared only after the reset, which has to call the remove hook, and before calls goes out
    // of scope, since both lambdas hold a reference to it and TearDown resets once more.
    StarterHook = {};
    EXPECT_EQ(calls, (std::vector<std::string> { "install", "remove" }));
    EXPECT_EQ(Screen->FindTrayEntry(icon, 0), nullptr);
}

} // namespace
