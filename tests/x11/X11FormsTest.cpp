// The form library's own controls on a real display: a dialog with an edit and buttons,
// typed into and clicked with XTest as a user would.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "X11TestInput.h"
#include "XvfbServer.h"

#include "platform/forms/Application.h"
#include "platform/forms/Button.h"
#include "platform/forms/Edit.h"
#include "platform/forms/Form.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11Backend.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

// Drives a dialog of library controls with injected key presses and clicks, then checks the edit's
// text and the buttons' click counters. The fixture keeps one X server for the whole suite and
// gives each test a fresh backend and application, plus a separate connection, Input, that sends
// the events. Injected input shows an effect only once the application handles its messages, so
// the test waits for results through PumpUntil.
struct TTypingDialog : TForm {
    explicit TTypingDialog(TComponent* owner)
        : TForm(owner)
    {
        SetCaption("Typing");
        BorderStyle = TFormBorderStyle::bsDialog;
        SetBounds(200, 150, 320, 140);
        edit = Make<TEdit>(16, 16, 150, 21);
        ok = Make<TButton>(16, 60, 75, 25);
        ok->SetCaption("OK");
        ok->Default = true;
        ok->OnClick = [this](TObject*) { okClicks++; };
        other = Make<TButton>(110, 60, 75, 25);
        other->SetCaption("Other");
        other->OnClick = [this](TObject*) { otherClicks++; };
    }
    template <class T> T* Make(int x, int y, int w, int h)
    {
        auto* c = new T(this);
        c->SetParent(this);
        c->SetBounds(x, y, w, h);
        return c;
    }
    TEdit* edit;
    TButton* ok;
    TButton* other;
    int okClicks = 0;
    int otherClicks = 0;
};

class X11Forms : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = std::make_unique<TXvfbServer>(); }
    static void TearDownTestSuite() { Server.reset(); }
    void SetUp() override
    {
        UseWindowBackend(std::make_unique<TX11Backend>());
        ResetApplication();
        Application->Title = "Test";
        Input = std::make_unique<TX11Display>();
    }
    void TearDown() override
    {
        // Reset the application while the window system it uses still exists; SetUp builds them in
        // the opposite order.
        ResetApplication();
        ShutdownWindowSystem();
        Input.reset();
    }
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 3s)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // The condition is tested after the messages and before the deadline, so even a zero
        // timeout handles messages once. The tick 20 ms ahead bounds the wait, so a condition that
        // changes without an event is still noticed.
        for (;;) {
            Application->ProcessMessages();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            WindowBackend().WaitForEvents(GetTickCount() + 20);
        }
    }
    void Tap(KeySym sym, KeySym modifier = 0) { TapKey(Input->Handle(), sym, modifier); }
    void Click(TControl* control)
    {
        // The point (10, 10) lies inside both 75 by 25 buttons, and converting it keeps the click
        // right wherever the dialog ends up.
        TPoint p = control->ClientToScreen({ 10, 10 });
        ClickAt(Input->Handle(), p.X, p.Y);
    }

    static std::unique_ptr<TXvfbServer> Server;
    std::unique_ptr<TX11Display> Input;
};
std::unique_ptr<TXvfbServer> X11Forms::Server;

TEST_F(X11Forms, KeysTypedIntoTheEditAndButtonsClicked)
{
    auto* dlg = new TTypingDialog(Application);
    dlg->Show();
    dlg->edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(dlg->Handle()) && dlg->edit->Focused(); }));
    // A condition that is never true makes this a plain 100 ms of message handling, so its result
    // is ignored.
    PumpUntil([] { return false; }, 100ms); // the first paint

    // The text goes 12a-, then 12a after BackSpace, 12a0, and 12a again as Left and Delete remove
    // the 0. Home then puts the shifted b in front: B12a.
    for (KeySym sym : { XK_1, XK_2, XK_a, XK_minus, XK_BackSpace, XK_0, XK_Left, XK_Delete, XK_Home })
        Tap(sym);
    Tap(XK_b, XK_Shift_L);
    EXPECT_TRUE(PumpUntil([&] { return dlg->edit->Text() == "B12a"; })) << dlg->edit->Text();

    if (const char* dir = std::getenv("LEAF_X11_SCREENSHOT_DIR")) {
        PumpUntil([] { return false; }, 50ms);
        std::system(("import -window root " + std::string(dir) + "/forms.png").c_str());
    }

    Click(dlg->other);
    EXPECT_TRUE(PumpUntil([&] { return dlg->otherClicks == 1; }));
    EXPECT_EQ(dlg->okClicks, 0);
    // Return must reach OK through its Default flag, so the focus goes back to the edit first.
    dlg->edit->SetFocus();
    Tap(XK_Return); // the default button
    EXPECT_TRUE(PumpUntil([&] { return dlg->okClicks == 1; }));
}

} // namespace
