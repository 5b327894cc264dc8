/*
 * Feeds mouse, key and window messages to a scene and checks which of them end it. Mouse and key
 * input is queued with Then before the loop starts, because Run returns only on a quit or leaves
 * by a stall; later steps inspect what earlier ones left behind. Where a test must tell asking
 * from ending, it replaces PasswordCheck with its own counter, and an accepted answer ends the
 * loop with exit code 0.
 */
#include "SceneFixture.h"

#include "platform/ui/SystemParameters.h"
#include "platform/forms/Timer.h"

namespace {

// Runs the application's loop over the queued input; the exit code, or -1 when the loop
// stalled without a quit (the scene kept running).
int RunWith(THeadlessBackend& screen)
{
    try {
        return Application->Run();
    } catch (const EHeadlessStall&) {
        return -1;
    }
}

TEST_F(SceneTest, FirstMoveOnlyRecordsAndAOnePixelMoveEnds)
{
    StartScene(640, 480);
    int asked = 0;
    Form->PasswordCheck = [&](HWND) {
        ++asked;
        return true;
    };
    Screen->Then([&] { Screen->MouseMove(600, 20); });
    Screen->Then([&] {
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(Form->MouseSeen);
        EXPECT_EQ(Form->MouseX, 600);
        EXPECT_EQ(Form->MouseY, 20);
        Screen->MouseMove(601, 20);
    });
    EXPECT_EQ(RunWith(*Screen), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(ScreenSaverRunning());
    EXPECT_TRUE(Screen->CursorVisible());
    EXPECT_FALSE(Form->timerNextLeaf->Enabled());
}

TEST_F(SceneTest, EveryKeyAndButtonAsks)
{
    struct Case {
        const char* Name;
        std::function<void(THeadlessBackend&)> Input;
    } cases[] = {
        { "letter", [](THeadlessBackend& s) { s.Key('A', 'a'); } },
        { "shift", [](THeadlessBackend& s) { s.KeyDown(0x10); } },
        { "left button", [](THeadlessBackend& s) { s.MouseDown(TMouseKey::Left, 5, 5); } },
        { "right button", [](THeadlessBackend& s) { s.MouseDown(TMouseKey::Right, 5, 5); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartScene(640, 480);
        int asked = 0;
        Form->PasswordCheck = [&](HWND) {
            ++asked;
            return true;
        };
        Screen->Then([&] { c.Input(*Screen); });
        EXPECT_EQ(RunWith(*Screen), 0);
        EXPECT_EQ(asked, 1);
        // StartScene overwrites Screen and Form, so each case's scene is ended before the next one
        // begins.
        TearDown();
    }
}

TEST_F(SceneTest, RefusedPasswordForgetsTheReferenceAndTheSceneGoesOn)
{
    StartScene(640, 480);
    int asked = 0;
    bool answer = false;
    Form->PasswordCheck = [&](HWND) {
        ++asked;
        return answer;
    };
    // The move to (110, 100) is refused and clears MouseSeen, so (300, 300), although far away,
    // only sets a new reference. One pixel from there asks again, and by then answer, captured by
    // reference, is true.
    Screen->Then([&] { Screen->MouseMove(100, 100); });
    Screen->Then([&] { Screen->MouseMove(110, 100); }); // asks, refused
    Screen->Then([&] {
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(Form->MouseSeen);
        EXPECT_TRUE(ScreenSaverRunning());
        EXPECT_TRUE(Form->timerNextLeaf->Enabled());
        EXPECT_FALSE(Screen->CursorVisible());
        Screen->MouseMove(300, 300); // only records
    });
    Screen->Then([&] {
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Form->MouseX, 300);
        answer = true;
        Screen->MouseMove(300, 301);
    });
    EXPECT_EQ(RunWith(*Screen), 0);
    EXPECT_EQ(asked, 2);
}

TEST_F(SceneTest, CloseRequestsAndASecondSaverAreRefused)
{
    StartScene(640, 480);
    // A check that accepts everything shows that the refusals below do not come from the password.
    Form->PasswordCheck = [](HWND) { return true; };
    const HWND h = Form->Handle();
    EXPECT_EQ(SendMessage(h, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
    // Windows keeps the low four bits of this wParam for itself, so SC_SCREENSAVE with 3 added
    // must still count as the same command.
    EXPECT_EQ(SendMessage(h, WM_SYSCOMMAND, SC_SCREENSAVE | 3, 0), 1);
    SendMessage(h, WM_CLOSE, 0, 0);
    // Posted, so it is handled only once the loop runs, unlike the sent messages around it.
    PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    Form->Close();
    Screen->ThenWait(3000);
    // Nothing ended the loop: it stalls once the queued wait is over, with leaves flying.
    EXPECT_EQ(RunWith(*Screen), -1);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(ScreenSaverRunning());
    // The 3000 ms wait passes the first launch at 1000 ms; a leaf may be in the air or already
    // landed, so both are counted.
    EXPECT_GT(Form->FlyingCount() + Form->LeafPosList->Count(), 0);
}

TEST_F(SceneTest, WithoutAPasswordTheRealCheckLetsTheFirstInputEnd)
{
    StartScene(640, 480); // empty windows directory: no password in force
    // PasswordCheck is not replaced here, so the form's own check answers.
    Screen->Then([&] { Screen->Key('Q', 'q'); });
    EXPECT_EQ(RunWith(*Screen), 0);
    EXPECT_FALSE(ScreenSaverRunning());
}

} // namespace
