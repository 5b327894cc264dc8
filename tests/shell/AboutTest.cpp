// The about dialog on the headless screen: built from its stored form, owned by and disabling
// the window that started it, closed by OK, Enter or Escape.
#include "leafsaver/fAbout.h"
#include "leafsaver/savercmdline.h"

#include "platform/forms/Application.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh application on an 800 by 600 screen. PreviousForeground is not a member
// but outlives the test, and the dialog takes its owner from it. It is therefore zeroed on both
// sides, or a handle left by one test would give the next dialog an owner.
class About : public testing::Test {
protected:
    void SetUp() override
    {
        Backend = &UseHeadlessBackend(800, 600);
        ResetApplication();
        PreviousForeground = 0;
    }
    void TearDown() override
    {
        // The application goes first, while the window system its forms use still exists.
        ResetApplication();
        ShutdownWindowSystem();
        PreviousForeground = 0;
    }

    // Stands in for the window that started the program. It must exist before RunDialog creates
    // the form, and it is put in front so that the dialog has to take the foreground from it.
    HWND MakeDialog()
    {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TDisplayDialog";
        RegisterClass(wc);
        HWND w = CreateWindowEx(0, "TDisplayDialog", "Display properties", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, 0);
        SetForegroundWindow(w);
        return w;
    }

    // Runs the dialog as the main form; `whileOpen` runs once it shows, then `close` ends it.
    void RunDialog(std::function<void(TfrmAbout&)> whileOpen, std::function<void(TfrmAbout&)> close)
    {
        auto* form = Application->CreateForm<TfrmAbout>();
        // Queued before Run, which blocks until the dialog ends. The captured references stay
        // valid because this call outlives the loop.
        Backend->Then([&, form] {
            whileOpen(*form);
            close(*form);
        });
        Application->Run();
        // An empty queue proves that the step ran; otherwise the checks in whileOpen could be
        // skipped unnoticed.
        EXPECT_FALSE(Backend->HasQueuedActions());
        EXPECT_TRUE(Application->Terminated()) << "closing the dialog ends the message loop";
    }

    THeadlessBackend* Backend = nullptr;
};

TEST_F(About, BuiltFromItsStoredForm)
{
    RunDialog(
        [&](TfrmAbout& f) {
            EXPECT_EQ(f.Caption(), "Over...");
            EXPECT_EQ(f.ClientWidth(), 221);
            EXPECT_EQ(f.ClientHeight(), 276);
            EXPECT_EQ(f.BorderStyle, TFormBorderStyle::bsDialog);
            EXPECT_EQ(f.BorderIcons, 0);
            // The image is 3 pixels wider than the client area of 221, so its bounds are not
            // fitted to the window.
            EXPECT_EQ(f.Image1->BoundsRect(), Bounds(0, 0, 224, 242));
            EXPECT_EQ(f.Image1->Picture().Width(), 224);
            EXPECT_EQ(f.Image1->Picture().Height(), 242);
            EXPECT_EQ(f.butOK->BoundsRect(), Bounds(48, 248, 81, 25));
            EXPECT_EQ(f.butOK->Caption(), "OK");
            EXPECT_TRUE(f.butOK->Default);
            EXPECT_EQ(f.butOK->ModalResult, mrOk);
            EXPECT_EQ(f.butOK->Font.Name, "Arial");
            EXPECT_TRUE(f.butOK->Focused());
            EXPECT_EQ(f.butPassword->Caption(), "Password");
            EXPECT_FALSE(f.butPassword->Visible());
            EXPECT_EQ(GetTopLevelWindows(), std::vector<HWND> { f.Handle() }) << "no window beyond the dialog";
            TRect r;
            GetWindowRect(f.Handle(), r);
            // The tolerance leaves room for rounding when the sizes are halved.
            EXPECT_NEAR((r.Left + r.Right) / 2, 400, 2) << "centred on the screen";
            EXPECT_NEAR((r.Top + r.Bottom) / 2, 300, 2);
        },
        [&](TfrmAbout&) { Backend->Key(VK_RETURN, 13); });
}

TEST_F(About, WithoutArgumentsItHasNoOwnerAndDisablesNothing)
{
    // This window is in the foreground, but PreviousForeground stays 0, and being in front alone
    // must not make it the owner.
    HWND other = MakeDialog();
    RunDialog(
        [&](TfrmAbout& f) {
            EXPECT_EQ(GetParent(f.Handle()), 0u);
            EXPECT_TRUE(IsWindowEnabled(other));
        },
        [&](TfrmAbout&) { Backend->Key(VK_ESCAPE, 27); });
    EXPECT_TRUE(IsWindowEnabled(other));
}

// Name becomes the suffix of the generated test's name, so it must be unique and may hold only
// letters, digits and underscores.
struct CloseCase {
    const char* Name;
    std::function<void(THeadlessBackend&, TfrmAbout&)> Close;
};

class AboutCloses : public About, public testing::WithParamInterface<CloseCase> { };

TEST_P(AboutCloses, OwnerDisabledWhileOpenThenEnabledAndInFront)
{
    HWND owner = MakeDialog();
    PreviousForeground = owner;
    RunDialog(
        [&](TfrmAbout& f) {
            EXPECT_EQ(GetParent(f.Handle()), owner);
            EXPECT_FALSE(IsWindowEnabled(owner));
            EXPECT_EQ(GetForegroundWindow(), f.Handle());
        },
        [&](TfrmAbout& f) { GetParam().Close(*Backend, f); });
    // A disabled window does not take activation by the user, so the owner has to be usable again
    // as well as in front.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutCloses,
    testing::Values(CloseCase { "Escape", [](THeadlessBackend& b, TfrmAbout&) { b.Key(VK_ESCAPE, 27); } },
        CloseCase { "Enter", [](THeadlessBackend& b, TfrmAbout&) { b.Key(VK_RETURN, 13); } },
        CloseCase { "ClickOK",
            [](THeadlessBackend& b, TfrmAbout& f) {
                // The middle of the OK button, whose bounds are 48, 248, 81 by 25: client point
                // (88, 260), converted because the click is given in screen coordinates.
                TPoint p { 48 + 40, 248 + 12 };
                ClientToScreen(f.Handle(), p);
                b.Click(p.X, p.Y);
            } }),
    [](const auto& param) { return std::string(param.param.Name); });

// Uses the loop directly, since RunDialog queues a single step: the letter must be handled before
// the next step can check that the dialog is still open. Escape then ends the loop.
TEST_F(About, OtherKeysOnOKLeaveItOpen)
{
    auto* form = Application->CreateForm<TfrmAbout>();
    Backend->Then([&] { Backend->Key('A', 'a'); });
    Backend->Then([&] {
        EXPECT_TRUE(form->Visible());
        EXPECT_FALSE(Application->Terminated());
        Backend->Key(VK_ESCAPE, 27);
    });
    Application->Run();
    EXPECT_FALSE(Backend->HasQueuedActions());
}

} // namespace
