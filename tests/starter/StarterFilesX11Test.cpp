// The saverstarter program on a private Xvfb with trayer, its settings files spoiled as a
// careful tester would spoil them: a save that fails (win.ini a folder, a read-only or a full
// file system) with OK clicked or Return pressed, system.ini and win.ini as a FIFO, a folder or
// a file of 100 MB, byte-order marks, and the starter killed in the middle of a save at moments
// picked with inotify. Each time the starter lives on (or, killed, starts again), its icon stays
// docked, the hot key and the corner still work, and the files hold what they should. The
// configured screensaver is a script that records each start.
#include "X11TestInput.h"
#include "X11TestScreen.h"
#include "XvfbServer.h"
#include "tests/sys/TmpfsMount.h"

// GoogleTest before Xlib, whose None macro would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* StoredSettings = "[HotSaver]\nElapse=300\nStartCorner=1\nNeverCorner=4\nHotkey=S\n";
constexpr const char* Bom = "\xEF\xBB\xBF";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The windows directory on a tmpfs of its own (1 MiB), so that it can be made read-only or full.
class StarterFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        Mount = std::make_unique<TTmpfsMount>("size=1m");
        ASSERT_TRUE(Mount->Mounted()) << Mount->Problem();
        Dir = Mount->Path;
        char pattern[] = "/tmp/starterfiles.XXXXXX";
        Outside = mkdtemp(pattern);
        // The configured screensaver records each start outside the windows directory.
        Script = Outside + "/saver.sh";
        WriteFile(Script, "#!/bin/sh\necho \"start $*\" >> '" + Outside + "/log'\n");
        fs::permissions(Script, fs::perms::owner_all);
        WriteFile(Dir + "/system.ini", "[boot]\nSCRNSAVE.EXE=" + Script + "\n");
        WriteFile(Dir + "/win.ini", StoredSettings);
        setenv("LEAFSAVER_WINDIR", Dir.c_str(), 1);
        setenv("HOME", Outside.c_str(), 1);

        Server = std::make_unique<TXvfbServer>(640, 480);
        Dpy = XOpenDisplay(Server->Name().c_str());
        ASSERT_NE(Dpy, nullptr);
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        Tray = Server->Spawn({ "trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "60",
            "--heighttype", "pixel", "--height", "24", "--SetDockType", "false", "--SetPartialStrut", "false" });
        Atom selection = XInternAtom(Dpy, "_NET_SYSTEM_TRAY_S0", False);
        ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(Dpy, selection) != 0; })) << "no tray host";
    }
    void TearDown() override
    {
        if (Starter > 0)
            EndProcess(Starter);
        if (Tray > 0)
            EndProcess(Tray);
        if (Dpy)
            XCloseDisplay(Dpy);
        Server.reset();
        Mount.reset();
        std::error_code ignored;
        if (!Outside.empty())
            fs::remove_all(Outside, ignored);
        unsetenv("LEAFSAVER_WINDIR");
    }

    // Starts the starter with its error output in a file, and waits until its icon docks.
    void StartStarter()
    {
        Starter = Server->Spawn({ "/bin/sh", "-c", "exec \"$0\" 2>>\"$1\"", LEAF_SAVERSTARTER, Outside + "/stderr" });
        ASSERT_TRUE(WaitFor([&] { return (Icon = FindViewable(Dpy, "Screensaver Starter")) != 0; }))
            << "the icon never docked; " << Errors();
        // The hook reports once its thread has found the window.
        std::this_thread::sleep_for(300ms);
    }
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
    {
        return WaitUntil(condition, timeout);
    }
    Window Root() const { return DefaultRootWindow(Dpy); }
    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(Dpy, -1, x, y, 0);
        XSync(Dpy, False);
    }
    void ClickAt(int x, int y, unsigned button)
    {
        MoveTo(x, y);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(Dpy, button, True, 0);
        XTestFakeButtonEvent(Dpy, button, False, 0);
        XSync(Dpy, False);
    }
    void Tap(KeySym sym) { TapKey(Dpy, sym); }
    void HotKey()
    {
        FakeKey(Dpy, XK_Control_L, true);
        FakeKey(Dpy, XK_Alt_L, true);
        Tap(XK_s);
        FakeKey(Dpy, XK_Alt_L, false);
        FakeKey(Dpy, XK_Control_L, false);
    }
    struct TPoint {
        int X, Y;
    };
    TPoint Origin(Window w)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(Dpy, w, Root(), 0, 0, &x, &y, &child);
        return { x, y };
    }
    TPoint Centre(Window w)
    {
        XWindowAttributes a {};
        XGetWindowAttributes(Dpy, w, &a);
        const TPoint o = Origin(w);
        return { o.X + a.width / 2, o.Y + a.height / 2 };
    }
    // Opens the settings from the tray menu; the dialog's window.
    Window OpenSettings()
    {
        const TPoint icon = Centre(Icon);
        ClickAt(icon.X, icon.Y, 3);
        EXPECT_TRUE(WaitFor([&] { return Menu() != 0; })) << "no menu";
        Tap(XK_s);
        Window dialog = 0;
        EXPECT_TRUE(WaitFor([&] { return (dialog = FindViewable(Dpy, SettingsTitle)) != 0; })) << "no dialog";
        EXPECT_TRUE(WaitFor([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(Dpy, &focus, &revert);
            return focus == dialog;
        })) << "the dialog takes the keyboard";
        return dialog;
    }
    // The open popup menu: a shown top-level window of the menu class.
    Window Menu()
    {
        for (Window w : ChildWindows(Dpy, Root())) {
            XClassHint hint {};
            if (!XGetClassHint(Dpy, w, &hint))
                continue;
            const bool menu = std::string(hint.res_class) == "#32768";
            XFree(hint.res_name);
            XFree(hint.res_class);
            XWindowAttributes a;
            if (menu && XGetWindowAttributes(Dpy, w, &a) && a.map_state == IsViewable)
                return w;
        }
        return 0;
    }
    // Start corner 2 in the dialog: an edit that a failed save must not make live.
    void ChooseStartCorner2(Window dialog)
    {
        const TPoint d = Origin(dialog);
        ClickAt(d.X + 8 + 124 + 7, d.Y + 8 + 8 + 7, 1);
        std::this_thread::sleep_for(300ms);
    }
    void PressOK(Window dialog, bool byMouse)
    {
        if (byMouse) {
            const TPoint d = Origin(dialog);
            ClickAt(d.X + 80 + 36, d.Y + 160 + 12, 1);
        } else {
            Tap(XK_Return);
        }
    }
    // The starter still runs, its icon is docked, the hot key starts the saver and the start
    // corner is the one stored (1, top left).
    void ExpectStarterWorks(const std::string& command = "start /s\n")
    {
        ASSERT_EQ(Server->Poll(Starter), -1) << "the starter has ended; " << Errors();
        EXPECT_NE(FindViewable(Dpy, "Screensaver Starter"), 0u) << "the icon has gone";
        const size_t before = Starts();
        MoveTo(200, 150);
        HotKey();
        ASSERT_TRUE(WaitFor([&] { return Starts() > before; })) << "the hot key started nothing: " << Log();
        EXPECT_EQ(Log().substr(Log().size() - command.size()), command);
        MoveTo(300, 200);
        MoveTo(0, 0);
        EXPECT_TRUE(WaitFor([&] { return Starts() > before + 1; })) << "the start corner started nothing: " << Log();
    }
    std::string Log() { return ReadFile(Outside + "/log"); }
    size_t Starts()
    {
        const std::string log = Log();
        return size_t(std::count(log.begin(), log.end(), '\n'));
    }
    std::string Errors() { return "stderr: " + ReadFile(Outside + "/stderr"); }

    static constexpr const char* SettingsTitle = "Screensaver Starter Settings";
    std::unique_ptr<TTmpfsMount> Mount;
    std::unique_ptr<TXvfbServer> Server;
    Display* Dpy = nullptr;
    std::string Dir;
    std::string Outside;
    std::string Script;
    pid_t Tray = -1;
    pid_t Starter = -1;
    Window Icon = 0;
};

struct TFailedSave {
    const char* Name;
    bool ByMouse;
    // Spoils the windows directory while the dialog is open; 0 on success.
    void (*Spoil)(TTmpfsMount& mount, const std::string& dir);
};

class FailedSave : public StarterFiles, public ::testing::WithParamInterface<TFailedSave> { };

// The error box comes up over the dialog (its caption is the application's title), the
// starter lives on through it, and the live settings are the stored ones.
TEST_P(FailedSave, TheErrorIsShownAndTheStarterLivesOn)
{
    StartStarter();
    const Window dialog = OpenSettings();
    ASSERT_NE(dialog, 0u);
    ChooseStartCorner2(dialog);
    GetParam().Spoil(*Mount, Dir);
    const std::string before = fs::is_regular_file(Dir + "/win.ini") ? ReadFile(Dir + "/win.ini") : "";
    PressOK(dialog, GetParam().ByMouse);
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = FindViewable(Dpy, "HotSaver")) != 0; })) << "no error box; " << Errors();
    // The box is painted, moved over and painted again before it is answered.
    MoveTo(Centre(box).X, Centre(box).Y);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(Server->Poll(Starter), -1) << "the starter died under its error box; " << Errors();
    Tap(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return FindViewable(Dpy, "HotSaver") == 0; })) << "the box stays";
    EXPECT_TRUE(WaitFor([&] { return FindViewable(Dpy, SettingsTitle) == 0; })) << "the dialog closes all the same";
    ExpectStarterWorks();
    if (fs::is_directory(Dir + "/win.ini"))
        EXPECT_TRUE(fs::is_empty(Dir + "/win.ini"));
    else
        EXPECT_EQ(ReadFile(Dir + "/win.ini"), before);
}

void Folder(TTmpfsMount&, const std::string& dir)
{
    fs::remove(dir + "/win.ini");
    fs::create_directory(dir + "/win.ini");
}

void ReadOnly(TTmpfsMount& mount, const std::string&)
{
    ASSERT_TRUE(mount.MakeReadOnly());
}

void Full(TTmpfsMount& mount, const std::string& dir)
{
    std::ofstream filler(dir + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) { }
    (void)mount;
}

INSTANTIATE_TEST_SUITE_P(Files, FailedSave,
    ::testing::Values(TFailedSave { "FolderClicked", true, Folder }, TFailedSave { "FolderReturn", false, Folder },
        TFailedSave { "ReadOnlyClicked", true, ReadOnly }, TFailedSave { "ReadOnlyReturn", false, ReadOnly },
        TFailedSave { "FullClicked", true, Full }, TFailedSave { "FullReturn", false, Full }),
    [](const ::testing::TestParamInfo<TFailedSave>& c) { return std::string(c.param.Name); });

struct TUnreadable {
    const char* Name;
    const char* File;
    void (*Make)(const std::string& path);
    const char* Reason; // on the error output, for system.ini
};

class UnreadableFile : public StarterFiles, public ::testing::WithParamInterface<TUnreadable> { };

// A FIFO never holds the starter up, nor does a folder or a file of 100 MB: the icon docks,
// the dialog opens with the built-in settings, and the file is left as it was. An unreadable
// system.ini is reported with its reason and the starter runs on without a screensaver.
TEST_P(UnreadableFile, NeverHoldsTheStarterUp)
{
    const std::string path = Dir + "/" + GetParam().File;
    fs::remove(path);
    GetParam().Make(path);
    const auto kind = fs::symlink_status(path).type();
    StartStarter();
    const bool systemIni = std::string(GetParam().File) == "system.ini";
    if (systemIni) {
        EXPECT_NE(ReadFile(Outside + "/stderr").find(std::string("system.ini cannot be read: ") + GetParam().Reason),
            std::string::npos)
            << Errors();
    }
    const Window dialog = OpenSettings();
    ASSERT_NE(dialog, 0u);
    Tap(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return FindViewable(Dpy, SettingsTitle) == 0; }));
    if (systemIni) {
        // The hot key starts " /s", which starts nothing.
        HotKey();
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(Log(), "");
        EXPECT_EQ(Server->Poll(Starter), -1) << Errors();
    } else {
        ExpectStarterWorks();
    }
    EXPECT_EQ(fs::symlink_status(path).type(), kind);
}

void MakeFifo(const std::string& path)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

void MakeFolder(const std::string& path)
{
    fs::create_directory(path);
}

// 100 MB of keys would not fit the 1 MiB tmpfs: a sparse file of that size in its place.
void MakeHuge(const std::string& path)
{
    WriteFile(path, "[boot]\nSCRNSAVE.EXE=/bin/true\n[HotSaver]\nStartCorner=2\n");
    fs::resize_file(path, 100 << 20);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFile,
    ::testing::Values(TUnreadable { "SystemIniFifo", "system.ini", MakeFifo, "Not a regular file" },
        TUnreadable { "SystemIniFolder", "system.ini", MakeFolder, "Is a directory" },
        TUnreadable { "SystemIni100MB", "system.ini", MakeHuge, "File larger than 1 MiB" },
        TUnreadable { "WinIniFifo", "win.ini", MakeFifo, "" }, TUnreadable { "WinIni100MB", "win.ini", MakeHuge, "" }),
    [](const ::testing::TestParamInfo<TUnreadable>& c) { return std::string(c.param.Name); });

// Byte-order marks before the sections: the stored settings are read and saved in place, with
// one section each and the mark kept, and the user's screensaver is kept.
TEST_F(StarterFiles, ByteOrderMarksHideNothing)
{
    const std::string systemIni = std::string(Bom) + "[boot]\r\nSCRNSAVE.EXE=" + Script + "\r\n";
    WriteFile(Dir + "/system.ini", systemIni);
    WriteFile(Dir + "/win.ini", std::string(Bom) + "[HotSaver]\r\nElapse=300\r\nStartCorner=2\r\n");
    StartStarter();
    const Window dialog = OpenSettings();
    ASSERT_NE(dialog, 0u);
    PressOK(dialog, false);
    ASSERT_TRUE(WaitFor([&] { return FindViewable(Dpy, SettingsTitle) == 0; }));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Dir + "/win.ini").find("Hotkey=S") != std::string::npos; }));
    EXPECT_EQ(ReadFile(Dir + "/win.ini"),
        std::string(Bom) + "[HotSaver]\r\nElapse=300\r\nStartCorner=2\r\nNeverCorner=4\r\nHotkey=S\r\n");
    EXPECT_EQ(ReadFile(Dir + "/system.ini"), systemIni) << "a second [boot] was added";
    // The stored corner 2 (top right) is live, and the hot key starts the user's saver.
    MoveTo(300, 10);
    MoveTo(639, 0);
    ASSERT_TRUE(WaitFor([&] { return Starts() == 1; })) << Log();
    HotKey();
    ASSERT_TRUE(WaitFor([&] { return Starts() == 2; })) << Log();
    EXPECT_EQ(Log(), "start /s\nstart /s\n");
}

struct TKillMoment {
    const char* Name;
    uint32_t Mask;
};

class KilledSave : public StarterFiles, public ::testing::WithParamInterface<TKillMoment> { };

// The starter is killed as the new win.ini is written beside the old one, or as it takes the
// name: the file holds the old settings or the new ones, never a mix; started again, the
// starter works with them.
TEST_P(KilledSave, LeavesTheOldSettingsOrTheNew)
{
    StartStarter();
    const Window dialog = OpenSettings();
    ASSERT_NE(dialog, 0u);
    ChooseStartCorner2(dialog);
    // New settings: start corner 2, never-corner 3.
    const TPoint d = Origin(dialog);
    ClickAt(d.X + 168 + 8 + 7, d.Y + 8 + 76 + 7, 1); // never-corner 3 (bottom left)
    std::this_thread::sleep_for(300ms);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, Dir.c_str(), GetParam().Mask), 0);
    PressOK(dialog, false);
    bool killed = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
            pollfd p { watch, POLLIN, 0 };
            if (::poll(&p, 1, 5) <= 0 || ::read(watch, buffer, sizeof buffer) <= 0)
                return false;
            ::kill(Starter, SIGKILL);
            killed = true;
            return true;
        },
        20s))
        << "the save was never seen";
    ::close(watch);
    EXPECT_NE(Server->Wait(Starter, 10000), 0);
    Starter = -1;
    const std::string text = ReadFile(Dir + "/win.ini");
    EXPECT_TRUE(text == StoredSettings || text == "[HotSaver]\nElapse=300\nStartCorner=2\nNeverCorner=3\nHotkey=S\n")
        << text;
    for (const auto& entry : fs::directory_iterator(Dir))
        EXPECT_TRUE(entry.path().filename() == "win.ini" || entry.path().filename() == "system.ini"
            || entry.path().filename().string().rfind("win.ini.", 0) == 0)
            << entry.path();
    // Started again, the starter reads what is there.
    StartStarter();
    ASSERT_EQ(Server->Poll(Starter), -1) << Errors();
    const Window again = OpenSettings();
    ASSERT_NE(again, 0u);
    Tap(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return FindViewable(Dpy, SettingsTitle) == 0; }));
    HotKey();
    ASSERT_TRUE(WaitFor([&] { return Starts() == 1; })) << Log();
    EXPECT_TRUE(killed);
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledSave,
    ::testing::Values(
        TKillMoment { "AsTheNewFileIsNamed", IN_CREATE }, TKillMoment { "AsItTakesTheName", IN_MOVED_TO }),
    [](const ::testing::TestParamInfo<TKillMoment>& c) { return std::string(c.param.Name); });

} // namespace
