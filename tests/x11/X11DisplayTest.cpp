// The X11 pieces on a private Xvfb: window identity, pixels pushed and read back, the
// desktop capture, FindWindow and messages between two programs, the cursor, the grabs,
// the server's screen saver and the active window.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "XvfbServer.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/x11/X11ActiveWindow.h"
#include "platform/ui/x11/X11Capture.h"
#include "platform/ui/x11/X11Cursor.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11FindWindow.h"
#include "platform/ui/x11/X11Grabs.h"
#include "platform/ui/x11/X11ImagePusher.h"
#include "platform/ui/x11/X11Messenger.h"
#include "platform/ui/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

using namespace std::chrono_literals;

// Waits for an event of a type on a window, handling nothing else (other events stay queued).
bool WaitForEvent(TX11Display& display, Window window, int type, XEvent& out, std::chrono::milliseconds timeout = 3s)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (XCheckTypedWindowEvent(display.Handle(), window, type, &out))
            return true;
        pollfd fd { display.Fd(), POLLIN, 0 };
        poll(&fd, 1, 20);
    }
    return false;
}

void MapAndWait(TX11Display& display, TX11Window& window)
{
    window.Show();
    XEvent event;
    ASSERT_TRUE(WaitForEvent(display, window.Id(), MapNotify, event));
    display.Sync();
}

// A 32-bit buffer whose pixel values tell where they are.
struct TBuffer {
    int Width;
    int Height;
    std::vector<uint32_t> Pixels;
    TBuffer(int width, int height, uint32_t salt)
        : Width(width)
        , Height(height)
        , Pixels(size_t(width) * size_t(height))
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Pixels[size_t(y) * size_t(width) + size_t(x)] = ((uint32_t(x) * 7 + salt) & 0xFF) << 16
                    | ((uint32_t(y) * 5) & 0xFF) << 8 | ((uint32_t(x + y) + salt) & 0xFF);
    }
    TX11Pixels View() { return { reinterpret_cast<uint8_t*>(Pixels.data()), Width, Height, Width * 4 }; }
    uint32_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};

class X11Display : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = std::make_unique<TXvfbServer>(); }
    static void TearDownTestSuite() { Server.reset(); }
    void SetUp() override { Dpy = std::make_unique<TX11Display>(); }

    static std::unique_ptr<TXvfbServer> Server;
    std::unique_ptr<TX11Display> Dpy;
};
std::unique_ptr<TXvfbServer> X11Display::Server;

TEST_F(X11Display, OpensWithTheVisualOurBitmapsUse)
{
    EXPECT_EQ(Dpy->ScreenWidth(), 1024);
    EXPECT_EQ(Dpy->ScreenHeight(), 768);
    EXPECT_TRUE(Dpy->HasShm());
    EXPECT_THROW(TX11Display(":999"), Exception);
}

TEST_F(X11Display, WindowCarriesClassAndCaption)
{
    TX11Window window(*Dpy, { "TfrmStartScreensaver", "StartScreensaver", Bounds(5, 6, 70, 40) });
    window.SetCaption("Caf\xe9");
    Dpy->Sync();

    TX11Display other; // what another program reads
    EXPECT_EQ(X11WindowClass(other, window.Id()), "TfrmStartScreensaver");
    EXPECT_EQ(X11WindowTitle(other, window.Id()), "Caf\xe9");
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(other.Handle(), window.Id(), other.Intern("_NET_WM_NAME"), 0, 64, False,
                  other.Intern("UTF8_STRING"), &type, &format, &count, &after, &data),
        Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Caf\xc3\xa9");
    XFree(data);
}

TEST_F(X11Display, WindowInAForeignParentIsItsChild)
{
    TX11Display host;
    TX11Window hostWindow(host, { "Host", "Host", Bounds(100, 100, 200, 150) });
    host.Sync();
    TX11Window child(
        *Dpy, { "ZephraPreviewClass", "ZephraSaver", Bounds(10, 20, 50, 40), TX11Placement::Normal, hostWindow.Id() });
    Dpy->Sync();
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(Dpy->Handle(), child.Id(), &root, &parent, &children, &count));
    if (children)
        XFree(children);
    EXPECT_EQ(parent, hostWindow.Id());

    EXPECT_THROW(TX11Window(*Dpy, { "C", "T", Bounds(0, 0, 5, 5), TX11Placement::Normal, 0x7ffffff }), Exception);
}

class X11Pushing : public X11Display, public testing::WithParamInterface<bool> { };

// The pushed rectangle, and only it, reaches the screen; with and without shared memory.
TEST_P(X11Pushing, RectangleReachesTheScreen)
{
    if (!GetParam())
        Dpy->DisableShm();
    TX11Window window(*Dpy, { "Push", "Push", Bounds(30, 40, 120, 90), TX11Placement::OverrideRedirect });
    MapAndWait(*Dpy, window);
    TBuffer first(120, 90, 0);
    TX11ImagePusher pusher(*Dpy, window.Id());
    pusher.Push(first.View(), Bounds(0, 0, 120, 90));
    EXPECT_EQ(pusher.UsesShm(), GetParam());

    TBuffer second(120, 90, 99);
    pusher.Push(second.View(), Rect(10, 20, 50, 45));
    pusher.Push(second.View(), Rect(110, 80, 200, 200)); // clipped to the buffer
    Dpy->Flush();

    TX11Display reader;
    TX11Capture shot = CaptureDrawable(reader, reader.Root(), 30, 40, 120, 90);
    int wrong = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            bool inSecond = Rect(10, 20, 50, 45).Contains({ x, y }) || Rect(110, 80, 120, 90).Contains({ x, y });
            uint32_t expected = inSecond ? second.At(x, y) : first.At(x, y);
            wrong += shot.At(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);
}

// A push larger than the shared ring goes in bands, and a stream of small pushes that fills
// the ring many times over never overwrites a band the server has not read: the screen ends
// at the last state pushed, pixel for pixel.
TEST_P(X11Pushing, PushesBeyondTheSharedRingEndAtTheLastState)
{
    if (!GetParam())
        Dpy->DisableShm();
    constexpr int Width = 1024, Height = 768, Leaf = 72;
    static_assert(size_t(Width) * Height * 4 > size_t(TX11ImagePusher::RingBytes));
    TX11Window window(*Dpy, { "Ring", "Ring", Bounds(0, 0, Width, Height), TX11Placement::OverrideRedirect });
    MapAndWait(*Dpy, window);
    TX11ImagePusher pusher(*Dpy, window.Id());
    TBuffer shown(Width, Height, 1);
    pusher.Push(shown.View(), Bounds(0, 0, Width, Height));

    // Each round draws new pixels into the source and pushes only that rectangle, as the
    // window layer does: 400 rectangles are several rings' worth of bytes.
    std::mt19937 random(1214);
    std::uniform_int_distribution<int> px(-Leaf / 2, Width - Leaf / 2), py(-Leaf / 2, Height - Leaf / 2);
    for (int i = 0; i < 400; ++i) {
        const TRect r = IntersectRect(Bounds(px(random), py(random), Leaf, Leaf), Rect(0, 0, Width, Height));
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                shown.Pixels[size_t(y) * Width + size_t(x)]
                    = (uint32_t(i) * 2654435761u + uint32_t(x * 31 + y)) & 0xFFFFFF;
        pusher.Push(shown.View(), r);
    }
    Dpy->Sync();

    // Read back in bands too, the last one shorter than the others (1000 × 700 at (24, 68)).
    TX11Display reader;
    TX11Capture shot = CaptureDrawable(reader, window.Id(), 24, 68, Width - 24, Height - 68);
    int wrong = 0;
    for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < shot.Width; ++x)
            wrong += shot.At(x, y) != (shown.At(x + 24, y + 68) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(SharedMemoryAndPlain, X11Pushing, testing::Values(true, false));

TEST_F(X11Display, CaptureReadsTheWholeScreenWithTheTopByteCleared)
{
    TX11Window window(*Dpy, { "Cap", "Cap", Bounds(1000, 700, 24, 68), TX11Placement::OverrideRedirect });
    MapAndWait(*Dpy, window);
    TBuffer pattern(24, 68, 3);
    for (uint32_t& p : pattern.Pixels)
        p |= 0xAB000000u; // the fourth byte comes back as written; the capture drops it
    TX11ImagePusher pusher(*Dpy, window.Id());
    pusher.Push(pattern.View(), Bounds(0, 0, 24, 68));
    Dpy->Sync();

    for (bool shm : { true, false }) {
        TX11Display reader;
        if (!shm)
            reader.DisableShm();
        TX11Capture shot = CaptureScreen(reader);
        ASSERT_EQ(shot.Width, 1024);
        ASSERT_EQ(shot.Height, 768);
        // the window runs off the right edge of the screen: only its visible part is there
        EXPECT_EQ(shot.At(1000, 700), pattern.At(0, 0) & 0xFFFFFF) << shm;
        EXPECT_EQ(shot.At(1023, 767), pattern.At(23, 67) & 0xFFFFFF) << shm;
        EXPECT_EQ(shot.At(1010, 750), pattern.At(10, 50) & 0xFFFFFF) << shm;
    }
    EXPECT_THROW(CaptureDrawable(*Dpy, Dpy->Root(), 1000, 0, 100, 10), Exception);
}

TEST_F(X11Display, FindsUnmappedWindowsOfAnotherConnectionByClassAndTitle)
{
    TX11Display owner;
    TX11Window a(owner, { "TfrmStartScreensaver", "StartScreensaver", Bounds(0, 0, 10, 10) });
    TX11Window b(owner, { "TfrmStartScreensaver", "Other", Bounds(0, 0, 10, 10) });
    TX11Window c(owner, { "Different", "StartScreensaver", Bounds(0, 0, 10, 10) });
    owner.Sync();

    struct TCase {
        std::optional<std::string> Class;
        std::optional<std::string> Title;
        Window Expected;
    };
    const TCase cases[] = {
        { "TfrmStartScreensaver", "StartScreensaver", a.Id() },
        { "TfrmStartScreensaver", "Other", b.Id() },
        { std::nullopt, "Other", b.Id() },
        { "Different", std::nullopt, c.Id() },
        { "TfrmStartScreensaver", "startscreensaver", 0 }, // titles match exactly
        { "Nobody", std::nullopt, 0 },
    };
    for (const TCase& t : cases)
        EXPECT_EQ(FindX11Window(*Dpy, t.Class, t.Title), t.Expected)
            << t.Class.value_or("*") << " / " << t.Title.value_or("*");
}

// Malformed requests and requests for messages a window did not accept never reach it.
TEST_F(X11Display, MessengerDeliversOnlyWellFormedAcceptedRequests)
{
    TX11Window window(*Dpy, { "M", "M", Bounds(0, 0, 10, 10) });
    TX11Messenger messenger(*Dpy);
    messenger.Accept(window.Id(), 1124);
    std::vector<TX11Request> posted, sent;
    messenger.OnPosted = [&](const TX11Request& r) { posted.push_back(r); };
    messenger.OnSent = [&](const TX11Request& r) {
        sent.push_back(r);
        return 0;
    };
    auto event = [&](Atom type, int format, std::vector<long> l) {
        XClientMessageEvent e {};
        e.type = ClientMessage;
        e.window = window.Id();
        e.message_type = type;
        e.format = format;
        for (size_t i = 0; i < l.size(); ++i)
            e.data.l[i] = l[i];
        return e;
    };
    Atom request = messenger.RequestAtom();
    EXPECT_TRUE(messenger.HandleEvent(event(request, 32, { 1124, 1, -2 })));
    EXPECT_TRUE(messenger.HandleEvent(event(request, 8, { 1124, 1, 2 }))); // wrong format
    EXPECT_TRUE(messenger.HandleEvent(event(request, 32, { 1125, 1, 2 }))); // not accepted
    EXPECT_TRUE(
        messenger.HandleEvent(event(request, 32, { 1124, 1, 2, long(messenger.ReplyWindow()), 0 }))); // no sequence
    EXPECT_TRUE(messenger.HandleEvent(event(messenger.ReplyAtom(), 32, { 5, 6 }))); // nobody waits
    EXPECT_FALSE(messenger.HandleEvent(event(Dpy->Intern("WM_PROTOCOLS"), 32, { 1124 })));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].Message, 1124u);
    EXPECT_EQ(posted[0].LParam, 0xFFFFFFFEu); // 32 bits on the wire
    EXPECT_TRUE(sent.empty());
    messenger.Forget(window.Id());
    EXPECT_FALSE(messenger.Accepts(window.Id(), 1124));
}

class X11Peer : public X11Display {
protected:
    void TearDown() override
    {
        for (pid_t pid : Peers)
            EndProcess(pid);
    }
    pid_t Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), LEAF_X11_PEER);
        Peers.push_back(Server->Spawn(args));
        return Peers.back();
    }
    std::vector<pid_t> Peers;
};

// The other program finds our unmapped window by class and title and gets its answer
// synchronously, while we run an ordinary event loop.
TEST_F(X11Peer, AnotherProgramFindsOurUnmappedWindowAndGetsAnAnswer)
{
    TX11Window window(*Dpy, { "TfrmStartScreensaver", "StartScreensaver", Bounds(0, 0, 10, 10) });
    TX11Messenger messenger(*Dpy);
    messenger.Accept(window.Id(), 1127);
    std::vector<TX11Request> seen;
    messenger.OnSent = [&](const TX11Request& r) {
        seen.push_back(r);
        return int32_t(r.WParam) - int32_t(r.LParam);
    };
    Dpy->Sync();
    pid_t peer = Start({ "ask", "TfrmStartScreensaver", "StartScreensaver", "1127", "40", "42", "-2" });
    int status = -1;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(Dpy->Handle())) {
            XEvent e;
            XNextEvent(Dpy->Handle(), &e);
            if (e.type == ClientMessage)
                messenger.HandleEvent(e.xclient);
        }
        status = Server->Poll(peer);
        if (status != -1)
            break;
        pollfd fd { Dpy->Fd(), POLLIN, 0 };
        poll(&fd, 1, 10);
    }
    if (status != -1)
        Peers.clear();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Message, 1127u);
    EXPECT_EQ(seen[0].Target, window.Id());
}

Window WaitForWindow(TX11Display& display, const std::string& className, const std::string& title)
{
    for (int i = 0; i < 500; ++i) {
        if (Window found = FindX11Window(display, className, title))
            return found;
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

// Our send waits for the other program, which first sends back to us: the inner send is
// answered while we wait, and both answers arrive.
TEST_F(X11Peer, SendAnswersTheOtherProgramsSendWhileItWaits)
{
    Start({ "answer", "PeerClass", "Peer" });
    Window peer = WaitForWindow(*Dpy, "PeerClass", "Peer");
    ASSERT_NE(peer, 0u);
    TX11Window window(*Dpy, { "Me", "Me", Bounds(0, 0, 10, 10) });
    TX11Messenger messenger(*Dpy);
    messenger.Accept(window.Id(), 1127);
    std::vector<TX11Request> seen;
    messenger.OnSent = [&](const TX11Request& r) {
        seen.push_back(r);
        return int32_t(r.WParam * 100 + r.LParam);
    };
    EXPECT_EQ(messenger.Send(peer, 1127, 4, 2), 42);
    EXPECT_EQ(messenger.Send(peer, 2000, uint32_t(window.Id()), 0), 1705);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].WParam, 7u);
    // a message the peer did not accept is answered 0 at once rather than left to time out
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(messenger.Send(peer, 999, 1, 1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, TX11Messenger::DefaultTimeout);
    EXPECT_TRUE(messenger.Post(peer, 18, 0, 0));
    Dpy->Flush();
}

TEST_F(X11Peer, SendToAHungProgramGivesUpAfterTheTimeout)
{
    Start({ "hang", "HungClass", "Hung" });
    Window peer = WaitForWindow(*Dpy, "HungClass", "Hung");
    ASSERT_NE(peer, 0u);
    TX11Messenger messenger(*Dpy);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(messenger.Send(peer, 1127, 1, 2, 300ms), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    // a window that does not exist answers nothing, at once
    EXPECT_EQ(messenger.Send(0x7fffff0, 1127, 1, 2), std::nullopt);
    EXPECT_FALSE(messenger.Post(0x7fffff0, 1127, 1, 2));
}

bool CursorIsInvisible(TX11Display& display)
{
    XFixesCursorImage* image = XFixesGetCursorImage(display.Handle());
    if (!image)
        return false;
    bool invisible = true;
    for (int i = 0; i < image->width * image->height; ++i)
        if ((image->pixels[i] >> 24) != 0)
            invisible = false;
    XFree(image);
    return invisible;
}

TEST_F(X11Display, CursorIsHiddenOverTheWindowAndCanBeMoved)
{
    TX11Window window(*Dpy, { "Cur", "Cur", Bounds(100, 100, 200, 200), TX11Placement::OverrideRedirect });
    MapAndWait(*Dpy, window);
    TX11Cursor cursor(*Dpy);
    cursor.SetPosition({ 150, 160 });
    EXPECT_EQ(cursor.Position(), (TPoint { 150, 160 }));
    TX11Display observer;
    int event = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(observer.Handle(), &event, &error));
    EXPECT_FALSE(CursorIsInvisible(observer));
    cursor.Apply(window.Id(), true);
    Dpy->Sync();
    EXPECT_TRUE(CursorIsInvisible(observer));
    cursor.SetPosition({ 5, 5 }); // off the window the root's cursor shows again
    Dpy->Sync();
    EXPECT_FALSE(CursorIsInvisible(observer));
    cursor.SetPosition({ 150, 160 });
    cursor.Apply(window.Id(), false);
    Dpy->Sync();
    EXPECT_FALSE(CursorIsInvisible(observer));
}

TEST_F(X11Display, GrabsNeedAMappedWindowAndShutOthersOut)
{
    TX11Window window(*Dpy, { "Grab", "Grab", Bounds(0, 0, 1024, 768), TX11Placement::OverrideRedirect });
    TX11GrabResult early = GrabInput(*Dpy, window.Id(), None, 100ms, 20ms);
    EXPECT_FALSE(early.Keyboard);
    EXPECT_FALSE(early.Pointer);
    EXPECT_GT(early.Attempts, 1);

    MapAndWait(*Dpy, window);
    TX11Cursor cursor(*Dpy);
    TX11GrabResult grab = GrabInput(*Dpy, window.Id(), cursor.Invisible());
    EXPECT_TRUE(grab.Keyboard);
    EXPECT_TRUE(grab.Pointer);

    TX11Display other;
    TX11Window otherWindow(other, { "O", "O", Bounds(0, 0, 10, 10), TX11Placement::OverrideRedirect });
    MapAndWait(other, otherWindow);
    EXPECT_EQ(XGrabKeyboard(other.Handle(), otherWindow.Id(), True, GrabModeAsync, GrabModeAsync, CurrentTime),
        AlreadyGrabbed);
    EXPECT_TRUE(CursorIsInvisible(other));

    UngrabInput(*Dpy);
    EXPECT_EQ(
        XGrabKeyboard(other.Handle(), otherWindow.Id(), True, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    // while another program holds the keyboard, ours is retried and then reported missing
    TX11GrabResult refused = GrabInput(*Dpy, window.Id(), None, 100ms, 20ms);
    EXPECT_FALSE(refused.Keyboard);
    EXPECT_TRUE(refused.Pointer);
}

// The server's own saver: with a one-second timeout it starts while nothing happens, and
// stays off while suspended.
TEST_F(X11Display, ServerScreenSaverStaysOffWhileSuspended)
{
    auto state = [&] {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(Dpy->Handle(), Dpy->Root(), info);
        int result = info->state;
        XFree(info);
        return result;
    };
    XSetScreenSaver(Dpy->Handle(), 1, 0, DontPreferBlanking, AllowExposures);
    XResetScreenSaver(Dpy->Handle());
    ASSERT_TRUE(SuspendServerScreenSaver(*Dpy, true));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(state(), ScreenSaverOff);
    ASSERT_TRUE(SuspendServerScreenSaver(*Dpy, false));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(state(), ScreenSaverOn);
    XSetScreenSaver(Dpy->Handle(), 0, 0, DontPreferBlanking, AllowExposures);
    XResetScreenSaver(Dpy->Handle());
    Dpy->Sync();
}

// Under a window manager: mapped windows sit in frames, and the active window follows
// _NET_ACTIVE_WINDOW.
class X11WindowManager : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Server = std::make_unique<TXvfbServer>();
        Server->StartWindowManager();
    }
    static void TearDownTestSuite() { Server.reset(); }
    static std::unique_ptr<TXvfbServer> Server;
};
std::unique_ptr<TXvfbServer> X11WindowManager::Server;

TEST_F(X11WindowManager, FindsFramedWindowsAndActivatesThem)
{
    TX11Display dpy;
    ASSERT_TRUE(HasEwmhWindowManager(dpy));
    TX11Window first(dpy, { "First", "One", Bounds(50, 60, 200, 100) });
    TX11Window second(dpy, { "Second", "Two", Bounds(300, 60, 200, 100), TX11Placement::Topmost });
    MapAndWait(dpy, first);
    MapAndWait(dpy, second);
    EXPECT_EQ(FindX11Window(dpy, std::string("First"), std::string("One")), first.Id());

    Window parent, root, *children = nullptr;
    unsigned count = 0;
    XQueryTree(dpy.Handle(), first.Id(), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    EXPECT_NE(parent, dpy.Root()); // reparented into a frame, found all the same

    for (Window target : { first.Id(), second.Id() }) {
        ActivateX11Window(dpy, target);
        Window active = 0;
        for (int i = 0; i < 300 && active != target; ++i) {
            std::this_thread::sleep_for(10ms);
            active = ActiveX11Window(dpy);
        }
        EXPECT_EQ(active, target);
    }

    // the topmost request was written as _NET_WM_STATE and the window manager kept it
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy.Handle(), second.Id(), dpy.Intern("_NET_WM_STATE"), 0, 16, False, XA_ATOM, &type, &format,
        &n, &after, &data);
    bool above = false;
    for (unsigned long i = 0; data && i < n; ++i)
        above |= reinterpret_cast<Atom*>(data)[i] == dpy.Intern("_NET_WM_STATE_ABOVE");
    if (data)
        XFree(data);
    EXPECT_TRUE(above);
}

} // namespace
