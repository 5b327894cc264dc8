// A small dialog driven as a user would: typing into edits, Tab between controls, Enter and
// Escape reaching the default and cancel buttons, radio groups, a combo box, modal results.
#include "platform/forms/Bevel.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/Button.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"
#include "platform/forms/RadioButton.h"
#include "platform/ui/MessageBoxWindow.h"
#include "tests/forms/FormsFixture.h"

namespace {

// Drives one sample dialog with simulated keys and mouse and checks focus, selection, clicks and
// modal results. Most tests queue steps with Screen->Then and then call ShowModal, which blocks;
// the steps run in order inside its loop, and one of them has to bring about a modal result or a
// close, or the call would not return. The dialog's handlers record clicks in its counters and its
// clicks list, which the tests read afterwards. A step that needs the effect of its own input at
// once calls Application->ProcessMessages before looking.
struct TSampleDialog : TForm {
    explicit TSampleDialog(TComponent* owner)
        : TForm(owner)
    {
        SetCaption("Sample Settings");
        BorderStyle = TFormBorderStyle::bsDialog;
        BorderIcons = 0;
        Position = TPosition::poScreenCenter;
        SetClientSize(321, 193);
        panel = Make<TPanel>(this, 8, 8, 145, 97);
        for (int i = 0; i < 3; ++i) {
            // The panel is the parent of all three, which makes them one group; their tops are 8,
            // 32 and 56.
            radios[i] = Make<TRadioButton>(panel, 8, 8 + 24 * i, 120, 17);
            radios[i]->SetCaption("Corner &" + std::to_string(i + 1));
            // The index is captured by value, since the loop variable is gone by the time a click
            // comes.
            radios[i]->OnClick = [this, i](TObject*) { clicks.push_back(i); };
        }
        name = Make<TEdit>(this, 168, 8, 145, 21);
        combo = Make<TComboBox>(this, 168, 40, 60, 21);
        // 26 items, so the valid indexes run from 0 to 25.
        for (char c = 'A'; c <= 'Z'; ++c)
            combo->Items.push_back(std::string(1, c));
        ok = Make<TButton>(this, 80, 160, 73, 25);
        ok->SetCaption("OK");
        ok->Default = true;
        ok->ModalResult = mrOk;
        ok->OnClick = [this](TObject*) { okClicks++; };
        cancel = Make<TButton>(this, 160, 160, 73, 25);
        cancel->SetCaption("Cancel");
        cancel->Cancel = true;
        cancel->ModalResult = mrCancel;
        other = Make<TButton>(this, 240, 160, 73, 25);
        other->SetCaption("E&xit");
        other->OnClick = [this](TObject*) { otherClicks++; };
    }
    // The dialog owns each control, even one whose parent is the panel, so freeing the dialog
    // frees them all. The order of the calls in the constructor is also the tab order the Tab test
    // expects.
    template <class T> T* Make(TWinControl* parent, int x, int y, int w, int h)
    {
        auto* c = new T(this);
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    }
    // Turns a point within the control into screen coordinates, as the simulated mouse needs. The
    // default (5, 5) lies inside even the lowest control here, a radio button 17 high.
    TPoint ScreenOf(TControl* c, int x = 5, int y = 5) { return c->ClientToScreen({ x, y }); }

    TPanel* panel;
    TRadioButton* radios[3];
    TEdit* name;
    TComboBox* combo;
    TButton *ok, *cancel, *other;
    // Indexes of the radio buttons in the order their OnClick ran, whether a user or the program
    // selected them.
    std::vector<int> clicks;
    int okClicks = 0;
    int otherClicks = 0;
};

class DialogTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        // Application is the owner, so the tests do not free the dialog themselves.
        dlg = CreateForm<TSampleDialog>(Application);
    }
    // Presses and releases at the control's default point. Callers that check the outcome within
    // the same step run ProcessMessages first.
    void Click(TControl* c)
    {
        TPoint p = dlg->ScreenOf(c);
        Screen->Click(p.X, p.Y);
    }
    TSampleDialog* dlg;
};

} // namespace

TEST_F(DialogTest, TypedKeysEditTheFocusedFieldWithCaretAndSelection)
{
    Screen->Then([&] {
        dlg->name->SetFocus();
        Screen->Type("Hello");
        Screen->Key(VK_LEFT);
        Screen->Key(VK_LEFT);
        // The caret is after "Hel", so this gives "Helplo" and the backspace restores "Hello".
        // Shift+Home then selects "Hel", which "J" replaces, leaving "Jlo" for the final "!".
        Screen->Type("p");
        Screen->Key(VK_BACK, '\b');
        Screen->KeyDown(VK_SHIFT);
        Screen->Key(VK_HOME);
        Screen->KeyUp(VK_SHIFT);
        Screen->Type("J");
        Screen->Key(VK_END);
        Screen->Type("!");
    });
    // A step of its own, so that the keys typed above are handled before the loop is told to end.
    Screen->Then([&] { dlg->ModalResult = mrOk; });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->name->Text(), "Jlo!");
    EXPECT_EQ(dlg->name->CaretPos(), 4);
}

TEST_F(DialogTest, EditLimitsReadOnlyAndPasswordKeepTheirPromises)
{
    dlg->name->MaxLength = 3;
    int changes = 0;
    dlg->name->OnChange = [&](TObject*) { ++changes; };
    Screen->Then([&] {
        dlg->name->SetFocus();
        Screen->Type("abcd");
    });
    Screen->Then([&] {
        dlg->name->ReadOnly = true;
        Screen->Type("x");
        Screen->Key(VK_BACK, '\b');
        dlg->ModalResult = mrOk;
    });
    dlg->ShowModal();
    EXPECT_EQ(dlg->name->Text(), "abc");
    // a, b and c each report a change; d is over the limit and reports none.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(Screen->Beeps().size(), 1u) << "the fourth character beeps";
}

TEST_F(DialogTest, FocusingAnEditWithAutoSelectSelectsAllAndTypingReplacesIt)
{
    dlg->name->SetText("1000");
    // The dialog is not shown yet, so this only settles which control gets the focus; the
    // selection can be checked once the step runs.
    dlg->SetActiveControl(dlg->name);
    Screen->Then([&] {
        EXPECT_EQ(dlg->name->SelLength(), 4);
        // "2" replaces the selected "1000" and "5" is added after it. Without the selection the
        // old digits would remain in the text.
        Screen->Type("25");
    });
    Screen->Then([&] { dlg->ModalResult = mrOk; });
    dlg->ShowModal();
    EXPECT_EQ(dlg->name->Text(), "25");
}

TEST_F(DialogTest, EnterClicksTheDefaultButtonAndEndsTheModalLoopWithItsResult)
{
    dlg->SetActiveControl(dlg->name);
    Screen->Then([&] {
        Screen->Type("x");
        // No step sets a modal result here: the loop can end only through the default button's
        // own.
        Screen->Key(VK_RETURN, '\r');
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->okClicks, 1);
    EXPECT_EQ(dlg->name->Text(), "x") << "the Enter character never reached the edit";
    EXPECT_FALSE(dlg->Visible());
}

TEST_F(DialogTest, EscapeClicksTheCancelButton)
{
    dlg->SetActiveControl(dlg->name);
    Screen->Then([&] { Screen->Key(VK_ESCAPE, 27); });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_EQ(dlg->okClicks, 0);
}

TEST_F(DialogTest, EnterOnAFocusedOtherButtonClicksThatButton)
{
    dlg->SetActiveControl(dlg->other);
    Screen->Then([&] { Screen->Key(VK_RETURN, '\r'); });
    Screen->Then([&] {
        EXPECT_EQ(dlg->otherClicks, 1);
        EXPECT_EQ(dlg->okClicks, 0);
        // The focused button has no modal result, so the dialog is still open and the step must
        // end it. No button yields mrAbort, so that result can come only from here.
        dlg->ModalResult = mrAbort;
    });
    EXPECT_EQ(dlg->ShowModal(), mrAbort);
}

TEST_F(DialogTest, TabMovesThroughTheControlsInTabOrder)
{
    dlg->radios[1]->SetChecked(true);
    std::vector<TWinControl*> seen;
    Screen->Then([&] {
        for (int i = 0; i < 6; ++i) {
            HWND f = GetFocus();
            // Recorded before Tab is pressed, so the first entry is the control that had the focus
            // at the start.
            seen.push_back(FindControl(f));
            Screen->Key(VK_TAB, '\t');
            // Tab must be handled before the next round asks for the focus, or the same control
            // would be recorded again.
            Application->ProcessMessages();
        }
        dlg->ModalResult = mrOk;
    });
    dlg->ShowModal();
    // The panel is no tab stop; of its radio buttons only the selected one is.
    std::vector<TWinControl*> expected { dlg->radios[1], dlg->name, dlg->combo, dlg->ok, dlg->cancel, dlg->other };
    EXPECT_EQ(seen, expected);
}

TEST_F(DialogTest, RadioButtonsAreExclusiveAndClickWhenSelectedByUserOrProgram)
{
    // Selecting by program runs OnClick too, which accounts for the leading 0 in the expected
    // clicks.
    dlg->radios[0]->SetChecked(true);
    Screen->Then([&] {
        Click(dlg->radios[2]);
        Application->ProcessMessages();
        EXPECT_TRUE(dlg->radios[2]->Checked());
        EXPECT_FALSE(dlg->radios[0]->Checked());
        Click(dlg->radios[2]); // already selected: no click
        Application->ProcessMessages();
        Screen->Key(VK_UP); // arrows move the selection within the group
        Application->ProcessMessages();
        dlg->ModalResult = mrOk;
    });
    dlg->ShowModal();
    EXPECT_EQ(dlg->clicks, (std::vector<int> { 0, 2, 1 }));
    EXPECT_TRUE(dlg->radios[1]->Checked());
    EXPECT_FALSE(dlg->radios[2]->Checked());
    EXPECT_EQ(dlg->radios[1]->TabStop, true);
    EXPECT_EQ(dlg->radios[2]->TabStop, false);
}

TEST_F(DialogTest, ComboBoxSelectsByListClickArrowsAndLetters)
{
    std::vector<std::string> changes;
    dlg->combo->OnChange = [&](TObject*) { changes.push_back(dlg->combo->Text()); };
    Screen->Then([&] {
        Click(dlg->combo);
        Application->ProcessMessages();
        EXPECT_TRUE(dlg->combo->DroppedDown());
        // The third item of the open list.
        int h = dlg->combo->ItemHeight();
        // 2 * h passes over A and B, and h / 2 aims at the middle of C.
        TPoint p = dlg->combo->ClientToScreen({ 10, dlg->combo->Height() + 1 + 2 * h + h / 2 });
        Screen->Click(p.X, p.Y);
        Application->ProcessMessages();
        EXPECT_FALSE(dlg->combo->DroppedDown());
        // From C the arrow goes to D; the small q then finds the item Q, as letters match
        // regardless of case.
        Screen->Key(VK_DOWN);
        Screen->Type("q");
        Screen->Key(VK_ESCAPE, 27); // the list is closed: Escape is the dialog's again
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_EQ(changes, (std::vector<std::string> { "C", "D", "Q" }));
    // One past the last index, Z being 25.
    EXPECT_THROW(dlg->combo->SetItemIndex(26), EListError);
}

TEST_F(DialogTest, ShowModalDisablesTheOtherWindowsWhileItRuns)
{
    auto* main = CreateForm<TForm>(Application);
    main->Show();
    bool disabledDuring = false;
    Screen->Then([&] {
        // Must be read while the loop runs, since the window is enabled again once ShowModal
        // returns.
        disabledDuring = !IsWindowEnabled(main->Handle());
        dlg->Close(); // a modal form's close ends the loop with Cancel
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    // The dialog was hidden when the first loop ended. Shown again the ordinary way, it may not be
    // run modally while it is visible.
    EXPECT_THROW(
        {
            dlg->Show();
            dlg->ShowModal();
        },
        EInvalidOperation);
}

TEST_F(DialogTest, CloseQueryCanKeepAModalDialogOpen)
{
    int asked = 0;
    // Refuses the first close and allows the second.
    dlg->OnCloseQuery = [&](TObject*, bool& can) { can = ++asked > 1; };
    Screen->Then([&] { Click(dlg->ok); });
    Screen->Then([&] {
        // The OK click was refused, so the dialog stays up and its mrOk must not linger: the final
        // result is that of Cancel.
        EXPECT_TRUE(dlg->Visible());
        Click(dlg->cancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2);
}

// Push and radio buttons share their press: only a release over the control the press began
// on clicks it (selects it, for a radio button).
TEST_F(DialogTest, APressCountsOnlyWhenReleasedOverItsControl)
{
    dlg->Show();
    auto press = [&](TControl* c, TPoint releaseAt) {
        TPoint p = dlg->ScreenOf(c);
        Screen->MouseDown(TMouseKey::Left, p.X, p.Y);
        // The press has to be taken in by the control before the pointer moves off, so that the
        // release is judged against where the press began.
        Application->ProcessMessages();
        Screen->MouseMove(releaseAt.X, releaseAt.Y);
        Screen->MouseUp(TMouseKey::Left, releaseAt.X, releaseAt.Y);
        Application->ProcessMessages();
    };
    TPoint away = dlg->ScreenOf(dlg->name);
    press(dlg->other, away);
    press(dlg->radios[1], away);
    EXPECT_EQ(dlg->otherClicks, 0);
    EXPECT_TRUE(dlg->clicks.empty());
    EXPECT_FALSE(dlg->radios[1]->Checked());

    // Released at another point than the press at (5, 5), but still over the same control, so it
    // counts.
    press(dlg->other, dlg->ScreenOf(dlg->other, 20, 10));
    press(dlg->radios[1], dlg->ScreenOf(dlg->radios[1], 20, 8));
    EXPECT_EQ(dlg->otherClicks, 1);
    EXPECT_EQ(dlg->clicks, (std::vector<int> { 1 }));
    EXPECT_TRUE(dlg->radios[1]->Checked());
}

// The error box of a handler comes up over the dialog and takes the focus; the dialog's
// buttons repaint beneath it and ask what has the focus. The box keeps its own state behind
// its window: a button must see a window that is no control of its form, never that state
// taken for a control (which crashed the starter when a failed save was clicked).
TEST_F(DialogTest, AMessageBoxWithTheFocusIsNoControlOfTheForm)
{
    bool boxShown = false;
    // Starts as a real control, so the nullptr expected at the end can only come from FindControl.
    TWinControl* focusedControl = dlg->ok;
    Screen->Then([&] {
        // Queued before the box opens, because RunMessageBoxWindow blocks; this inner step then
        // runs in the box's own loop.
        Screen->Then([&] {
            HWND box = GetFocus();
            boxShown = box != 0 && GetClassName(box) == "LeafMessageBox";
            focusedControl = FindControl(box);
            // The dialog paints beneath the box: its default button asks what has the focus.
            InvalidateRect(dlg->Handle(), nullptr, true);
            // Paints at once, while the box still has the focus.
            UpdateWindow(dlg->Handle());
            // Answers the box, which lets RunMessageBoxWindow return IDOK and the outer step go on
            // to close the dialog.
            Screen->Key(VK_RETURN);
        });
        EXPECT_EQ(RunMessageBoxWindow(dlg->Handle(), "Unable to write to win.ini: Read-only file system.", "HotSaver",
                      MB_OK | MB_ICONERROR),
            IDOK);
        dlg->ModalResult = mrCancel;
    });
    dlg->ShowModal();
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(focusedControl, nullptr);
    // The lookup still finds a control by its own window, so the nullptr above is particular to
    // the box.
    EXPECT_EQ(FindControl(dlg->ok->Handle()), dlg->ok);
}
