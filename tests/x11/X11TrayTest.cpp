// The notification area on a real display: an entry added without a tray host waits for one
// and docks when trayer starts, and again when it restarts; with trayer running, an entry is
// docked (embedded in the host's window), shows its picture and carries
// its tip as window name; clicks with XTest come back as the callback message with the mouse
// message, a quick second press as a double click; a delete takes the icon window away.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "PumpMessages.h"
#include "XvfbServer.h"

#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11Backend.h"
#include "platform/ui/x11/X11Display.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr UINT Callback = 0xC321;
// The callback messages as pairs of icon id and mouse message, such as { 3, WM_MOUSEMOVE }.
// OwnerProc fills it while messages are pumped, and tests empty it before each new action.
std::vector<std::pair<WPARAM, LPARAM>> Reports;

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == Callback)
        Reports.push_back({ wParam, lParam });
    return DefWindowProc(window, message, wParam, lParam);
}

// A 32 × 32 picture of one colour.
TIcon PlainIcon(COLORREF color)
{
    TBitmap image(32, 32);
    for (int y = 0; y < 32; ++y) {
        // Rows are written as 32-bit pixels, so this relies on the bitmap's default format having
        // that size.
        auto* row = reinterpret_cast<uint32_t*>(image.ScanLine(y));
        for (int x = 0; x < 32; ++x)
            row[x] = ColorToPixel(color);
    }
    return TIcon(image, TBitmap(32, 32, TPixelFormat::pf1bit));
}

class X11Tray : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test has its own server, since the tests start and end tray hosts. It comes before
        // the backend and Observer, which connect to it.
        Server = std::make_unique<TXvfbServer>(320, 240);
        UseWindowBackend(std::make_unique<TX11Backend>());
        WNDCLASS wc;
        wc.lpszClassName = "TTrayOwner";
        wc.lpfnWndProc = OwnerProc;
        RegisterClass(wc);
        Owner = CreateWindowEx(0, "TTrayOwner", "", WS_POPUP, 0, 0, 0, 0, 0);
        Observer = std::make_unique<TX11Display>();
        Reports.clear();
    }
    void TearDown() override
    {
        // The program's and the observer's connections are closed first, then the host is ended,
        // and the server they all use goes last.
        ShutdownWindowSystem();
        Observer.reset();
        // Tray is -1 while no host runs, including after a test has ended its host itself.
        if (Tray > 0)
            EndProcess(Tray);
        Server.reset();
    }
    TX11Backend& Backend() { return static_cast<TX11Backend&>(WindowBackend()); }
    // An entry is known by its owner window and uID, so each record made here names the same one,
    // and uFlags tells which of the other fields count. A record with NIF_TIP alone changes the
    // tip and leaves the rest.
    NOTIFYICONDATAA Data(UINT flags, HICON icon, const char* tip) const
    {
        NOTIFYICONDATAA d;
        d.cbSize = sizeof(d);
        d.hWnd = DWORD(Owner);
        d.uID = 3;
        d.uFlags = flags;
        d.uCallbackMessage = Callback;
        d.hIcon = icon;
        std::strncpy(d.szTip, tip, sizeof(d.szTip) - 1);
        return d;
    }
    // Starts trayer and waits up to five seconds for it to be ready. Tray is set even when this
    // answers false, so TearDown still ends the process.
    bool StartTrayHost()
    {
        Tray = Server->Spawn({ "trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "120",
            "--heighttype", "pixel", "--height", "24", "--SetDockType", "false", "--SetPartialStrut", "false" });
        Atom selection = XInternAtom(Observer->Handle(), "_NET_SYSTEM_TRAY_S0", False);
        auto deadline = std::chrono::steady_clock::now() + 5s;
        // A tray host announces itself by owning this selection, S0 standing for screen 0; before
        // that, a started process cannot take icons yet.
        while (XGetSelectionOwner(Observer->Handle(), selection) == 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    // The icon window is inside another window and shown.
    bool Docked(Window icon) const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // The icon can vanish between two polls; the trap takes the X error that asking about it
        // would then raise.
        TX11ErrorTrap trap(Observer->Handle());
        if (!XQueryTree(Observer->Handle(), icon, &root, &parent, &children, &count))
            return false;
        // The child list is not needed, but Xlib allocated it and it has to be freed.
        if (children)
            XFree(children);
        XWindowAttributes a;
        // Away from the root means that a host has taken the window in. Being viewable also
        // requires that its ancestors are mapped.
        return parent != root && XGetWindowAttributes(Observer->Handle(), icon, &a) && a.map_state == IsViewable;
    }
    TPoint Centre(Window icon) const
    {
        XWindowAttributes a;
        XGetWindowAttributes(Observer->Handle(), icon, &a);
        int x = 0, y = 0;
        Window child;
        // XTest moves the pointer in screen coordinates, so the middle of the icon is translated
        // from the icon's own system to the root's.
        XTranslateCoordinates(Observer->Handle(), icon, Observer->Root(), a.width / 2, a.height / 2, &x, &y, &child);
        return { x, y };
    }
    // Only flushes: the tests learn of the effect by pumping until the report arrives.
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(Observer->Handle(), button, down, CurrentTime);
        XFlush(Observer->Handle());
    }

    std::unique_ptr<TXvfbServer> Server;
    std::unique_ptr<TX11Display> Observer;
    HWND Owner = 0;
    pid_t Tray = -1;
};

TEST_F(X11Tray, AnEntryAddedWithoutATrayHostDocksWhenOneStartsAndAfterEachRestart)
{
    NOTIFYICONDATAA d = Data(NIF_MESSAGE | NIF_TIP, 0, "Screensaver Starter");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_EQ(Backend().TrayIconId(Owner, 3), 0u) << "no window without a host";
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d)) << "the entry exists";
    // Changes the entry while it has no window. The name check after docking shows that the new
    // tip was remembered.
    NOTIFYICONDATAA tip = Data(NIF_TIP, 0, "Later tip");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &tip));

    Window previous = 0;
    // The second round starts with an entry that has already lost a host, which covers the
    // restart.
    for (int host = 0; host < 2; ++host) {
        ASSERT_TRUE(StartTrayHost());
        Window id = 0;
        // Docking needs the program's own messages to be handled, so this pumps and does not just
        // sleep. The id is fetched anew at each try, because the window appears only after the
        // host does.
        ASSERT_TRUE(PumpUntil([&] { return (id = Backend().TrayIconId(Owner, 3)) != 0 && Docked(id); }))
            << "not docked with host " << host;
        // Each host gets a fresh window; in the first round previous is 0 and this merely repeats
        // that there is one.
        EXPECT_NE(id, previous);
        char* name = nullptr;
        ASSERT_TRUE(XFetchName(Observer->Handle(), id, &name));
        EXPECT_STREQ(name, "Later tip");
        XFree(name);

        EndProcess(Tray);
        // Keeps TearDown from ending the same process twice.
        Tray = -1;
        // Handed back to the root by the host's save-set, the window must not show there.
        auto shown = [&] {
            TX11ErrorTrap trap(Observer->Handle());
            XWindowAttributes a {};
            // A destroyed window counts as not shown, so the check holds whether the icon was
            // hidden or removed.
            return XGetWindowAttributes(Observer->Handle(), id, &a) && !trap.Failed() && a.map_state == IsViewable;
        };
        EXPECT_TRUE(PumpUntil([&] { return !shown(); }, 3s));
        // The condition never holds, so this pumps for the full 300 ms and gives a late mapping
        // the chance to happen before the second look.
        PumpUntil([] { return false; }, 300ms);
        EXPECT_FALSE(shown()) << "the icon shows without a host";
        previous = id;
    }
    // The entry has outlived both hosts and can still be deleted; after that the change is refused
    // because nothing is left to change.
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &tip));
}

TEST_F(X11Tray, DockedIconShowsItsPictureAndReportsClicks)
{
    ASSERT_TRUE(StartTrayHost());
    HICON icon = CreateIconHandle(PlainIcon(RGB(200, 40, 30)));
    NOTIFYICONDATAA d = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, icon, "Screensaver Starter");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    // Destroyed straight after the add, so the picture check below also shows that the entry does
    // not depend on the caller's handle.
    DestroyIcon(icon);
    // With a host already there the window exists as soon as the add returns; only the embedding
    // has to be waited for.
    Window id = Backend().TrayIconId(Owner, 3);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(PumpUntil([&] { return Docked(id); })) << "trayer did not embed the icon";

    char* name = nullptr;
    ASSERT_TRUE(XFetchName(Observer->Handle(), id, &name));
    EXPECT_STREQ(name, "Screensaver Starter");
    XFree(name);

    // The picture, after the host has sized the window and it was exposed.
    auto pixelAtCentre = [&]() -> unsigned long {
        XWindowAttributes a;
        XGetWindowAttributes(Observer->Handle(), id, &a);
        // Reads a single pixel of the icon window. A failed read gives 0, which differs from the
        // expected colour and is tried again.
        XImage* image = XGetImage(Observer->Handle(), id, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    };
    // RGB(200, 40, 30) is C8, 28, 1E in hexadecimal, so the pixel reads 0xC8281E.
    EXPECT_TRUE(PumpUntil([&] { return pixelAtCentre() == 0xC8281E; }, 3s)) << std::hex << pixelAtCentre();

    TPoint c = Centre(id);
    XTestFakeMotionEvent(Observer->Handle(), -1, c.X, c.Y, CurrentTime);
    XFlush(Observer->Handle());
    ASSERT_TRUE(PumpUntil([] { return !Reports.empty(); }));
    // Only the last report is compared, because one motion may be reported more than once.
    EXPECT_EQ(Reports.back(), (std::pair<WPARAM, LPARAM> { 3, WM_MOUSEMOVE }));

    // The pointer now stays on the icon, so the button reports can be compared as a complete list
    // without moves between them.
    Reports.clear();
    Button(3, true);
    Button(3, false);
    ASSERT_TRUE(PumpUntil([] { return Reports.size() >= 2; }));
    EXPECT_EQ(Reports, (std::vector<std::pair<WPARAM, LPARAM>> { { 3, WM_RBUTTONDOWN }, { 3, WM_RBUTTONUP } }));

    Reports.clear();
    std::this_thread::sleep_for(600ms); // past the double-click time of the right button's press
    // Both clicks are at the same place and follow at once, so the second press is reported as
    // WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, while both releases stay WM_LBUTTONUP.
    Button(1, true);
    Button(1, false);
    Button(1, true);
    Button(1, false);
    ASSERT_TRUE(PumpUntil([] { return Reports.size() >= 4; }));
    EXPECT_EQ(Reports,
        (std::vector<std::pair<WPARAM, LPARAM>> {
            { 3, WM_LBUTTONDOWN }, { 3, WM_LBUTTONUP }, { 3, WM_LBUTTONDBLCLK }, { 3, WM_LBUTTONUP } }));

    NOTIFYICONDATAA tip = Data(NIF_TIP, 0, "Other tip");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &tip));
    // The new name reaches the server once the program waits for its next message.
    auto iconName = [&] {
        std::string text;
        // XFetchName answers zero when there is no name; the text then stays empty and the wait
        // goes on.
        if (char* fetched = nullptr; XFetchName(Observer->Handle(), id, &fetched)) {
            text = fetched;
            XFree(fetched);
        }
        return text;
    };
    EXPECT_TRUE(PumpUntil([&] { return iconName() == "Other tip"; }, 3s)) << iconName();

    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
    // This shows that the backend has forgotten the icon; the trap below asks the server whether
    // the window itself is gone.
    EXPECT_EQ(Backend().TrayIconId(Owner, 3), 0u);
    XWindowAttributes a;
    TX11ErrorTrap trap(Observer->Handle());
    // The call waits for the server's reply, so the error for a destroyed window has arrived by
    // the time Failed is asked.
    XGetWindowAttributes(Observer->Handle(), id, &a);
    EXPECT_TRUE(trap.Failed()) << "the icon window is gone";
}

} // namespace
