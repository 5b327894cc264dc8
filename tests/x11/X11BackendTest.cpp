// The window layer on a real display: our windows' pixels after painting and after an
// Expose, keys typed with XTest reaching an edit as characters, a button clicked, another
// program finding our unmapped window and getting an answer, a window inside a foreign
// window, owned windows transient for their owner (ours or another program's, kept above it
// by a window manager), the hidden cursor, the grabs, the close request and the message box.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "PumpMessages.h"
#include "X11TestInput.h"
#include "XvfbServer.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/ui/BackendEvents.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11ActiveWindow.h"
#include "platform/ui/x11/X11Backend.h"
#include "platform/ui/x11/X11Capture.h"
#include "platform/ui/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// WrongPixels compares the screen with these two colours, so painting and checking go through the
// same constants.
constexpr COLORREF Orange = RGB(230, 120, 20);
constexpr COLORREF Brown = RGB(90, 50, 20);

// Keeps dispatching for the whole given time, because the condition handed to PumpUntil never
// holds. It serves where there is no result to wait for, such as a click that must have no effect.
void PumpFor(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

// What the test windows saw.
struct TLog {
    std::string Text; // the edit's content
    std::vector<WPARAM> Chars; // every WM_CHAR the edit got
    // EditProc appends to Keys and KeyLParams together, so one index in both describes the same
    // key press. Whoever clears one must clear the other.
    std::vector<std::pair<UINT, WPARAM>> Keys;
    std::vector<LPARAM> KeyLParams;
    // Counted at the release, not at the press, so the release that ends a double click counts
    // here as well.
    int Clicks = 0;
    int DoubleClicks = 0;
    int Closes = 0;
    // Filled by FrameProc alone and shared by all windows of class TFrame; messages to the edit or
    // the button do not show up here.
    std::vector<UINT> Received;
    // Positions are client coordinates of the frame that got the message, not screen coordinates.
    std::vector<std::pair<UINT, TPoint>> Mouse;
};
// A global, because window procedures are plain functions with no room for a test object. SetUp
// replaces it, so each test starts with empty lists and zero counts.
TLog Log;

// A frame painted orange with a brown band at rows 20–39.
LRESULT FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the switch, so messages left to DefWindowProc are counted too; the grab test
    // relies on this for WM_KEYDOWN.
    Log.Received.push_back(message);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, ps);
        TRect client;
        GetClientRect(window, client);
        dc->BrushColor = Orange;
        dc->FillRect(client);
        dc->BrushColor = Brown;
        // The bottom edge is exclusive, so 20 to 40 fills twenty rows. The band goes on top of the
        // orange and has to be drawn second.
        dc->FillRect(Rect(0, 20, client.Right, 40));
        EndPaint(window, ps);
        return 0;
    }
    // Counts the request and keeps it from DefWindowProc, so the window survives and a test can
    // still inspect it.
    case WM_CLOSE:
        ++Log.Closes;
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        Log.Mouse.emplace_back(message, TPoint { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        return 0;
    // WM_USER is 1024, so this is message 1127, the number the tests pass as plain text to the
    // peer program. With wParam 4 and lParam 2 the answer is 4 * 10 + 2 = 42, which shows that
    // both parameters arrived and were not swapped.
    case WM_USER + 103:
        return LRESULT(wParam) * 10 + lParam;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// The edit: keeps what is typed; Backspace removes the last character.
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Only presses are recorded; releases go to DefWindowProc. System keys share the list, and the
    // stored message tells the two kinds apart.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Log.Keys.emplace_back(message, wParam);
        Log.KeyLParams.push_back(lParam);
        return 0;
    case WM_CHAR:
        Log.Chars.push_back(wParam);
        // Character 8 is Backspace. The emptiness check matters because pop_back on an empty
        // string is undefined.
        if (wParam == 8) {
            if (!Log.Text.empty())
                Log.Text.pop_back();
        } else {
            // Narrows the code point to one char, so Text suits ASCII typing only. A test that
            // types characters beyond that has to look at Chars, which keeps the whole value, for
            // example 0x20AC.
            Log.Text += char(wParam);
        }
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Takes the capture on the press so that the release comes here even if the pointer has left the
// button. A double click arrives as down, up, double-click, up: that makes two Clicks and one
// DoubleClicks.
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        ++Log.Clicks;
        return 0;
    case WM_LBUTTONDBLCLK:
        ++Log.DoubleClicks;
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// One X server serves a whole suite, while the backend, the window classes and the observer are
// made anew for each test. Our windows live on the backend's connection; the observer is a second
// client that injects input and reads back what any other program would see. What a test changes
// on the server itself, such as the keyboard mapping, outlasts the test unless it is put back.
class X11Backend : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = std::make_unique<TXvfbServer>(); }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override
    {
        // Old entries would make a PumpUntil condition true at once, before the new test has done
        // anything.
        Log = TLog {};
        UseWindowBackend(std::make_unique<TX11Backend>());
        struct TClass {
            const char* Name;
            LRESULT (*Proc)(HWND, UINT, WPARAM, LPARAM);
            UINT Style;
        };
        // Only the button asks for double clicks. Without CS_DBLCLKS a quick second press is
        // delivered as another plain WM_LBUTTONDOWN.
        const TClass classes[]
            = { { "TFrame", FrameProc, 0 }, { "TEditTest", EditProc, 0 }, { "TButtonTest", ButtonProc, CS_DBLCLKS } };
        for (const TClass& c : classes) {
            WNDCLASS wc;
            wc.lpszClassName = c.Name;
            wc.lpfnWndProc = c.Proc;
            wc.style = c.Style;
            RegisterClass(wc);
        }
        Observer = std::make_unique<TX11Display>();
    }
    void TearDown() override
    {
        // A test empties the list after its peers' exit was awaited, so what is left here belongs
        // to a test that returned early through a failed ASSERT.
        for (pid_t pid : Peers)
            EndProcess(pid);
        // The window layer goes down while the X server is still running; the server itself ends
        // only with the suite.
        ShutdownWindowSystem();
        Observer.reset();
    }

    // The cast holds because SetUp installed a TX11Backend; a test that installs another kind of
    // backend must not call this.
    TX11Backend& Backend() { return static_cast<TX11Backend&>(WindowBackend()); }
    TX11Capture Shot(const TRect& r)
    {
        // Reads from the root window in screen coordinates, so a window lying on top of ours shows
        // up in the picture, as it would for the user.
        return CaptureDrawable(*Observer, Observer->Root(), r.Left, r.Top, r.Width(), r.Height());
    }

    // The screen shows the frame painted by FrameProc at client origin (x, y), size w × h.
    int WrongPixels(int x, int y, int w, int h)
    {
        // Rows are counted from y, so y has to be the client's top edge for the band to fall on
        // rows 20 to 39. A sample of at most 20 rows from there expects plain orange. The result
        // is the number of differing pixels, and 0 means an exact match.
        TX11Capture shot = Shot(Bounds(x, y, w, h));
        int wrong = 0;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                wrong += shot.At(col, row) != ColorToPixel(row >= 20 && row < 40 ? Brown : Orange);
        return wrong;
    }

    // Input is injected through the observer's connection, so it reaches our windows by way of the
    // server like that of a real keyboard or mouse.
    void Key(KeySym sym, bool down) { FakeKey(Observer->Handle(), sym, down); }
    void Tap(KeySym sym) { TapKey(Observer->Handle(), sym); }
    void Click(int x, int y) { ClickAt(Observer->Handle(), x, y); }

    // Static and shared with the derived fixtures. The suites run one after the other, and each
    // puts its own server here and removes it at its end.
    static std::unique_ptr<TXvfbServer> Server;
    std::unique_ptr<TX11Display> Observer;
    // Processes TearDown still has to end. A test adds each peer as it starts it and clears the
    // list when they are done.
    std::vector<pid_t> Peers;
};
std::unique_ptr<TXvfbServer> X11Backend::Server;

TEST_F(X11Backend, PaintedPixelsReachTheScreenAndComeBackAfterAnExpose)
{
    // A popup without a caption has no frame of its own, so the client area starts exactly at
    // (100, 120) and can be compared in full.
    HWND frame = CreateWindowEx(0, "TFrame", "Frame", WS_POPUP | WS_VISIBLE, 100, 120, 160, 90, 0);
    ASSERT_NE(frame, 0u);
    EXPECT_TRUE(PumpUntil([&] { return WrongPixels(100, 120, 160, 90) == 0; }));

    // Another program's window covers part of ours; when it goes, the server asks us to
    // show that part again, and the backing bitmap provides it without a new paint.
    TX11Window cover(*Observer, { "Cover", "Cover", Bounds(150, 100, 200, 80), TX11Placement::OverrideRedirect });
    // The server fills a window with its background when it is mapped, so the cover turns white
    // without any drawing code. The colour therefore has to be set before Show.
    XSetWindowBackground(Observer->Handle(), cover.Id(), 0xFFFFFF);
    cover.Show();
    Observer->Sync();
    // The point (160, 130) lies in both windows. Waiting until it is white proves that ours was
    // really covered; otherwise hiding the cover would test nothing.
    ASSERT_TRUE(PumpUntil([&] { return Shot(Bounds(160, 130, 1, 1)).At(0, 0) == 0xFFFFFF; }));
    // Taken after the first painting is finished, so a WM_PAINT caused by uncovering is the only
    // thing that could raise the count.
    size_t paintsBefore = std::count(Log.Received.begin(), Log.Received.end(), WM_PAINT);
    cover.Hide();
    Observer->Sync();
    EXPECT_TRUE(PumpUntil([&] { return WrongPixels(100, 120, 160, 90) == 0; }));
    EXPECT_EQ(std::count(Log.Received.begin(), Log.Received.end(), WM_PAINT), ptrdiff_t(paintsBefore));
}

TEST_F(X11Backend, WindowIsAnXWindowWithClassCaptionAndPlacement)
{
    // Created without WS_VISIBLE: the X window must exist with all its properties before it is
    // ever shown.
    HWND frame = CreateWindowEx(WS_EX_TOPMOST, "TFrame", "Tarnwick Autumn", WS_POPUP, 0, 0, 1024, 768, 0);
    Window id = Backend().NativeId(frame);
    ASSERT_NE(id, 0u);
    // Xlib buffers requests for each connection separately. Without this the observer could ask
    // before the server has heard of the window or its properties.
    Backend().Connection().Sync();
    // Xlib allocates both strings of the hint, and the caller frees each of them.
    XClassHint hint {};
    ASSERT_TRUE(XGetClassHint(Observer->Handle(), id, &hint));
    EXPECT_STREQ(hint.res_class, "TFrame");
    XFree(hint.res_name);
    XFree(hint.res_class);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(Observer->Handle(), id, &name));
    EXPECT_STREQ(name, "Tarnwick Autumn");
    XFree(name);
    XWindowAttributes attrs;
    XGetWindowAttributes(Observer->Handle(), id, &attrs);
    EXPECT_TRUE(attrs.override_redirect); // a frameless popup: the window manager keeps out
    EXPECT_EQ(attrs.map_state, IsUnmapped);
    // A null class matches any class, so the title alone has to find the window, although it is
    // unmapped.
    std::string title = "Tarnwick Autumn";
    EXPECT_EQ(FindWindow(nullptr, &title), frame);
}

TEST_F(X11Backend, TypedKeysReachTheEditAsCharacters)
{
    HWND frame = CreateWindowEx(0, "TFrame", "Keys", WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 200, 300, 120, 0);
    HWND edit = CreateWindowEx(0, "TEditTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, frame);
    SetFocus(edit);
    // Waits for the first painting before typing. The sample is 20 by 5 pixels from the client's
    // corner, which keeps it above the edit starting at row 10 and above the brown band.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame) && Observer && WrongPixels(203, 221, 20, 5) == 0; }));
    // Puts the pointer over the frame. When the X focus is set to follow the pointer, the server
    // sends keys to the window beneath it.
    XTestFakeMotionEvent(Observer->Handle(), -1, 250, 250, CurrentTime);

    // The text grows to "12a-.", Backspace takes the period away, and 0 makes it "12a-0". Delete,
    // Home and Left must add no character.
    for (KeySym sym : { XK_1, XK_2, XK_a, XK_minus, XK_period, XK_BackSpace, XK_0, XK_Delete, XK_Home, XK_Left })
        Tap(sym);
    Key(XK_Shift_L, true);
    Tap(XK_b);
    Key(XK_Shift_L, false);
    // The text is five characters long at most until the shifted b arrives, so a size of six
    // cannot be reached too early.
    ASSERT_TRUE(PumpUntil([&] { return Log.Text.size() >= 6; }));
    EXPECT_EQ(Log.Text, "12a-0B");

    std::vector<WPARAM> vks;
    for (auto [message, vk] : Log.Keys)
        vks.push_back(vk);
    // Virtual keys name the key and not the character: a and Shift+b are reported as 'A' and 'B',
    // and Shift itself appears as a press of its own. The minus and period keys arrive as 0xBD and
    // 0xBE. The keys that typed no text are listed too.
    EXPECT_EQ(vks,
        (std::vector<WPARAM> { '1', '2', 'A', 0xBD, 0xBE, VK_BACK, '0', VK_DELETE, VK_HOME, VK_LEFT, VK_SHIFT, 'B' }));

    // Alt held: the key arrives as a system key with bit 29 of lParam set; Ctrl+Alt keeps
    // it an ordinary key, still with bit 29.
    Log.Keys.clear();
    Log.KeyLParams.clear();
    Key(XK_Alt_L, true);
    Tap(XK_x);
    Key(XK_Control_L, true);
    Tap(XK_s);
    Key(XK_Control_L, false);
    Key(XK_Alt_L, false);
    ASSERT_TRUE(PumpUntil([&] { return Log.Keys.size() >= 4; }));
    // The wait ends at four or more; this catches extra presses and also guards the indexing
    // below.
    ASSERT_EQ(Log.Keys.size(), 4u);
    // The presses arrive as Alt, X, Ctrl, S, so index 1 is the key typed with Alt alone and index
    // 3 the one typed with Ctrl and Alt.
    EXPECT_EQ(Log.Keys[1], (std::pair<UINT, WPARAM> { WM_SYSKEYDOWN, 'X' }));
    EXPECT_EQ(Log.Keys[3], (std::pair<UINT, WPARAM> { WM_KEYDOWN, 'S' }));
    EXPECT_NE(Log.KeyLParams[1] & KF_ALTDOWN_BIT, 0);
    EXPECT_NE(Log.KeyLParams[3] & KF_ALTDOWN_BIT, 0);
}

// With a UTF-8 locale in the environment a dead key composes with the next letter, and keys
// beyond Latin-1 type their characters; WM_CHAR carries the code point.
class X11BackendInUtf8Locale : public X11Backend {
protected:
    void SetUp() override
    {
        // Has to precede the base SetUp, which creates the backend; LC_ALL overrides the other
        // locale variables.
        setenv("LC_ALL", "C.UTF-8", 1);
        X11Backend::SetUp();
        Display* dpy = Observer->Handle();
        int count = 0;
        // The server answers with count symbols for each of the three keys in one flat array. It
        // belongs to Xlib, so it is copied before XFree, and count is kept because restoring needs
        // the same layout.
        KeySym* old = XGetKeyboardMapping(dpy, FirstSpareKey, 3, &count);
        Saved.assign(old, old + 3 * count);
        SavedPerKey = count;
        XFree(old);
        KeySym syms[] = { XK_dead_acute, XK_EuroSign, XK_Cyrillic_zhe };
        // One symbol per key: code 200 becomes the dead acute, 201 the euro sign and 202 the
        // Cyrillic letter. X tells its clients about a changed mapping.
        XChangeKeyboardMapping(dpy, FirstSpareKey, 1, syms, 3);
        Observer->Sync();
    }
    void TearDown() override
    {
        // Comes before the base TearDown, which destroys the observer this call needs. The mapping
        // belongs to the server and would otherwise stay changed for the next test.
        XChangeKeyboardMapping(Observer->Handle(), FirstSpareKey, SavedPerKey, Saved.data(), 3);
        Observer->Sync();
        X11Backend::TearDown();
        unsetenv("LC_ALL");
    }
    // Types by key code instead of by symbol, because the spare keys get their meaning from the
    // mapping set up above.
    void TapCode(KeyCode code)
    {
        XTestFakeKeyEvent(Observer->Handle(), code, True, CurrentTime);
        XTestFakeKeyEvent(Observer->Handle(), code, False, CurrentTime);
        Observer->Sync();
    }

    // The first of three consecutive codes that are remapped, 200 to 202; X key codes go no higher
    // than 255.
    static constexpr KeyCode FirstSpareKey = 200;
    std::vector<KeySym> Saved;
    int SavedPerKey = 0;
};

TEST_F(X11BackendInUtf8Locale, DeadKeyComposesAndKeysBeyondLatin1TypeTheirCharacters)
{
    HWND frame = CreateWindowEx(0, "TFrame", "Keys", WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 200, 300, 120, 0);
    HWND edit = CreateWindowEx(0, "TEditTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, frame);
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(frame) && WrongPixels(203, 221, 20, 5) == 0; }));
    XTestFakeMotionEvent(Observer->Handle(), -1, 250, 250, CurrentTime);

    TapCode(FirstSpareKey); // dead acute
    Tap(XK_e);
    TapCode(FirstSpareKey + 1);
    TapCode(FirstSpareKey + 2);
    Tap(XK_z);
    ASSERT_TRUE(PumpUntil([&] { return Log.Chars.size() >= 4; }));
    // Five taps give four characters: the dead acute types nothing by itself and joins the e to
    // form 0xE9. The final z shows that ordinary typing goes on after the composed and the
    // non-Latin characters.
    EXPECT_EQ(Log.Chars, (std::vector<WPARAM> { 0xE9, 0x20AC, 0x436, 'z' }));
}

TEST_F(X11Backend, ButtonIsClickedAndDoubleClicked)
{
    HWND frame = CreateWindowEx(0, "TFrame", "Buttons", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100, 0);
    CreateWindowEx(0, "TButtonTest", "OK", WS_CHILD | WS_VISIBLE, 50, 50, 75, 23, frame);
    // The sample stops at row 39, above the button that starts at row 50, so only what FrameProc
    // painted is compared.
    ASSERT_TRUE(PumpUntil([&] { return WrongPixels(300, 300, 200, 40) == 0; }));
    // On the frame at (300, 300) this is client point (60, 60), inside the button, which spans 50
    // to 124 across and 50 to 72 down.
    Click(360, 360);
    ASSERT_TRUE(PumpUntil([&] { return Log.Clicks == 1; }));
    Click(361, 361); // soon after, close by: the second press is a double click
    EXPECT_TRUE(PumpUntil([&] { return Log.DoubleClicks == 1; }));
    Click(10, 10); // outside our window: nothing
    PumpFor(100ms);
    // Two releases on the button, the second one ending the double click; the click outside added
    // none.
    EXPECT_EQ(Log.Clicks, 2);
}

TEST_F(X11Backend, AnotherProgramFindsOurUnmappedWindowAndGetsAnAnswer)
{
    HWND frame = CreateWindowEx(0, "TFrame", "StartScreensaver", WS_POPUP | WS_CAPTION, 0, 0, 100, 100, 0);
    ASSERT_NE(frame, 0u);
    // WM_USER + 103 with (4, 2) is answered 42 by the window procedure.
    Peers.push_back(Server->Spawn({ LEAF_X11_PEER, "ask", "TFrame", "StartScreensaver", "1127", "4", "2", "42" }));
    // The peer can get its answer only while we dispatch messages, so its exit has to be awaited
    // inside the pump. Poll gives -1 until the process has ended and then its exit status; the
    // condition stores that value as it tests it.
    int status = -1;
    PumpUntil([&] { return (status = Server->Poll(Peers.back())) != -1; }, 10s);
    EXPECT_EQ(status, 0);
    // A system message from another program never reaches the window; it is answered 0.
    Log.Received.clear();
    // Message 16 is WM_CLOSE, and the last argument is the answer the peer expects. The log was
    // cleared just before, so the count below covers this request alone.
    Peers.push_back(Server->Spawn({ LEAF_X11_PEER, "ask", "TFrame", "StartScreensaver", "16", "0", "0", "0" }));
    status = -1;
    PumpUntil([&] { return (status = Server->Poll(Peers.back())) != -1; }, 10s);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::count(Log.Received.begin(), Log.Received.end(), WM_CLOSE), 0);
    Peers.clear();
}

TEST_F(X11Backend, WeFindAndAskAnotherProgram)
{
    Peers.push_back(Server->Spawn({ LEAF_X11_PEER, "answer", "PeerClass", "Peer" }));
    HWND peer = 0;
    // The peer needs time to start and create its window, so the search is repeated until it
    // succeeds.
    ASSERT_TRUE(PumpUntil([&] { return (peer = FindWindow("PeerClass", "Peer")) != 0; }));
    EXPECT_TRUE(Backend().IsForeignWindow(peer));
    // SendMessage returns only with the other process's answer, whereas PostMessage below just
    // leaves its message there.
    EXPECT_EQ(SendMessage(peer, 1127, 4, 2), 42);
    EXPECT_TRUE(PostMessage(peer, 18, 0, 0)); // ends the peer
    int status = -1;
    EXPECT_TRUE(PumpUntil([&] { return (status = Server->Poll(Peers.back())) != -1; }));
    EXPECT_EQ(status, 0);
    Peers.clear();
    EXPECT_EQ(FindWindow("PeerClass", "Nobody"), 0u);
}

TEST_F(X11Backend, ChildOfAForeignWindowShowsInsideIt)
{
    // Made on the observer's connection, which makes it another program's window for the backend.
    TX11Window host(*Observer, { "Host", "Display Properties", Bounds(400, 300, 152, 112) });
    XSetWindowBackground(Observer->Handle(), host.Id(), 0x000080);
    host.Show();
    Observer->Sync();
    // A foreign window is named by its X id cast to HWND. The child's position is relative to it,
    // so (16, 12) inside a host at (400, 300) is (416, 312) on the screen.
    HWND child = CreateWindowEx(0, "TFrame", "ZephraSaver", WS_CHILD | WS_VISIBLE, 16, 12, 120, 80, HWND(host.Id()));
    ASSERT_NE(child, 0u);
    Window parent = 0, root = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(Observer->Handle(), Backend().NativeId(child), &root, &parent, &children, &count);
    // Only the parent is of interest, but Xlib also allocates the list of children, and the caller
    // has to free it.
    if (children)
        XFree(children);
    EXPECT_EQ(parent, host.Id());
    EXPECT_TRUE(PumpUntil([&] { return WrongPixels(416, 312, 120, 80) == 0; }));
    TPoint origin { 0, 0 };
    // The origin comes out right only if the place of the foreign host is included, not just the
    // child's offset within it.
    ClientToScreen(child, origin);
    EXPECT_EQ(origin, (TPoint { 416, 312 }));
    EXPECT_EQ(Shot(Bounds(405, 305, 1, 1)).At(0, 0), 0x000080u); // the host around it
}

// WM_TRANSIENT_FOR of the window as another client reads it, 0 without one.
Window TransientFor(TX11Display& display, Window window)
{
    Window owner = 0;
    // The output is meaningful only when the call succeeds; a window without the property counts
    // as having no owner.
    return XGetTransientForHint(display.Handle(), window, &owner) ? owner : 0;
}

TEST_F(X11Backend, OwnedWindowIsTransientForItsOwnerOursOrAnotherProgramsWindow)
{
    // Never shown: the hint is a property, and properties can be read whether or not a window is
    // mapped.
    TX11Window display(*Observer, { "TDisplayDialog", "Display Properties", Bounds(100, 100, 300, 200) });
    Observer->Sync();
    HWND foreign = HWND(display.Id());
    HWND ours = CreateWindowEx(0, "TFrame", "Owner", WS_POPUP | WS_CAPTION, 50, 50, 200, 100, 0);
    HWND child = CreateWindowEx(0, "TFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, ours);
    HWND owned = CreateWindowEx(0, "TFrame", "Over...", WS_POPUP | WS_CAPTION, 150, 150, 221, 150, foreign);
    ASSERT_NE(owned, 0u);
    Window id = Backend().NativeId(owned);
    // Flushes our connection on each call, so the observer sees the result of the latest change
    // and not an earlier state.
    auto transient = [&] {
        Backend().Connection().Sync();
        return TransientFor(*Observer, id);
    };
    EXPECT_EQ(transient(), display.Id());
    EXPECT_EQ(TransientFor(*Observer, Backend().NativeId(ours)), 0u) << "an unowned window names none";

    // SetWindowLongPtr returns the previous value, here the foreign owner. The new owner is a
    // child window, and the hint must name the top-level window that holds it.
    EXPECT_EQ(SetWindowLongPtr(owned, GWLP_HWNDPARENT, LONG_PTR(child)), LONG_PTR(foreign));
    EXPECT_EQ(transient(), Backend().NativeId(ours)) << "a child's top-level owns";
    SetWindowLongPtr(owned, GWLP_HWNDPARENT, LONG_PTR(foreign));
    EXPECT_EQ(transient(), display.Id());
    // Taking the owner away has to remove the hint as well, not leave the last one standing.
    SetWindowLongPtr(owned, GWLP_HWNDPARENT, 0);
    EXPECT_EQ(transient(), 0u);

    // Another program's window cannot be disabled from here; asking fails without harm.
    EXPECT_FALSE(EnableWindow(foreign, false));
    EXPECT_TRUE(IsWindowEnabled(foreign));
    EXPECT_FALSE(EnableWindow(foreign, true));
}

// _MOTIF_WM_HINTS of the window: flags, functions and decorations; zeros without the property.
std::array<long, 3> MotifHints(TX11Display& display, Window window)
{
    Atom hints = display.Intern("_MOTIF_WM_HINTS");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::array<long, 3> result { 0, 0, 0 };
    // Asks for five 32-bit items and accepts the property only under its own atom as the type.
    if (XGetWindowProperty(display.Handle(), window, hints, 0, 5, False, hints, &type, &format, &count, &after, &data)
            == Success
        && data) {
        // For format 32 Xlib hands the items over as C longs, even where a long has 64 bits, so
        // reading them as 32-bit integers would give wrong values.
        auto* values = reinterpret_cast<long*>(data);
        if (format == 32 && count == 5)
            result = { values[0], values[1], values[2] };
        XFree(data);
    }
    return result;
}

TEST_F(X11Backend, WindowManagerOffersOnlyTheBoxesTheStyleHas)
{
    // Bits of the first item, saying which of the next two items count. A popup without frame sets
    // only Decorations, with the value 0: no decorations, and nothing said about functions.
    constexpr long Functions = 1, Decorations = 2;
    constexpr long Resize = 2, Move = 4, Minimize = 8, Maximize = 16, Close = 32;
    constexpr long Border = 2, ResizeHandles = 4, Title = 8, Menu = 16, MinimizeBox = 32, MaximizeBox = 64;
    constexpr long Framed = Functions | Decorations;
    struct Case {
        DWORD Style;
        std::array<long, 3> Hints;
        const char* What;
    };
    // Each case is a style with the exact hints it must produce. The system menu case, for
    // example, expects functions 4 + 32 = 36 and decorations 2 + 8 + 16 = 26. WS_MINIMIZEBOX
    // without WS_SYSMENU gives no more than a plain caption.
    for (const Case& c : {
             Case { WS_POPUP | WS_CAPTION | WS_DLGFRAME, { Framed, Move, Border | Title },
                 "a dialog without border icons" },
             Case { WS_POPUP | WS_CAPTION | WS_DLGFRAME | WS_SYSMENU, { Framed, Move | Close, Border | Title | Menu },
                 "with a system menu" },
             Case { WS_OVERLAPPEDWINDOW,
                 { Framed, Move | Resize | Close | Minimize | Maximize,
                     Border | Title | ResizeHandles | Menu | MinimizeBox | MaximizeBox },
                 "a main window" },
             Case { WS_CAPTION | WS_MINIMIZEBOX, { Framed, Move, Border | Title }, "boxes need the system menu" },
             Case { WS_POPUP, { Decorations, 0, 0 }, "a popup without frame has no decorations" },
         }) {
        HWND w = CreateWindowEx(0, "TFrame", "Frame", c.Style, 10, 10, 200, 100, 0);
        ASSERT_NE(w, 0u) << c.What;
        Backend().Connection().Sync();
        EXPECT_EQ(MotifHints(*Observer, Backend().NativeId(w)), c.Hints) << c.What;
        DestroyWindow(w);
    }
    // A style changed later changes what is offered.
    HWND dialog = CreateWindowEx(0, "TFrame", "Frame", WS_POPUP | WS_CAPTION, 10, 10, 200, 100, 0);
    // Writes the whole style, not only the added bit. The hints must then equal those of a window
    // created with the system menu.
    SetWindowLongPtr(dialog, GWL_STYLE, LONG_PTR(WS_POPUP | WS_CAPTION | WS_SYSMENU));
    Backend().Connection().Sync();
    EXPECT_EQ(MotifHints(*Observer, Backend().NativeId(dialog)),
        (std::array<long, 3> { Framed, Move | Close, Border | Title | Menu }));
}

// The atom names of _NET_WM_WINDOW_TYPE; empty without the property.
std::vector<std::string> WindowTypes(TX11Display& display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    // Reads up to 16 atoms, since the property is a list in which an application may name several
    // types.
    if (XGetWindowProperty(display.Handle(), window, display.Intern("_NET_WM_WINDOW_TYPE"), 0, 16, False, XA_ATOM,
            &type, &format, &count, &after, &data)
            == Success
        && data) {
        // The format is tested in the loop condition, so a property of another format yields no
        // names but is still freed below. Atoms, too, arrive as elements of the size of a long.
        for (unsigned long i = 0; format == 32 && i < count; ++i) {
            char* name = XGetAtomName(display.Handle(), reinterpret_cast<Atom*>(data)[i]);
            names.emplace_back(name);
            XFree(name);
        }
        XFree(data);
    }
    return names;
}

TEST_F(X11Backend, WindowManagerIsToldWhichWindowsAreDialogs)
{
    using Types = std::vector<std::string>;
    const Types dialog { "_NET_WM_WINDOW_TYPE_DIALOG" }, normal { "_NET_WM_WINDOW_TYPE_NORMAL" };
    struct Case {
        DWORD Style;
        DWORD ExStyle;
        Types Expected;
        const char* What;
    };
    // WS_EX_DLGMODALFRAME is what makes a dialog; a caption alone does not. A bare popup must
    // carry no type at all, and WS_EX_APPWINDOW turns it into a normal window. The whole list is
    // compared, so an additional type would fail as well.
    for (const Case& c : {
             Case { WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, dialog, "a dialog form" },
             Case { WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, dialog, "a message box" },
             Case { WS_OVERLAPPEDWINDOW, 0, normal, "a main window" },
             Case { WS_POPUP | WS_CAPTION, 0, normal, "a captioned popup without a dialog's frame" },
             Case { WS_POPUP, WS_EX_APPWINDOW, normal, "a frameless application window" },
             Case { WS_POPUP, 0, {}, "a popup the window manager never sees" },
         }) {
        HWND w = CreateWindowEx(c.ExStyle, "TFrame", "Frame", c.Style, 10, 10, 200, 100, 0);
        ASSERT_NE(w, 0u) << c.What;
        Backend().Connection().Sync();
        EXPECT_EQ(WindowTypes(*Observer, Backend().NativeId(w)), c.Expected) << c.What;
        DestroyWindow(w);
    }
    HWND w = CreateWindowEx(0, "TFrame", "Frame", WS_POPUP | WS_CAPTION, 10, 10, 200, 100, 0);
    SetWindowLongPtr(w, GWL_EXSTYLE, LONG_PTR(WS_EX_DLGMODALFRAME));
    Backend().Connection().Sync();
    EXPECT_EQ(WindowTypes(*Observer, Backend().NativeId(w)), dialog) << "follows a changed style";
}

bool CursorInvisible(TX11Display& display)
{
    // The image the server shows at this moment, whichever program set it. The top eight of a
    // pixel's 32 bits are its alpha, so the cursor is invisible when they are zero in every pixel.
    // Without an image the answer is false, so a failed request cannot pass for a hidden cursor.
    XFixesCursorImage* image = XFixesGetCursorImage(display.Handle());
    bool invisible = image != nullptr;
    for (int i = 0; image && i < image->width * image->height; ++i)
        invisible &= (image->pixels[i] >> 24) == 0;
    if (image)
        XFree(image);
    return invisible;
}

TEST_F(X11Backend, CursorHidesOverOurWindowWhileTheShowCountIsNegative)
{
    CreateWindowEx(0, "TFrame", "Cursor", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, 0);
    PumpFor(50ms);
    // The point lies inside the window at (0, 0) of size 400 by 400, so it is our window that
    // decides which cursor is shown.
    SetCursorPos(200, 210);
    Backend().Connection().Sync(); // our requests are done before the observer looks
    Window root, child;
    int x = 0, y = 0, wx, wy;
    unsigned mask;
    // Asks the server through the other connection, which proves that the pointer really moved and
    // that the layer did not just remember the position.
    XQueryPointer(Observer->Handle(), Observer->Root(), &root, &child, &x, &y, &wx, &wy, &mask);
    EXPECT_EQ((TPoint { x, y }), (TPoint { 200, 210 }));
    PumpFor(20ms); // a wait forgets the position read before
    TPoint p;
    GetCursorPos(p);
    EXPECT_EQ(p, (TPoint { 200, 210 }));
    EXPECT_FALSE(CursorInvisible(*Observer));
    // Brings the show count from 0 to -1, which hides the cursor; the opposite call below brings
    // it back to 0.
    ShowCursor(false);
    Backend().Connection().Sync();
    EXPECT_TRUE(CursorInvisible(*Observer));
    ShowCursor(true);
    Backend().Connection().Sync();
    EXPECT_FALSE(CursorInvisible(*Observer));
    SetCursor(0); // the none cursor hides it too
    Backend().Connection().Sync();
    EXPECT_TRUE(CursorInvisible(*Observer));
}

TEST_F(X11Backend, ScreenSaverRunningTakesTheGrabsOnceTheWindowIsMapped)
{
    HWND scene = CreateWindowEx(WS_EX_TOPMOST, "TFrame", "Tarnwick Autumn", WS_POPUP, 0, 0, 1024, 768, 0);
    Backend().SetScreenSaverRunning(true);
    EXPECT_FALSE(Backend().InputGrabbed()); // not mapped yet
    ShowWindow(scene, SW_SHOW);
    // X refuses a grab on a window that is not viewable, so the grabs have to wait until the
    // server has mapped the scene.
    ASSERT_TRUE(PumpUntil([&] { return Backend().InputGrabbed(); }));
    // The observer needs a mapped window of its own to grab with; on an unmapped one the last
    // attempt could not give GrabSuccess.
    TX11Window other(*Observer, { "O", "O", Bounds(0, 0, 10, 10), TX11Placement::OverrideRedirect });
    other.Show();
    Observer->Sync();
    EXPECT_EQ(
        XGrabKeyboard(Observer->Handle(), other.Id(), True, GrabModeAsync, GrabModeAsync, CurrentTime), AlreadyGrabbed);
    // Keys typed anywhere reach the scene.
    Tap(XK_q);
    EXPECT_TRUE(PumpUntil([&] { return std::count(Log.Received.begin(), Log.Received.end(), WM_KEYDOWN) == 1; }));
    Backend().SetScreenSaverRunning(false);
    EXPECT_EQ(
        XGrabKeyboard(Observer->Handle(), other.Id(), True, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    // The successful attempt left the keyboard with the observer, so it is given back.
    XUngrabKeyboard(Observer->Handle(), CurrentTime);
}

TEST_F(X11Backend, CloseRequestOfTheWindowManagerArrivesAsWmClose)
{
    HWND frame
        = CreateWindowEx(0, "TFrame", "Close me", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 100, 60, 0);
    // Builds the message a window manager sends when the user closes a window: type WM_PROTOCOLS,
    // with WM_DELETE_WINDOW as the first item and a time as the second.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Backend().NativeId(frame);
    event.xclient.message_type = Observer->Intern("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(Observer->Intern("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is our backend.
    XSendEvent(Observer->Handle(), event.xclient.window, False, NoEventMask, &event);
    Observer->Sync();
    EXPECT_TRUE(PumpUntil([&] { return Log.Closes == 1; }));
    EXPECT_TRUE(IsWindow(frame)); // the procedure refused
}

// The message box answers with the key or button the user chose, and the owner is disabled
// while it shows. The user's actions are timed callbacks that run inside the box's own loop.
TEST_F(X11Backend, MessageBoxAnswersWhatTheUserChose)
{
    HWND owner = CreateWindowEx(0, "TFrame", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 300, 200, 0);
    PumpFor(50ms);
    struct TCase {
        UINT Type;
        std::function<void(HWND box)> Act;
        int Expected;
    };
    // Written by the keyboard actions while the box is open, because the owner is enabled again
    // once MessageBox has returned.
    bool ownerDisabled = false;
    // Makes an action for one key. The symbol and the owner are copied, since the action runs long
    // after this call has ended. The owner's state is read before the tap, because the tap closes
    // the box.
    auto key = [&](KeySym sym) {
        return [this, sym, &ownerDisabled, owner](HWND) {
            ownerDisabled = !IsWindowEnabled(owner);
            Tap(sym);
        };
    };
    const TCase cases[] = {
        { MB_OK, key(XK_Return), IDOK },
        { MB_YESNO, key(XK_Escape), IDNO },
        { MB_YESNO, key(XK_y), IDYES },
        { MB_OKCANCEL,
            [this](HWND box) {
                // the second of two buttons, centred at the bottom of the box
                TRect client;
                GetClientRect(box, client);
                // The second button starts 4 pixels right of the centre, half the gap between the
                // two, and its middle is 75 / 2 = 37 further. In a client area 300 wide that is
                // 150 + 4 + 37 = 191. Vertically the point lies 12 + 11 = 23 pixels above the
                // bottom edge.
                TPoint p { client.Width() / 2 + 4 + 75 / 2, client.Height() - 12 - 11 };
                ClientToScreen(box, p);
                Click(p.X, p.Y);
            },
            IDCANCEL },
    };
    for (const TCase& c : cases) {
        // Static, because the timer callback is a plain function pointer and its lambda can
        // capture nothing. Both are set again for each case before the timer starts.
        static const TCase* current;
        static bool acted;
        current = &c;
        acted = false;
        // MessageBox does not return until the user has answered, so the answer has to come from a
        // timer served by the box's own loop.
        UINT_PTR timer = SetTimer(0, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
            HWND box = FindWindow("LeafMessageBox", "Leafsaver");
            // The first ticks may come before the box is on the screen; they do nothing and the
            // next one tries again. The flag keeps later ticks from acting a second time.
            if (box && IsWindowVisible(box) && !acted) {
                acted = true;
                // Pictures are taken only when the variable names a directory, and before the
                // action, while the box is still open.
                if (const char* dir = std::getenv("LEAF_X11_SCREENSHOT_DIR"))
                    std::system(("import -window root " + std::string(dir) + "/messagebox.png").c_str());
                current->Act(box);
            }
        });
        int answer = MessageBox(owner, "Bitmap image is not valid", "Leafsaver", c.Type);
        KillTimer(0, timer);
        EXPECT_EQ(answer, c.Expected) << c.Type;
        EXPECT_TRUE(acted);
        EXPECT_TRUE(IsWindowEnabled(owner));
        // The box must be gone when the call returns; a leftover would also be found by the next
        // case's timer.
        EXPECT_EQ(FindWindow("LeafMessageBox", "Leafsaver"), 0u);
    }
    // Each keyboard case overwrites the value and the mouse case leaves it alone, so this is what
    // the Yes case saw.
    EXPECT_TRUE(ownerDisabled);
}

TEST_F(X11Backend, TimersRunOnTheRealClockAndTheScreenIsTheXScreen)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    HWND frame = CreateWindowEx(0, "TFrame", "Timer", WS_POPUP, 0, 0, 10, 10, 0);
    // Read before the timer is set: read after it, a millisecond boundary between the two would
    // make three ticks of 60 ms look like 179.
    DWORD start = GetTickCount();
    auto wallStart = std::chrono::steady_clock::now();
    SetTimer(frame, 7, 60, nullptr);
    MSG msg;
    int ticks = 0;
    // GetMessage blocks until something arrives and returns false on a quit message, which also
    // ends the loop.
    while (ticks < 3 && GetMessage(msg, 0, 0, 0)) {
        if (msg.message == WM_TIMER && msg.wParam == 7)
            ++ticks;
        DispatchMessage(msg);
    }
    KillTimer(frame, 7);
    auto wall = std::chrono::steady_clock::now() - wallStart;
    // Three ticks of 60 ms make 180. The subtraction is unsigned and stays right even if the tick
    // counter wraps in between.
    EXPECT_GE(GetTickCount() - start, 180u);
    // This clock was started slightly after the tick counter was read, so it may show a little
    // less than 180 ms.
    EXPECT_GE(wall, 175ms); // the loop slept in poll() rather than spinning through the ticks
}

TEST_F(X11Backend, DesktopCaptureSeesWhatOtherProgramsShow)
{
    TX11Window other(*Observer, { "Other", "Other", Bounds(600, 500, 50, 40), TX11Placement::OverrideRedirect });
    XSetWindowBackground(Observer->Handle(), other.Id(), 0x3366CC);
    other.Show();
    Observer->Sync();
    XClearWindow(Observer->Handle(), other.Id());
    Observer->Sync();
    TBitmap desktop;
    WindowBackend().CaptureScreen(desktop);
    ASSERT_EQ(desktop.Width(), 1024);
    ASSERT_EQ(desktop.Height(), 768);
    // An X pixel has red in the high byte, a COLORREF has it in the low byte: 0x3366CC on the
    // screen is 0xCC6633 here. A capture that did not convert would swap red and blue.
    EXPECT_EQ(desktop.GetPixel(620, 520), RGB(0x33, 0x66, 0xCC));
    // The window's first column and the one just left of it, which would reveal a picture shifted
    // by one pixel.
    EXPECT_EQ(desktop.GetPixel(600, 500), RGB(0x33, 0x66, 0xCC));
    EXPECT_NE(desktop.GetPixel(599, 500), RGB(0x33, 0x66, 0xCC));
}

// Under a window manager: windows get frames and move, and the window layer follows where
// they really are; the foreground window is the window manager's active window.
class X11BackendManaged : public X11Backend {
protected:
    // Hides the base's version, so this suite gets a server with a window manager already running
    // when the first window is created. The inherited TearDownTestSuite removes the server.
    static void SetUpTestSuite()
    {
        Server = std::make_unique<TXvfbServer>();
        Server->StartWindowManager();
    }
};

TEST_F(X11BackendManaged, WindowLayerKnowsWhereTheManagedWindowIsAndClicksLand)
{
    HWND frame = CreateWindowEx(
        0, "TFrame", "Managed", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 200, 150, 300, 200, 0);
    CreateWindowEx(0, "TButtonTest", "OK", WS_CHILD | WS_VISIBLE, 100, 120, 75, 23, frame);
    Window id = Backend().NativeId(frame);
    // Asks the server where the client area really is, independently of what the window layer
    // believes.
    auto realOrigin = [&] {
        Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(Observer->Handle(), id, Observer->Root(), 0, 0, &x, &y, &child);
        return TPoint { x, y };
    };
    // The window manager may place the window elsewhere than requested and reports this later.
    // Clicking makes sense only once the layer's origin equals the real one and the window is
    // active.
    ASSERT_TRUE(PumpUntil([&] {
        TPoint origin { 0, 0 };
        ClientToScreen(frame, origin);
        return Backend().ForegroundWindow() == frame && origin == realOrigin();
    })) << realOrigin().X
        << "," << realOrigin().Y;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(Observer->Handle(), id, &root, &parent, &children, &count);
    if (children)
        XFree(children);
    EXPECT_NE(parent, Observer->Root()); // in the window manager's frame
    if (const char* dir = std::getenv("LEAF_X11_SCREENSHOT_DIR"))
        std::system(("import -window root " + std::string(dir) + "/managed.png").c_str());
    // A point inside the button, which starts at (100, 120) in the client area. It is converted
    // through the layer, so the click lands only if the layer knows the true position.
    TPoint button { 110, 130 };
    ClientToScreen(frame, button);
    Click(button.X, button.Y);
    EXPECT_TRUE(PumpUntil([&] { return Log.Clicks == 1; }));

    // Another window of ours comes to the front when asked, through the window manager.
    HWND second = CreateWindowEx(0, "TFrame", "Second", WS_POPUP | WS_CAPTION | WS_VISIBLE, 600, 150, 200, 100, 0);
    EXPECT_TRUE(PumpUntil([&] { return Backend().ForegroundWindow() == second; }));
    SetForegroundWindow(frame);
    // Checks both views: the window manager's active window and the one the window layer itself
    // takes for active.
    EXPECT_TRUE(PumpUntil([&] { return Backend().ForegroundWindow() == frame && GetActiveWindow() == frame; }));
}

// Moves are merged only with the moves right behind them: a press between two moves stays
// between them.
TEST_F(X11Backend, PointerEventsKeepTheirOrder)
{
    CreateWindowEx(0, "TFrame", "Pointer", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, 0);
    ASSERT_TRUE(PumpUntil([&] { return WrongPixels(100, 100, 300, 40) == 0; }));
    Display* dpy = Observer->Handle();
    // All six events are sent before any message is dispatched, so they pile up and the backend
    // has the opportunity to merge moves.
    XTestFakeMotionEvent(dpy, -1, 150, 150, CurrentTime);
    XTestFakeMotionEvent(dpy, -1, 160, 150, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeMotionEvent(dpy, -1, 170, 150, CurrentTime);
    XTestFakeMotionEvent(dpy, -1, 180, 150, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    Observer->Sync();
    // The result is not tested here; after a timeout the checks below fail and show what did
    // arrive.
    PumpUntil([&] { return Log.Mouse.size() >= 4 && Log.Mouse.back().first == WM_LBUTTONUP; });
    // The frame's client area starts at (100, 100), so screen point (160, 150) is (60, 50). The
    // move to 170 is missing because the move to 180 directly behind it absorbs it.
    std::vector<std::pair<UINT, TPoint>> expected = {
        { WM_MOUSEMOVE, { 60, 50 } },
        { WM_LBUTTONDOWN, { 60, 50 } },
        { WM_MOUSEMOVE, { 80, 50 } },
        { WM_LBUTTONUP, { 80, 50 } },
    };
    // The first moves may arrive one by one or merged; what follows the press must not jump ahead.
    ASSERT_GE(Log.Mouse.size(), 4u);
    // Compared from the end, since the number of entries before the press can vary. The size check
    // above makes stepping back four entries valid.
    std::vector<std::pair<UINT, TPoint>> tail(Log.Mouse.end() - 3, Log.Mouse.end());
    std::vector<std::pair<UINT, TPoint>> expectedTail(expected.begin() + 1, expected.end());
    EXPECT_EQ(tail, expectedTail);
    // Whether or not the first two moves were merged, the last one before the press must be at the
    // press position.
    EXPECT_EQ(*(Log.Mouse.end() - 4), expected[0]);
}

// The top-level window of the window manager (a frame) that holds the window, and its place
// in the stacking order of the root's children (bottom first); -1 when not found.
int StackingPlace(TX11Display& display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window top = window;
    // Climbs from the window to the ancestor directly below the root: the frame if there is one,
    // else the window itself. Only those ancestors appear in the root's stacking order.
    while (XQueryTree(display.Handle(), top, &root, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    // A second query, this time for the root's children. A higher index means nearer to the front,
    // so callers compare two places with >.
    if (!XQueryTree(display.Handle(), display.Root(), &root, &parent, &children, &count))
        return -1;
    int place = -1;
    for (unsigned i = 0; i < count; ++i)
        if (children[i] == top)
            place = int(i);
    if (children)
        XFree(children);
    return place;
}

TEST_F(X11BackendManaged, WindowOwnedByAnotherProgramStaysAboveItWhenItIsActivated)
{
    TX11Window display(*Observer, { "TDisplayDialog", "Display Properties", Bounds(100, 100, 400, 300) });
    XSetWindowBackground(Observer->Handle(), display.Id(), 0x808080);
    display.Show();
    Observer->Sync();
    HWND unowned = CreateWindowEx(0, "TFrame", "Unowned", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 250, 250, 150, 0);
    HWND owned = CreateWindowEx(
        0, "TFrame", "Over...", WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 180, 221, 150, HWND(display.Id()));
    ASSERT_NE(owned, 0u);
    Window dialog = Backend().NativeId(owned);
    Window other = Backend().NativeId(unowned);
    // The check for >= 0 is needed because a window that is not found has place -1, and any window
    // found would then seem to lie above it.
    ASSERT_TRUE(PumpUntil([&] {
        return StackingPlace(*Observer, dialog) > StackingPlace(*Observer, display.Id())
            && StackingPlace(*Observer, display.Id()) >= 0 && Backend().ForegroundWindow() == owned;
    }));

    // The other program's window comes to the front: it rises above our unowned window, and
    // the window manager keeps the window it owns above it (on a loaded machine it may take a
    // while).
    ActivateX11Window(*Observer, display.Id());
    EXPECT_TRUE(PumpUntil(
        [&] {
            // From the bottom the order must be unowned, foreign, owned. The first comparison
            // proves that the activation took effect, the second that the owned window rose along
            // with its owner.
            return StackingPlace(*Observer, display.Id()) > StackingPlace(*Observer, other)
                && StackingPlace(*Observer, dialog) > StackingPlace(*Observer, display.Id());
        },
        std::chrono::seconds(15)))
        << StackingPlace(*Observer, other) << " " << StackingPlace(*Observer, display.Id()) << " "
        << StackingPlace(*Observer, dialog);
    if (const char* dir = std::getenv("LEAF_X11_SCREENSHOT_DIR"))
        std::system(("import -window root " + std::string(dir) + "/owned-by-foreign.png").c_str());
}

} // namespace
