// The main routine under a screensaver host on the headless screen: the scene in a host window
// of at least 640 × 480 (or over the whole screen), the preview in a smaller one, no
// single-instance or never-corner question, and exit code 1 with one line for a window that
// does not exist or for wrong arguments.
#include "leafsaver/savercmdline.h"
#include "leafsaver/savermain.h"

#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

class SaverHost : public testing::Test {
protected:
    void SetUp() override
    {
        Backend = &UseHeadlessBackend(1024, 768);
        SaverMode = smHostWindow;
        ParentWindow = 0;
        Work.RunAbout = [this] { Ran.push_back("about"); };
        Work.RunScene = [this] { Ran.push_back("scene"); };
        Work.RunPreview = [this](bool popup) { Ran.push_back(popup ? "popup" : "preview"); };
        Work.ChangePassword = [this] { Ran.push_back("password"); };
        Work.RunHostedScene = [this] { Ran.push_back("hosted"); };
        Work.ReportError = [this](const std::string& text) { Errors.push_back(text); };
    }
    void TearDown() override { ShutdownWindowSystem(); }

    THeadlessBackend* Backend = nullptr;
    TSaverWork Work;
    std::vector<std::string> Ran;
    std::vector<std::string> Errors;
};

struct SizeCase {
    int Width;
    int Height;
    const char* Work;
};

// Readable in gtest's listings and failure messages (the default prints the bytes).
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.Width << "x" << c.Height;
}

class SaverHostSizes : public SaverHost, public testing::WithParamInterface<SizeCase> { };

TEST_P(SaverHostSizes, SmallHostsGetThePreview)
{
    ParentWindow = Backend->AddForeignWindow("host", "", Bounds(5, 5, GetParam().Width, GetParam().Height));
    EXPECT_EQ(RunSaverMain(Work), 0);
    EXPECT_EQ(Ran, std::vector<std::string> { GetParam().Work });
    EXPECT_TRUE(Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, SaverHostSizes,
    testing::Values(SizeCase { 640, 480, "hosted" }, SizeCase { 1024, 768, "hosted" }, SizeCase { 639, 480, "preview" },
        SizeCase { 640, 479, "preview" }, SizeCase { 300, 200, "preview" }, SizeCase { 2000, 100, "preview" }));

TEST_F(SaverHost, WholeScreenRunsTheSceneWithoutAskingAnybody)
{
    // A scene already running and a starter that would forbid it: the host decides alone.
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "other";
    RegisterClass(wc);
    CreateWindowEx(0, "other", SaverTitle, WS_POPUP, 0, 0, 10, 10, 0);
    ParentWindow = 0;
    EXPECT_EQ(RunSaverMain(Work), 0);
    EXPECT_EQ(Ran, std::vector<std::string> { "hosted" });
}

TEST_F(SaverHost, MissingWindowIsOneLineAndExitCodeOne)
{
    // 5 may well name a window of the program's own; only another program's window hosts.
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "mine";
    RegisterClass(wc);
    const HWND mine = CreateWindowEx(0, "mine", "", WS_POPUP, 0, 0, 800, 600, 0);
    for (HWND missing : { HWND(0x7F0000AB), mine }) {
        Ran.clear();
        Errors.clear();
        ParentWindow = missing;
        EXPECT_EQ(RunSaverMain(Work), 1);
        EXPECT_TRUE(Ran.empty());
        char expected[64];
        std::snprintf(expected, sizeof expected, "window 0x%lx does not exist", static_cast<unsigned long>(missing));
        EXPECT_EQ(Errors, std::vector<std::string> { expected });
    }
}

TEST_F(SaverHost, WrongArgumentsAreReportedAsParsed)
{
    ParseSaverCommandLine({ "--window-id", "junk" });
    EXPECT_EQ(RunSaverMain(Work), 1);
    EXPECT_TRUE(Ran.empty());
    EXPECT_EQ(Errors, std::vector<std::string> { "--window-id: \"junk\" is not a window id" });
}

} // namespace
