// The hook library in a program of ours on a private Xvfb: a stand-in for the starter's hidden
// main window (our window layer on the X11 backend, unmapped) receives what XTest input makes
// the library report. The library is loaded by file name, as a program loads it.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "PumpMessages.h"
#include "X11TestInput.h"
#include "XvfbServer.h"

#include "platform/sys/DynamicLibrary.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11Backend.h"
#include "platform/ui/x11/X11Display.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr UINT WM_HOOKMOUSE = 1124, WM_HOOKKEYDOWN = 1125, WM_HOOKKEYUP = 1126;
constexpr uint32_t AltHeld = 0x20000000;

struct TReport {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    std::chrono::steady_clock::time_point At = std::chrono::steady_clock::now();
};
std::vector<TReport> Reports;

LRESULT StarterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_HOOKMOUSE && message <= WM_HOOKKEYUP) {
        Reports.push_back({ message, wParam, lParam });
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

size_t Count(UINT message)
{
    return size_t(
        std::count_if(Reports.begin(), Reports.end(), [&](const TReport& r) { return r.Message == message; }));
}

const TReport* Last(UINT message)
{
    for (auto it = Reports.rbegin(); it != Reports.rend(); ++it)
        if (it->Message == message)
            return &*it;
    return nullptr;
}

int ThreadCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

class CornerHook : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = std::make_unique<TXvfbServer>(); }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override
    {
        Reports.clear();
        UseWindowBackend(std::make_unique<TX11Backend>());
        WNDCLASS wc;
        wc.lpszClassName = "TfrmStartScreensaver";
        wc.lpfnWndProc = StarterProc;
        RegisterClass(wc);
        Input = std::make_unique<TX11Display>();
        Library = LoadLibrary(LEAF_CORNERHOOK);
        ASSERT_NE(Library, nullptr) << LastLibraryError();
        Install = reinterpret_cast<void (*)()>(GetProcAddress(Library, "InstallHook"));
        Remove = reinterpret_cast<void (*)()>(GetProcAddress(Library, "RemoveHook"));
        ASSERT_NE(Install, nullptr);
        ASSERT_NE(Remove, nullptr);
    }
    void TearDown() override
    {
        if (Remove)
            Remove();
        if (Library)
            FreeLibrary(Library);
        ShutdownWindowSystem();
        Input.reset();
    }

    HWND MakeStarterWindow()
    {
        // Created hidden and never shown, like the starter's main form.
        HWND window = CreateWindowEx(0, "TfrmStartScreensaver", "StartScreensaver", WS_POPUP, 0, 0, 100, 100, 0);
        static_cast<TX11Backend&>(WindowBackend()).Connection().Sync();
        return window;
    }

    void Move()
    {
        XTestFakeRelativeMotionEvent(Input->Handle(), 3, 2, CurrentTime);
        Input->Sync();
    }
    void Key(KeySym sym, bool down) { FakeKey(Input->Handle(), sym, down); }
    // Moves the pointer until a report arrives.
    bool MouseReported(std::chrono::milliseconds timeout = 3s)
    {
        size_t before = Count(WM_HOOKMOUSE);
        return PumpUntil(
            [&] {
                Move();
                return Count(WM_HOOKMOUSE) > before;
            },
            timeout);
    }
    bool KeyReported(UINT message, WPARAM key)
    {
        return PumpUntil([&] {
            const TReport* r = Last(message);
            return r && r->WParam == key;
        });
    }

    static std::unique_ptr<TXvfbServer> Server;
    std::unique_ptr<TX11Display> Input;
    HMODULE Library = nullptr;
    void (*Install)() = nullptr;
    void (*Remove)() = nullptr;
};
std::unique_ptr<TXvfbServer> CornerHook::Server;

TEST_F(CornerHook, ExportsOnlyInstallHookAndRemoveHook)
{
    std::string command = std::string("nm -D --defined-only ") + LEAF_CORNERHOOK;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(names, (std::set<std::string> { "InstallHook", "RemoveHook" }));
    // The window layer it carries stays inside.
    EXPECT_EQ(GetProcAddress(Library, "_ZN11TX11DisplayC1EPKc"), nullptr);
}

TEST_F(CornerHook, PointerMotionIsReportedToTheHiddenStarterWindow)
{
    MakeStarterWindow();
    Install();
    EXPECT_TRUE(MouseReported());
}

TEST_F(CornerHook, KeyTransitionsCarryVirtualKeysAndTheAltBit)
{
    MakeStarterWindow();
    Install();
    ASSERT_TRUE(MouseReported());

    Key(XK_Control_L, true);
    ASSERT_TRUE(KeyReported(WM_HOOKKEYDOWN, 17));

    // Ctrl+Alt+S: S goes up while both are held.
    Key(XK_Alt_L, true);
    Key(XK_s, true);
    ASSERT_TRUE(KeyReported(WM_HOOKKEYDOWN, 'S'));
    Key(XK_s, false);
    ASSERT_TRUE(KeyReported(WM_HOOKKEYUP, 'S'));
    EXPECT_EQ(Last(WM_HOOKKEYUP)->LParam & AltHeld, AltHeld);
    Key(XK_Alt_L, false);
    ASSERT_TRUE(KeyReported(WM_HOOKKEYUP, 18));
    Key(XK_Control_L, false);
    ASSERT_TRUE(KeyReported(WM_HOOKKEYUP, 17));

    // S without Alt (Ctrl held): no Alt bit.
    Key(XK_Control_L, true);
    Key(XK_s, true);
    Key(XK_s, false);
    Reports.clear();
    ASSERT_TRUE(KeyReported(WM_HOOKKEYUP, 'S'));
    EXPECT_EQ(Last(WM_HOOKKEYUP)->LParam & AltHeld, 0);
    Key(XK_Control_L, false);
    ASSERT_TRUE(KeyReported(WM_HOOKKEYUP, 17));

    // Each transition once, in order: down then up for every key.
    Reports.clear();
    Key(XK_a, true);
    Key(XK_a, false);
    ASSERT_TRUE(KeyReported(WM_HOOKKEYUP, 'A'));
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const TReport& r : Reports)
        if (r.Message != WM_HOOKMOUSE)
            keys.emplace_back(r.Message, r.WParam);
    EXPECT_EQ(keys, (std::vector<std::pair<UINT, WPARAM>> { { WM_HOOKKEYDOWN, 'A' }, { WM_HOOKKEYUP, 'A' } }));
}

TEST_F(CornerHook, AWindowThatAppearsLaterOrIsMadeAnewIsFound)
{
    Install();
    Move();
    PumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(Reports.empty());

    HWND first = MakeStarterWindow();
    EXPECT_TRUE(MouseReported());

    // The starter ends and starts again: the new window gets the reports.
    DestroyWindow(first);
    PumpUntil([] { return false; }, 100ms);
    Reports.clear();
    MakeStarterWindow();
    EXPECT_TRUE(MouseReported());
}

TEST_F(CornerHook, RemoveHookStopsTheReportsAndIsHarmlessTwice)
{
    MakeStarterWindow();
    Install();
    ASSERT_TRUE(MouseReported());
    Remove();
    Remove();
    // Reports posted before the removal may still be on their way.
    PumpUntil([] { return false; }, 200ms);
    Reports.clear();
    for (int i = 0; i < 5; ++i)
        Move();
    Key(XK_Control_L, true);
    Key(XK_Control_L, false);
    PumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(Reports.empty());

    // And it can be installed again.
    Install();
    EXPECT_TRUE(MouseReported());
}

TEST_F(CornerHook, InstallHookTwiceStartsOneThreadAndRemoveWithoutInstallIsHarmless)
{
    Remove();
    int before = ThreadCount();
    Install();
    EXPECT_EQ(ThreadCount(), before + 1);
    Install();
    EXPECT_EQ(ThreadCount(), before + 1);
    Remove();
    EXPECT_EQ(ThreadCount(), before);
}

TEST_F(CornerHook, TheProgramsOwnXErrorTrapsKeepWorking)
{
    // An error on the program's connection is still seen by the program's own trap while the
    // hook runs, and after it has been removed and unloaded.
    auto badRequestFails = [&] {
        TX11ErrorTrap trap(Input->Handle());
        XMapWindow(Input->Handle(), 0x1FFFFFF);
        return trap.Failed();
    };
    Install();
    EXPECT_TRUE(badRequestFails());
    Remove();
    FreeLibrary(Library);
    Library = nullptr;
    Remove = nullptr;
    EXPECT_TRUE(badRequestFails());
}

} // namespace

namespace {

size_t IndexOfLast(UINT message)
{
    for (size_t i = Reports.size(); i-- > 0;)
        if (Reports[i].Message == message)
            return i;
    return Reports.size();
}

} // namespace

TEST_F(CornerHook, AMotionBurstIsReportedFewTimesWithTheLastReportAfterTheLastMovement)
{
    MakeStarterWindow();
    Install();
    ASSERT_TRUE(MouseReported());
    PumpUntil([] { return false; }, 200ms);
    Reports.clear();

    constexpr int Movements = 300;
    for (int i = 0; i < Movements; ++i) {
        XTestFakeRelativeMotionEvent(Input->Handle(), (i % 2) ? 1 : -1, 1, CurrentTime);
        if (i % 30 == 0)
            Input->Sync();
    }
    Input->Sync();
    const auto lastMovement = std::chrono::steady_clock::now();
    PumpUntil([] { return false; }, 300ms);

    ASSERT_GE(Count(WM_HOOKMOUSE), 1u);
    EXPECT_LT(Count(WM_HOOKMOUSE), size_t(Movements / 10)) << "motion is not coalesced";
    // The starter's countdown must restart after the pointer's last movement.
    EXPECT_GE(Last(WM_HOOKMOUSE)->At, lastMovement);
}

TEST_F(CornerHook, KeyTransitionsStayInOrderAfterHeldBackMotion)
{
    MakeStarterWindow();
    Install();
    ASSERT_TRUE(MouseReported());
    PumpUntil([] { return false; }, 200ms);

    for (int round = 0; round < 5; ++round) {
        Reports.clear();
        // Movements close together (the later ones held back), then a key at once.
        for (int i = 0; i < 20; ++i)
            XTestFakeRelativeMotionEvent(Input->Handle(), 1, 0, CurrentTime);
        XTestFakeKeyEvent(Input->Handle(), XKeysymToKeycode(Input->Handle(), XK_Shift_L), True, CurrentTime);
        XTestFakeKeyEvent(Input->Handle(), XKeysymToKeycode(Input->Handle(), XK_Shift_L), False, CurrentTime);
        Input->Sync();
        ASSERT_TRUE(KeyReported(WM_HOOKKEYUP, 0x10));
        PumpUntil([] { return false; }, 100ms);
        const size_t down = IndexOfLast(WM_HOOKKEYDOWN), up = IndexOfLast(WM_HOOKKEYUP);
        ASSERT_LT(down, up);
        ASSERT_GE(Count(WM_HOOKMOUSE), 1u);
        // No motion report after the keys: all of it went out before the key-down.
        EXPECT_LT(IndexOfLast(WM_HOOKMOUSE), down) << "round " << round;
        EXPECT_EQ(Count(WM_HOOKKEYDOWN), 1u);
        EXPECT_EQ(Count(WM_HOOKKEYUP), 1u);
    }
}

TEST_F(CornerHook, PushingThePointerIntoACornerIsReportedThoughItStaysPut)
{
    MakeStarterWindow();
    Install();
    ASSERT_TRUE(MouseReported());
    XTestFakeMotionEvent(Input->Handle(), -1, 0, 0, CurrentTime);
    Input->Sync();
    // Long enough for the hook to find the pointer resting.
    PumpUntil([] { return false; }, 300ms);

    for (int push = 0; push < 3; ++push) {
        Reports.clear();
        XTestFakeRelativeMotionEvent(Input->Handle(), -5, -5, CurrentTime);
        Input->Sync();
        EXPECT_TRUE(PumpUntil([] { return Count(WM_HOOKMOUSE) > 0; })) << "push " << push;
        PumpUntil([] { return false; }, 300ms);
    }
}
