// The main routine of the leafsaver on the headless screen: which work each mode runs, the
// single-instance refusal, the starter's never-corner answer and the foreground given back.
#include "leafsaver/savermain.h"
#include "leafsaver/savercmdline.h"

#include "platform/forms/Application.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls RunSaverMain with stub callbacks that log their names in Ran, so a test sees which work
// was chosen without any real scene or dialog. The inputs are the globals SaverMode, ParentWindow
// and PreviousForeground plus the windows a test creates beforehand, such as a running scene or a
// starter. SetUp puts the globals back but does not empty Ran or Queries, which matters to the
// tests that call it a second time.
class SaverMain : public testing::Test {
protected:
    void SetUp() override
    {
        Backend = &UseHeadlessBackend();
        SaverMode = smRun;
        ParentWindow = 0;
        PreviousForeground = 0;
        // Cleared so that a title seen during the scene must have been set by RunSaverMain.
        Application->Title.clear();
        Work.RunAbout = [this] { Ran.push_back("about"); };
        Work.RunScene = [this] {
            Ran.push_back("scene");
            TitleDuringScene = Application->Title;
            // The stub scene takes the foreground away, so that giving it back afterwards can be
            // observed.
            SetForegroundWindow(MakeWindow("other", "Somebody else"));
        };
        Work.RunPreview = [this](bool popup) { Ran.push_back(popup ? "popup" : "child"); };
        Work.ChangePassword = [this] { Ran.push_back("password"); };
    }
    void TearDown() override { ShutdownWindowSystem(); }

    // The result of RegisterClass is ignored: a second window of the same class keeps the proc
    // registered first.
    HWND MakeWindow(const std::string& className, const std::string& title, WNDPROC proc = DefWindowProc)
    {
        WNDCLASS wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = className;
        RegisterClass(wc);
        return CreateWindowEx(0, className, title, WS_POPUP, 0, 0, 50, 50, 0);
    }

    // A starter window that answers the never-corner query with `answer` and records what it
    // was asked.
    HWND MakeStarter(LRESULT answer)
    {
        return MakeWindow(StarterClassName, StarterWindowName, [this, answer](HWND w, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_NEVERCORNERQUERY) {
                Queries.push_back({ wp, lp });
                return answer;
            }
            return DefWindowProc(w, m, wp, lp);
        });
    }

    THeadlessBackend* Backend = nullptr;
    TSaverWork Work;
    std::vector<std::string> Ran;
    std::vector<std::pair<WPARAM, LPARAM>> Queries;
    std::string TitleDuringScene;
};

// One row: the mode and parent handle going in, and the expected contents of Ran.
struct ModeCase {
    int32_t Mode;
    HWND Parent;
    std::vector<std::string> Work;
};

class SaverMainModes : public SaverMain, public testing::WithParamInterface<ModeCase> { };

TEST_P(SaverMainModes, RunsTheModesWorkAndEndsWithZero)
{
    SaverMode = GetParam().Mode;
    ParentWindow = GetParam().Parent;
    EXPECT_EQ(RunSaverMain(Work), 0);
    EXPECT_EQ(Ran, GetParam().Work);
}

// Preview and password change need a nonzero parent; with 0 they run nothing. The stubs never use
// 4660 as a window, so it need not exist. Modes 0 and 7 run nothing either, and still end with 0.
INSTANTIATE_TEST_SUITE_P(Table, SaverMainModes,
    testing::Values(ModeCase { smNoArgs, 0, { "about" } }, ModeCase { smConfigure, 0, { "about" } },
        ModeCase { smRun, 0, { "scene" } }, ModeCase { smPreview, 4660, { "child" } }, ModeCase { smPreview, 0, {} },
        ModeCase { smTestWindow, 0, { "popup" } }, ModeCase { smChangePassword, 4660, { "password" } },
        ModeCase { smChangePassword, 0, {} }, ModeCase { 0, 0, {} }, ModeCase { 7, 0, {} }));

TEST_F(SaverMain, SecondCopyShowsNothing)
{
    MakeWindow("TfrmMain", SaverTitle);
    // This starter would allow the scene, so an empty Ran can come only from the window that bears
    // the title.
    MakeStarter(0);
    EXPECT_EQ(RunSaverMain(Work), 0);
    EXPECT_TRUE(Ran.empty());
    EXPECT_TRUE(Queries.empty()) << "the starter is asked only when no scene runs";
}

TEST_F(SaverMain, OnlyTheExactTitleCountsAsARunningScene)
{
    // One title has a trailing space, the other differs in case; neither may block the scene.
    MakeWindow("TfrmMain", "Tarnwick Autumn ");
    MakeWindow("TfrmMain", "tarnwick autumn");
    EXPECT_EQ(RunSaverMain(Work), 0);
    EXPECT_EQ(Ran, std::vector<std::string> { "scene" });
    EXPECT_EQ(TitleDuringScene, SaverTitle);
}

TEST_F(SaverMain, StarterAnsweringNonZeroShowsNothing)
{
    for (LRESULT answer : { LRESULT(1), LRESULT(-1), LRESULT(2) }) {
        // A new screen for each answer, so that the starter found is the one made in this round.
        SetUp();
        MakeStarter(answer);
        EXPECT_EQ(RunSaverMain(Work), 0);
        EXPECT_TRUE(Ran.empty()) << answer;
        ASSERT_EQ(Queries.size(), 1u);
        EXPECT_EQ(Queries[0], (std::pair<WPARAM, LPARAM> { 0, 0 }));
        // SetUp leaves Queries alone; without this the second round would count 2.
        Queries.clear();
    }
}

TEST_F(SaverMain, StarterAnsweringZeroRunsTheScene)
{
    MakeStarter(0);
    EXPECT_EQ(RunSaverMain(Work), 0);
    EXPECT_EQ(Ran, std::vector<std::string> { "scene" });
    EXPECT_EQ(Queries.size(), 1u);
}

TEST_F(SaverMain, WindowOfAnotherClassOrTitleIsNotTheStarter)
{
    // Each decoy matches the starter in class or title but not both. Both answer 1, so asking
    // either would stop the scene.
    MakeWindow(StarterClassName, "Something else", [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    MakeWindow("TfrmOther", StarterWindowName, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    EXPECT_EQ(RunSaverMain(Work), 0);
    EXPECT_EQ(Ran, std::vector<std::string> { "scene" });
}

TEST_F(SaverMain, ForegroundGoesBackAfterTheScene)
{
    HWND before = MakeWindow("TDialog", "Display properties");
    SetForegroundWindow(before);
    PreviousForeground = before;
    EXPECT_EQ(RunSaverMain(Work), 0);
    // The stub scene had moved the foreground to its own window, so equality shows that
    // RunSaverMain restored it.
    EXPECT_EQ(GetForegroundWindow(), before);
}

TEST_F(SaverMain, ForegroundLeftAloneWhenNoneWasRecordedOrNoSceneRan)
{
    // PreviousForeground is 0 here, so there is nothing to go back to after the scene.
    EXPECT_EQ(RunSaverMain(Work), 0);
    HWND afterScene = GetForegroundWindow();
    EXPECT_NE(afterScene, 0u);

    SetUp();
    HWND before = MakeWindow("TDialog", "Display properties");
    PreviousForeground = before;
    // The refusal keeps the scene from running. Although a previous window is recorded, the
    // foreground must stay with `now`, a different window, so a wrong restore would show.
    MakeStarter(1);
    HWND now = MakeWindow("TOther", "Active");
    SetForegroundWindow(now);
    EXPECT_EQ(RunSaverMain(Work), 0);
    EXPECT_EQ(GetForegroundWindow(), now);
}

} // namespace
