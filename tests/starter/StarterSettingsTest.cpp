// The starter's settings dialog on the headless screen: reading "win.ini" with its defaults
// and replacements, the two corner groups kept apart, OK, Cancel and Exit.
#include "platform/forms/Timer.h"
#include "tests/starter/StarterFixture.h"

namespace {

// The radio array counts from 0 and the corners from 1, hence k - 1. A result of 0 means that no
// button of the group is checked; no test expects 0, so a group left without a choice fails its
// comparison.
int StartCorner()
{
    for (int k = 1; k <= 4; ++k)
        if (frmSettings->radioStart[k - 1]->Checked())
            return k;
    return 0;
}

int NeverCorner()
{
    for (int k = 1; k <= 4; ++k)
        if (frmSettings->radioNever[k - 1]->Checked())
            return k;
    return 0;
}

// Turns a corner number into the rectangle the settings should hold for it. Only 1 to 4 are filled
// in; for other numbers CornerRect leaves r as it was constructed.
TRect Corner(int k)
{
    TRect r;
    TfrmSettings::CornerRect(k, r);
    return r;
}

class SettingsTest : public StarterTest {
protected:
    // Replaces the whole file, so a key missing from the given lines is missing from win.ini too
    // and takes its default. It loads directly, without showing the dialog.
    void Load(const std::string& section)
    {
        Windows.Write("win.ini", "[HotSaver]\n" + section);
        frmSettings->LoadSettings();
    }
    // Reads the interval of the main window's timer, not the dialog's edit field, so a test can
    // tell a setting that is in force from one that is merely displayed.
    UINT Delay() const { return frmStartScreensaver->timerStart->Interval(); }
    // Shows the dialog modally; action runs once it waits for the user.
    TModalResult ShowWith(std::function<void()> action)
    {
        // The action has to be queued first, because ShowModal returns only when the dialog
        // closes. For the same reason each action must end by closing the dialog, or the test
        // would wait on it.
        Screen->Then(std::move(action));
        return frmSettings->ShowModal();
    }
};

TEST_F(SettingsTest, CornerRectangles)
{
    // Each corner is a 2 by 2 pixel square of the 640 by 480 screen, with right and bottom
    // exclusive: corner 2 runs from 640 - 2 = 638 up to 640.
    EXPECT_EQ(Corner(1), TRect(0, 0, 2, 2));
    EXPECT_EQ(Corner(2), TRect(638, 0, 640, 2));
    EXPECT_EQ(Corner(3), TRect(0, 478, 2, 480));
    EXPECT_EQ(Corner(4), TRect(638, 478, 640, 480));
    // A corner number outside 1 to 4 must leave the caller's rectangle alone, so it starts with
    // four distinct values that would show any write.
    TRect unchanged(1, 2, 3, 4);
    TfrmSettings::CornerRect(5, unchanged);
    EXPECT_EQ(unchanged, TRect(1, 2, 3, 4));
}

TEST_F(SettingsTest, NoSectionGivesTheCurrentValuesAndWritesNothing)
{
    frmSettings->LoadSettings();
    EXPECT_EQ(Delay(), 300u);
    EXPECT_EQ(frmSettings->txtTime->Value(), 300);
    EXPECT_EQ(StartCorner(), 1);
    EXPECT_EQ(NeverCorner(), 4);
    EXPECT_EQ(frmSettings->comboHotkey->Text(), "S");
    // Loading must not create the file; only a save may write it.
    EXPECT_FALSE(std::filesystem::exists(Windows.File("win.ini")));
}

// Delay is the interval expected after loading the stored text, both in the timer and in the
// dialog's field.
struct TElapseRow {
    const char* Stored;
    UINT Delay;
};

class ElapseTest : public SettingsTest, public ::testing::WithParamInterface<TElapseRow> { };

TEST_P(ElapseTest, StoredDelay)
{
    Load(std::string("Elapse=") + GetParam().Stored + "\n");
    EXPECT_EQ(Delay(), GetParam().Delay);
    EXPECT_EQ(frmSettings->txtTime->Value(), int(GetParam().Delay));
}

// The limits 50 and 9999 are themselves accepted, while 49, 10000, negative numbers and text fall
// back to 300. Hexadecimal is read with either prefix: 3E8 is 3 * 256 + 14 * 16 + 8 = 1000.
INSTANTIATE_TEST_SUITE_P(Rows, ElapseTest,
    ::testing::Values(TElapseRow { "49", 300 }, TElapseRow { "50", 50 }, TElapseRow { "9999", 9999 },
        TElapseRow { "10000", 300 }, TElapseRow { "0x3E8", 1000 }, TElapseRow { "abc", 300 },
        TElapseRow { "$3E8", 1000 }, TElapseRow { "-60", 300 }));

struct TCornerRow {
    const char* Stored;
    int Start, Never;
};

class CornerRowTest : public SettingsTest, public ::testing::WithParamInterface<TCornerRow> { };

TEST_P(CornerRowTest, StoredCorners)
{
    Load(GetParam().Stored);
    EXPECT_EQ(StartCorner(), GetParam().Start);
    EXPECT_EQ(NeverCorner(), GetParam().Never);
    // The rectangles must agree with the radio buttons: these are separate state, and a load has
    // to set both.
    EXPECT_EQ(frmSettings->FStartRect, Corner(GetParam().Start));
    EXPECT_EQ(frmSettings->FNeverRect, Corner(GetParam().Never));
}

// Each group falls back on its own, start to 1 and never to 4, when its value is out of range,
// unreadable or missing. In the second-last row "0x" has no digits and NeverCorner is absent,
// which gives 1 and 4.
INSTANTIATE_TEST_SUITE_P(Rows, CornerRowTest,
    ::testing::Values(TCornerRow { "StartCorner=2\nNeverCorner=3\n", 2, 3 },
        TCornerRow { "StartCorner=0\nNeverCorner=0\n", 1, 4 }, TCornerRow { "StartCorner=5\nNeverCorner=7\n", 1, 4 },
        TCornerRow { "StartCorner=0x2\nNeverCorner=x\n", 2, 4 }, TCornerRow { "StartCorner=0x\n", 1, 4 },
        TCornerRow { "StartCorner=0x03\n", 3, 4 }));

struct THotkeyRow {
    const char* Stored; // null: no key
    const char* Hotkey;
};

class HotkeyRowTest : public SettingsTest, public ::testing::WithParamInterface<THotkeyRow> { };

TEST_P(HotkeyRowTest, StoredHotkey)
{
    // A null row leaves the key out altogether, while an empty string writes "Hotkey=" with
    // nothing after it. Both must end as "S".
    Load(GetParam().Stored ? std::string("Hotkey=") + GetParam().Stored + "\n" : "");
    EXPECT_EQ(frmSettings->FHotkey, GetParam().Hotkey);
    EXPECT_EQ(frmSettings->comboHotkey->Text(), GetParam().Hotkey);
    EXPECT_EQ(frmSettings->HotkeyChar(), GetParam().Hotkey[0]);
}

// A single letter is accepted in either case and held as a capital. Two letters, a digit, an empty
// value and a missing key all give "S".
INSTANTIATE_TEST_SUITE_P(Rows, HotkeyRowTest,
    ::testing::Values(THotkeyRow { "q", "Q" }, THotkeyRow { "Z", "Z" }, THotkeyRow { "QQ", "S" },
        THotkeyRow { "1", "S" }, THotkeyRow { "", "S" }, THotkeyRow { nullptr, "S" }));

TEST_F(SettingsTest, LoadedHotkeyAndCornerDriveTheMainWindow)
{
    Load("StartCorner=2\nHotkey=k\nElapse=100\n");
    // The point (639, 0) lies in corner 2, which covers x 638 to 639 and y 0 to 1, so it counts as
    // a start corner only if the stored value was applied.
    SetCursorPos(639, 0);
    Report(WM_HOOKMOUSE);
    // Advances the screen's clock by exactly the stored delay of 100; with the default of 300
    // nothing would have started yet.
    Screen->Advance(100);
    EXPECT_EQ(Started.size(), 1u);
    Report(WM_HOOKKEYDOWN, 17);
    // The two key-up reports differ only in the letter. The default S must no longer start
    // anything once K is loaded, so the count stays at 1 until K arrives.
    Report(WM_HOOKKEYUP, 'S', 0x20000000);
    EXPECT_EQ(Started.size(), 1u);
    Report(WM_HOOKKEYUP, 'K', 0x20000000);
    EXPECT_EQ(Started.size(), 2u);
}

TEST_F(SettingsTest, ChoosingTheSameCornerByHandMovesTheOtherGroup)
{
    frmSettings->LoadSettings();
    // Loading gave start 1 and never 4. Start moves from 1 to 4, and never, pushed off 4, ends on
    // 1; the next step does the same in the other direction.
    frmSettings->radioStart[3]->SetChecked(true); // start 4 while never is 4
    EXPECT_EQ(StartCorner(), 4);
    EXPECT_EQ(NeverCorner(), 1);
    frmSettings->radioNever[3]->SetChecked(true); // never 4 while start is 4
    EXPECT_EQ(NeverCorner(), 4);
    EXPECT_EQ(StartCorner(), 1);
    frmSettings->radioNever[1]->SetChecked(true); // never 2 while start is 1: nothing to move
    EXPECT_EQ(StartCorner(), 1);
    EXPECT_EQ(NeverCorner(), 2);
}

TEST_F(SettingsTest, EqualStoredCornersAreKeptApartWhileLoading)
{
    // The 9 is out of range and becomes 4, the same corner as start. The radio buttons cannot both
    // show 4, so start ends on 1, while the two rectangles keep corner 4 as loaded.
    Load("StartCorner=4\nNeverCorner=9\n");
    EXPECT_EQ(NeverCorner(), 4);
    EXPECT_EQ(StartCorner(), 1);
    EXPECT_EQ(frmSettings->FStartRect, Corner(4));
    EXPECT_EQ(frmSettings->FNeverRect, Corner(4));
    // The save takes the corners from the radio buttons, not from the rectangles, so the file
    // receives the separated pair 1 and 4.
    frmSettings->SaveSettings();
    EXPECT_NE(Windows.Read("win.ini").find("StartCorner=1"), std::string::npos);
    EXPECT_NE(Windows.Read("win.ini").find("NeverCorner=4"), std::string::npos);
}

TEST_F(SettingsTest, FirstShowingLoadsAndOkSaves)
{
    Windows.Write("win.ini", "[HotSaver]\nElapse=700\nStartCorner=2\nNeverCorner=3\nHotkey=h\n");
    TModalResult result = ShowWith([] {
        // Nothing has called LoadSettings here; the 700 comes from the load that the first showing
        // does itself.
        EXPECT_EQ(frmSettings->txtTime->Value(), 700);
        frmSettings->radioStart[2]->SetChecked(true); // 3: the never group moves to 2
        // Items count from 0, so index 25 is the 26th letter, the Z expected in the file below.
        frmSettings->comboHotkey->SetItemIndex(25);
        frmSettings->txtTime->SetValue(1500);
        frmSettings->butOK->Click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(FirstShow);
    // Comparing the whole text also fixes the order of the keys and the line ends. NeverCorner=2
    // was not chosen by hand: it follows from moving start to 3.
    EXPECT_EQ(Windows.Read("win.ini"), "[HotSaver]\nElapse=1500\nStartCorner=3\nNeverCorner=2\nHotkey=Z\n");
    EXPECT_EQ(Delay(), 1500u);
    EXPECT_EQ(frmSettings->FStartRect, Corner(3));
    EXPECT_EQ(frmSettings->FNeverRect, Corner(2));
    EXPECT_EQ(frmSettings->FHotkey, "Z");
}

TEST_F(SettingsTest, LaterShowingsKeepWhatTheDialogHeld)
{
    ShowWith([] { frmSettings->butOK->Click(); });
    // The first showing has already cleared FirstShow, so this change to the file must go
    // unnoticed when the dialog opens again.
    Windows.Write("win.ini", "[HotSaver]\nStartCorner=2\n");
    ShowWith([] {
        EXPECT_EQ(StartCorner(), 1);
        frmSettings->butCancel->Click();
    });
    // Cancel reloads the file: now the stored corner is live.
    EXPECT_EQ(StartCorner(), 2);
    EXPECT_EQ(frmSettings->FStartRect, Corner(2));
}

TEST_F(SettingsTest, CancelThrowsAwayEditsAndReloadsTheLiveSettings)
{
    Windows.Write("win.ini", "[HotSaver]\nElapse=500\nStartCorner=1\nNeverCorner=4\nHotkey=S\n");
    TModalResult result = ShowWith([this] {
        frmSettings->radioStart[1]->SetChecked(true);
        frmSettings->txtTime->SetValue(4000);
        // The file changes while the dialog is open. Ending with 600 rather than 500 proves that
        // Cancel reads the file again instead of restoring values remembered from the opening.
        Windows.Write("win.ini", "[HotSaver]\nElapse=600\nStartCorner=3\nNeverCorner=2\nHotkey=J\n");
        frmSettings->butCancel->Click();
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(StartCorner(), 3);
    EXPECT_EQ(NeverCorner(), 2);
    EXPECT_EQ(Delay(), 600u);
    EXPECT_EQ(frmSettings->FStartRect, Corner(3));
    EXPECT_EQ(frmSettings->FHotkey, "J");
    // Cancel must not write: the file still holds exactly what was put there.
    EXPECT_EQ(Windows.Read("win.ini"), "[HotSaver]\nElapse=600\nStartCorner=3\nNeverCorner=2\nHotkey=J\n");
}

struct TTypedDelay {
    const char* Text;
    UINT Saved;
};

class TypedDelayTest : public SettingsTest, public ::testing::WithParamInterface<TTypedDelay> { };

TEST_P(TypedDelayTest, OutOfRangeKeepsTheCurrentInterval)
{
    frmSettings->LoadSettings();
    // Sets the text rather than the value, so that input which is no number, such as "-" or
    // nothing, reaches the save as typed.
    frmSettings->txtTime->SetText(GetParam().Text);
    frmSettings->SaveSettings();
    EXPECT_EQ(Delay(), GetParam().Saved);
    EXPECT_NE(Windows.Read("win.ini").find("Elapse=" + std::to_string(GetParam().Saved) + "\n"), std::string::npos);
}

// Values below 50 and unreadable text keep the loaded 300, which is also what gets written; the
// limits 50 and 9999 are taken as they are.
INSTANTIATE_TEST_SUITE_P(Rows, TypedDelayTest,
    ::testing::Values(TTypedDelay { "-5", 300 }, TTypedDelay { "20", 300 }, TTypedDelay { "-", 300 },
        TTypedDelay { "", 300 }, TTypedDelay { "50", 50 }, TTypedDelay { "9999", 9999 }));

struct TFailedSaveRow {
    const char* Name;
    bool ByMouse; // OK clicked, else Enter pressed
};

class FailedSaveTest : public SettingsTest, public ::testing::WithParamInterface<TFailedSaveRow> { };

// A save that cannot be written is reported with its reason, whichever way OK was pressed; the
// dialog closes all the same, and what it shows next time is what is live: the stored
// settings, not the edits that could not be saved.
TEST_P(FailedSaveTest, IsReportedWithItsReasonAndTheDialogShowsWhatIsLive)
{
    Windows.Write("win.ini", "[HotSaver]\nElapse=500\nStartCorner=1\nNeverCorner=4\nHotkey=S\n");
    TModalResult result = ShowWith([this] {
        // All four settings are edited, so that each one can be seen to return to its stored value
        // after the failed save.
        frmSettings->radioStart[1]->SetChecked(true);
        frmSettings->radioNever[2]->SetChecked(true);
        frmSettings->txtTime->SetValue(4000);
        frmSettings->comboHotkey->SetItemIndex(12);
        // The file becomes a folder behind the dialog's back.
        std::filesystem::remove(Windows.File("win.ini"));
        // A directory cannot be opened for writing whatever the user's rights, so the save fails
        // with the same reason each time.
        std::filesystem::create_directory(Windows.File("win.ini"));
        if (GetParam().ByMouse) {
            // Click takes screen coordinates, so a point inside the button is converted first.
            const TPoint p = frmSettings->butOK->ClientToScreen({ 10, 10 });
            Screen->Click(p.X, p.Y);
        } else {
            Screen->Key(VK_RETURN);
        }
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(frmSettings->Visible());
    // Stops the test here when no message came, since the next line indexes the list.
    ASSERT_EQ(Screen->MessageBoxes().size(), 1u);
    EXPECT_EQ(Screen->MessageBoxes()[0].Text, "Unable to write to win.ini: Is a directory.");
    EXPECT_TRUE(std::filesystem::is_directory(Windows.File("win.ini")));
    // Live: the loaded settings.
    EXPECT_EQ(Delay(), 500u);
    EXPECT_EQ(frmSettings->FStartRect, Corner(1));
    EXPECT_EQ(frmSettings->FNeverRect, Corner(4));
    EXPECT_EQ(frmSettings->HotkeyChar(), 'S');
    // Shown: the same.
    EXPECT_EQ(frmSettings->txtTime->Value(), 500);
    EXPECT_EQ(StartCorner(), 1);
    EXPECT_EQ(NeverCorner(), 4);
    EXPECT_EQ(frmSettings->comboHotkey->Text(), "S");
}

// The last argument names the cases after the row instead of its index; GoogleTest needs these
// names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Presses, FailedSaveTest,
    ::testing::Values(TFailedSaveRow { "Mouse", true }, TFailedSaveRow { "Return", false }),
    [](const ::testing::TestParamInfo<TFailedSaveRow>& row) { return std::string(row.param.Name); });

// A byte-order mark before the section: the stored settings are read, and a save changes the
// four keys where they are, in the one section there is.
TEST_F(SettingsTest, AByteOrderMarkedFileIsReadAndSavedInPlace)
{
    const std::string bom = "\xEF\xBB\xBF";
    Windows.Write("win.ini", bom + "[HotSaver]\r\nElapse=700\r\nStartCorner=3\r\nNeverCorner=2\r\nHotkey=K\r\n");
    frmSettings->LoadSettings();
    EXPECT_EQ(Delay(), 700u);
    EXPECT_EQ(StartCorner(), 3);
    EXPECT_EQ(NeverCorner(), 2);
    EXPECT_EQ(frmSettings->FHotkey, "K");
    // Never is on 2, so moving start from 3 to 1 displaces nothing and a single value differs in
    // the file. The full comparison also holds the mark, the CRLF line ends and the key order in
    // place.
    frmSettings->radioStart[0]->SetChecked(true);
    frmSettings->SaveSettings();
    EXPECT_EQ(
        Windows.Read("win.ini"), bom + "[HotSaver]\r\nElapse=700\r\nStartCorner=1\r\nNeverCorner=2\r\nHotkey=K\r\n");
}

TEST_F(SettingsTest, ExitEndsTheApplication)
{
    TModalResult result = ShowWith([] { frmSettings->butExit->Click(); });
    EXPECT_EQ(result, mrAbort);
    EXPECT_FALSE(frmSettings->Visible());
    // The quit message reaches the application's own loop.
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(SettingsTest, DoubleClickOnTheIconOpensTheDialogAndASecondRequestBeeps)
{
    HWND icon = frmStartScreensaver->niStartScreensaver->WindowHandle();
    // Queued before the double click, since the dialog then holds control until it closes. The
    // second double click is sent while the dialog is open, and the nested action closes it
    // afterwards.
    Screen->Then([&] {
        EXPECT_TRUE(frmSettings->Visible());
        EXPECT_TRUE(Screen->TrayMouse(icon, 0, WM_LBUTTONDBLCLK));
        Screen->Then([] { frmSettings->butCancel->Click(); });
    });
    ASSERT_TRUE(Screen->TrayMouse(icon, 0, WM_LBUTTONDBLCLK));
    Screen->Pump();
    // Exactly one beep: the request that opened the dialog is silent and only the second one
    // sounds.
    EXPECT_EQ(Screen->Beeps(), std::vector<UINT> { 0 });
    EXPECT_FALSE(frmSettings->Visible());
}

TEST_F(SettingsTest, AnotherProgramsRequestOpensTheDialogAndASecondOneBeeps)
{
    // As "saverstarter --settings" asks through the window found by class and title.
    HWND starter = FindWindow(StarterClassName, StarterWindowName);
    ASSERT_EQ(starter, MainWindow());
    // Starts false and is set inside the action, so the check after the pump also fails if the
    // dialog never opened and the action never ran.
    bool shown = false;
    Screen->Then([&] {
        shown = frmSettings->Visible();
        EXPECT_TRUE(PostMessage(starter, WM_SHOWSETTINGS, 0, 0));
        Screen->Then([] { frmSettings->butCancel->Click(); });
    });
    // Posting only queues the message; the dialog opens during the pump, which returns after the
    // nested action has cancelled it.
    ASSERT_TRUE(PostMessage(starter, WM_SHOWSETTINGS, 0, 0));
    Screen->Pump();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Screen->Beeps(), std::vector<UINT> { 0 }) << "the open dialog is brought to the front with a beep";
    EXPECT_FALSE(frmSettings->Visible());
    // Opening by message counts as the first showing too, and asking for the settings must not
    // start a screensaver.
    EXPECT_FALSE(FirstShow);
    EXPECT_TRUE(Started.empty());
}

} // namespace
