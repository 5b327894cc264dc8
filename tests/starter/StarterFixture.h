// The starter's two forms on a fresh 640 × 480 headless screen, with a windows directory of
// the test's own and a launcher that records the command lines the starter starts.
#pragma once

#include "platform/sys/WinExec.h"
#include "platform/ui/WindowSystem.h"
#include "saverstarter/StarterProtocol.h"
#include "saverstarter/startermain.h"
#include "saverstarter/startersettings.h"
#include "tests/forms/FormsFixture.h"
#include "tests/sys/TempDirectory.h"

#include <string>
#include <vector>

class StarterTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        SetWinExecLauncher([this](const TWinExecCommand& c) {
            Started.push_back(c.CommandLine);
            return WINEXEC_STARTED;
        });
        Windows.Write("system.ini", "[boot]\nSCRNSAVE.EXE=/opt/leaves/leafsaver\n");
        FirstShow = true;
        CreateStarterForms();
    }
    void TearDown() override
    {
        ResetApplication();
        frmStartScreensaver = nullptr;
        frmSettings = nullptr;
        SetWinExecLauncher({});
        FormsTest::TearDown();
    }

    HWND MainWindow() const { return frmStartScreensaver->Handle(); }
    // A hook report as the library posts it, dispatched at once.
    void Report(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        PostMessage(MainWindow(), message, wParam, lParam);
        Screen->Pump();
    }
    // The pointer moved to (x, y) and the hook said so.
    void MoveTo(int x, int y)
    {
        SetCursorPos(x, y);
        Report(WM_HOOKMOUSE);
    }
    TPoint Cursor() const
    {
        TPoint p;
        GetCursorPos(p);
        return p;
    }

    TTempDirectory Windows;
    TScopedEnv WindowsDirectory { "LEAFSAVER_WINDIR", Windows.Path.c_str() };
    std::vector<std::string> Started;
};
