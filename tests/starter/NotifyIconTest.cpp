// The tray icon component on the headless screen: what it asks of the notification area
// (add, modify, delete, with which members), the shell's mouse reports and menu messages
// turned into events, and a stored form carrying one.
#include "platform/core/Stream.h"
#include "platform/forms/FormLoader.h"
#include "platform/ui/WindowSystem.h"
#include "saverstarter/NotifyIconClasses.h"
#include "saverstarter/cNotifyIcon.h"
#include "tests/forms/FormsFixture.h"

#include <cstring>

namespace {

// A 16 × 16 picture: a red square with a yellow diagonal, opaque.
TIcon TestIcon()
{
    TBitmap image(16, 16);
    for (int y = 0; y < 16; ++y) {
        // Writing whole 32-bit values relies on the default pixel format of TBitmap. The colours
        // are given as COLORREF, red in the low byte, so 0x0000FFFF is yellow; ColorToPixel
        // converts them to the bitmap's own order.
        auto* row = reinterpret_cast<uint32_t*>(image.ScanLine(y));
        for (int x = 0; x < 16; ++x)
            row[x] = ColorToPixel(x == y ? 0x0000FFFF : 0x000000C0);
    }
    return TIcon(image, TBitmap(16, 16, TPixelFormat::pf1bit));
}

// Appends the low byte first, as icon files require: 0x1234 becomes 34 12. Bits above the lowest
// 16 are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// An icon file with one 32 × 32 24-bit image of one colour, with the left half transparent.
std::vector<uint8_t> IcoFile(uint32_t bgr)
{
    // Rows in the file are padded to 4 bytes. A colour row takes 32 * 3 = 96 bytes and a mask row
    // 32 / 8 = 4, so neither needs padding; the sizes are 3072 and 128.
    const uint32_t xorSize = 32 * 32 * 3, andSize = 32 * 4;
    std::vector<uint8_t> b;
    // The file header: a reserved zero, type 1 for an icon, and one image. The 16-byte directory
    // entry for that image follows.
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 1);
    b.insert(b.end(), { 32, 32, 0, 0 });
    Put16(b, 1);
    Put16(b, 24);
    // Size of the image data: 40 for the bitmap header plus 3072 and 128, together 3240. The next
    // value is its offset, 22, which is the 6-byte file header plus the 16-byte entry.
    Put32(b, 40 + xorSize + andSize);
    Put32(b, 22);
    Put32(b, 40);
    Put32(b, 32);
    // The header height is twice the picture's 32 rows, because the icon format counts the colour
    // rows and the mask rows together.
    Put32(b, 64);
    Put16(b, 1);
    Put16(b, 24);
    // Six zero fields complete the 40-byte header: 16 bytes are written before them and 24 here.
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    // The low byte goes first and is the blue one in the file. For 0x2080E0 the bytes are E0 80
    // 20, so blue is E0, green 80 and red 20, which reads back as COLORREF 0xE08020.
    for (int i = 0; i < 32 * 32; ++i)
        b.insert(b.end(), { uint8_t(bgr), uint8_t(bgr >> 8), uint8_t(bgr >> 16) });
    // A set mask bit means transparent. Each row has 16 set bits and then 16 clear ones, so x = 5
    // is transparent and x = 20 is opaque.
    for (int row = 0; row < 32; ++row)
        b.insert(b.end(), { 0xFF, 0xFF, 0x00, 0x00 });
    return b;
}

struct TEventLog {
    std::vector<std::string> Names;
    // The returned handler keeps a pointer to this log but its own copy of the name. The log must
    // therefore outlive any event that can still reach the handler.
    TIconEvent Record(const std::string& name)
    {
        return [this, name](TObject*) { Names.push_back(name); };
    }
};

class NotifyIconTest : public FormsTest {
protected:
    // Looks the entry up under id 0, the id the component uses for its window. The result is null
    // as long as no entry has been added.
    const THeadlessTrayEntry* Entry(const TNotifyIcon* ni) const
    {
        return Screen->FindTrayEntry(ni->WindowHandle(), 0);
    }
    const std::vector<THeadlessTrayRequest>& Requests() const { return Screen->TrayRequests(); }
    // The icon is owned by Application, so a test that does not free it leaves that to the owner.
    TNotifyIcon* MakeIcon() { return new TNotifyIcon(Application); }
};

// The constructor creates an invisible window to receive messages but does not contact the
// notification area. RegisterWindowMessage gives the same number for the same string, from 0xC000
// upwards, so the test can ask for it again and compare.
TEST_F(NotifyIconTest, ConstructionSendsNothingAndTakesTheRegisteredCallback)
{
    TNotifyIcon* ni = MakeIcon();
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(ni->Added());
    EXPECT_TRUE(IsWindow(ni->WindowHandle()));
    EXPECT_FALSE(IsWindowVisible(ni->WindowHandle()));
    EXPECT_TRUE(ni->Icon().Empty());
    EXPECT_EQ(ni->CallbackMessage(), RegisterWindowMessage("TNotifyIcon"));
    EXPECT_GE(ni->CallbackMessage(), 0xC000u);
}

TEST_F(NotifyIconTest, LongTipKeepsItsFirst63Characters)
{
    TNotifyIcon* ni = MakeIcon();
    // The letters cycle, so a tip cut at the wrong end or place would not match the expected text.
    std::string tip;
    for (int i = 0; i < 70; ++i)
        tip += char('A' + i % 26);
    ni->SetTip(tip);
    EXPECT_EQ(ni->Tip(), tip.substr(0, 63));
    ASSERT_NE(Entry(ni), nullptr);
    EXPECT_EQ(Entry(ni)->Tip, tip.substr(0, 63));
    // Exactly 63 characters is the longest tip that fits, since the 64-byte field also holds the
    // terminating zero. It must arrive uncut.
    ni->SetTip(std::string(63, 'x'));
    EXPECT_EQ(Entry(ni)->Tip, std::string(63, 'x'));
}

// The first change sends NIM_ADD and later ones NIM_MODIFY. The flags name only the members that
// have a value: without an icon NIF_ICON is left out, and the later modify sends the tip again
// along with the icon.
TEST_F(NotifyIconTest, TipBeforeAnyIconAddsWithoutIconAndTheIconModifies)
{
    TNotifyIcon* ni = MakeIcon();
    ni->SetTip("Screensaver Starter");
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Message, NIM_ADD);
    EXPECT_EQ(Requests()[0].Flags, NIF_MESSAGE | NIF_TIP);
    EXPECT_FALSE(Requests()[0].HasIcon);
    EXPECT_EQ(Requests()[0].Window, ni->WindowHandle());
    EXPECT_EQ(Requests()[0].Id, 0u);
    ASSERT_NE(Entry(ni), nullptr);
    EXPECT_TRUE(Entry(ni)->Icon.Empty());
    EXPECT_EQ(Entry(ni)->CallbackMessage, ni->CallbackMessage());
    EXPECT_TRUE(ni->Added());

    TIcon icon = TestIcon();
    ni->SetIcon(icon);
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1].Message, NIM_MODIFY);
    EXPECT_EQ(Requests()[1].Flags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_TRUE(Requests()[1].Answer);
    ASSERT_EQ(Screen->TrayEntries().size(), 1u);
    const TIcon& shown = Entry(ni)->Icon;
    ASSERT_EQ(shown.Width(), 16);
    // Pixel (3, 3) lies on the yellow diagonal and (4, 3) beside it on red, so the picture itself
    // arrived and not just its size.
    EXPECT_EQ(shown.Image().GetPixel(3, 3), 0x0000FFFFu);
    EXPECT_EQ(shown.Image().GetPixel(4, 3), 0x000000C0u);
    EXPECT_EQ(Entry(ni)->Tip, "Screensaver Starter");
}

TEST_F(NotifyIconTest, IconFirstAddsWithoutTip)
{
    TNotifyIcon* ni = MakeIcon();
    ni->SetIcon(TestIcon());
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Message, NIM_ADD);
    EXPECT_EQ(Requests()[0].Flags, NIF_MESSAGE | NIF_ICON);
    EXPECT_TRUE(Requests()[0].HasIcon);
    // The component keeps its own copy: the shell's picture stays after the caller's is gone.
    EXPECT_FALSE(Entry(ni)->Icon.Empty());
    EXPECT_EQ(ni->Icon().Image().GetPixel(0, 0), 0x0000FFFFu);
}

// The component marks itself as added after sending NIM_ADD, whatever the answer. Its next change
// is therefore a modify, which succeeds here because an entry with the same key exists, and it
// overwrites the tip "other".
TEST_F(NotifyIconTest, FailedAddStillCountsAsAddedAndTheNextChangeModifies)
{
    TNotifyIcon* ni = MakeIcon();
    // Someone else already holds the entry (window, 0): the component's add is refused.
    NOTIFYICONDATAA taken;
    taken.cbSize = sizeof(taken);
    taken.hWnd = DWORD(ni->WindowHandle());
    taken.uFlags = NIF_TIP;
    std::strcpy(taken.szTip, "other");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &taken));

    ni->SetTip("first");
    // Request 0 is the test's own add above, so the component's requests start at index 1.
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1].Message, NIM_ADD);
    EXPECT_FALSE(Requests()[1].Answer);
    EXPECT_TRUE(ni->Added());
    ni->SetTip("second");
    ASSERT_EQ(Requests().size(), 3u);
    EXPECT_EQ(Requests()[2].Message, NIM_MODIFY);
    EXPECT_TRUE(Requests()[2].Answer);
    EXPECT_EQ(Entry(ni)->Tip, "second");
}

TEST_F(NotifyIconTest, EachMouseReportRaisesItsOwnEvent)
{
    struct TCase {
        UINT Mouse;
        const char* Event;
    };
    const TCase cases[] = {
        { WM_MOUSEMOVE, "OnMouseMove" },
        { WM_LBUTTONDOWN, "OnLMouseDown" },
        { WM_LBUTTONUP, "OnLMouseUp" },
        { WM_LBUTTONDBLCLK, "OnLMouseDblClk" },
        { WM_RBUTTONDOWN, "OnRMouseDown" },
        { WM_RBUTTONUP, "OnRMouseUp" },
        { WM_RBUTTONDBLCLK, "OnRMouseDblClk" },
    };
    TNotifyIcon* ni = MakeIcon();
    TEventLog log;
    TObject* sender = nullptr;
    ni->OnMouseMove = log.Record("OnMouseMove");
    ni->OnLMouseDown = log.Record("OnLMouseDown");
    ni->OnLMouseUp = log.Record("OnLMouseUp");
    ni->OnLMouseDblClk = log.Record("OnLMouseDblClk");
    ni->OnRMouseDown = log.Record("OnRMouseDown");
    ni->OnRMouseUp = log.Record("OnRMouseUp");
    // Written out instead of using Record so that the sender can be captured as well. This event
    // is the last in the table, and the sender is checked after the loop.
    ni->OnRMouseDblClk = [&](TObject* s) {
        sender = s;
        log.Names.push_back("OnRMouseDblClk");
    };
    // Setting a tip adds the entry; the simulated mouse needs one to report to.
    ni->SetTip("Screensaver Starter");
    for (const TCase& c : cases) {
        log.Names.clear();
        // TrayMouse only posts the callback message, so the log must stay empty until Pump
        // delivers it. Comparing the entire list afterwards shows that one report raises one event
        // and no other.
        ASSERT_TRUE(Screen->TrayMouse(ni->WindowHandle(), 0, c.Mouse)) << c.Event;
        EXPECT_TRUE(log.Names.empty()) << "posted, not sent: " << c.Event;
        Screen->Pump();
        EXPECT_EQ(log.Names, std::vector<std::string> { c.Event });
    }
    EXPECT_EQ(sender, ni);

    // Other mouse messages are ignored.
    log.Names.clear();
    // Sent straight to the window, past the simulated notification area: wParam carries the icon
    // id and lParam the mouse message.
    EXPECT_EQ(SendMessage(ni->WindowHandle(), ni->CallbackMessage(), 0, 0x0207 /* WM_MBUTTONDOWN */), 0);
    EXPECT_TRUE(log.Names.empty());
}

TEST_F(NotifyIconTest, UnassignedMouseEventsDoNothing)
{
    TNotifyIcon* ni = MakeIcon();
    TEventLog log;
    ni->OnLMouseDown = log.Record("OnLMouseDown");
    ni->SetTip("tip");
    // Six reports have no handler and the seventh, left button down, has one. Each must answer 0
    // without an error box and without reaching the handler that is assigned.
    for (UINT mouse : { WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK })
        EXPECT_EQ(SendMessage(ni->WindowHandle(), ni->CallbackMessage(), 0, LPARAM(mouse)), 0) << mouse;
    EXPECT_TRUE(log.Names.empty());
    EXPECT_TRUE(Screen->MessageBoxes().empty());
    EXPECT_TRUE(IsWindow(ni->WindowHandle()));
}

TEST_F(NotifyIconTest, MenuCommandsOnlyReachOnMenuClick)
{
    TNotifyIcon* ni = MakeIcon();
    std::vector<std::pair<WORD, int32_t>> clicks;
    ni->OnMenuClick = [&](TObject* sender, WORD item, int32_t result) {
        EXPECT_EQ(sender, ni);
        clicks.push_back({ item, result });
    };
    // The low word of wParam is the item and the high word the source: 0 for a menu, 1 for an
    // accelerator. Item 105 therefore never appears in the list, while 0xFFFF must arrive as an
    // unsigned 16-bit number.
    EXPECT_EQ(SendMessage(ni->WindowHandle(), WM_COMMAND, MAKELPARAM(106, 0), 0), 0);
    EXPECT_EQ(SendMessage(ni->WindowHandle(), WM_COMMAND, MAKELPARAM(105, 1), 0), 0); // an accelerator
    EXPECT_EQ(SendMessage(ni->WindowHandle(), WM_COMMAND, MAKELPARAM(0xFFFF, 0), 0), 0);
    EXPECT_EQ(clicks, (std::vector<std::pair<WORD, int32_t>> { { 106, 0 }, { 0xFFFF, 0 } }));
}

TEST_F(NotifyIconTest, OwnerDrawnMenuRequestsReachTheirEventsWithResultOne)
{
    TNotifyIcon* ni = MakeIcon();
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_MENU;
    measure.itemID = 105;
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_MENU;
    draw.itemID = 106;
    // Unassigned: default processing answers 0 and leaves the structures alone.
    EXPECT_EQ(SendMessage(ni->WindowHandle(), WM_MEASUREITEM, 0, LPARAM(&measure)), 0);
    EXPECT_EQ(SendMessage(ni->WindowHandle(), WM_DRAWITEM, 0, LPARAM(&draw)), 0);
    EXPECT_EQ(measure.itemHeight, 0u);

    // The handler receives the sender's own structure, as the address comparison shows. The width
    // and height it writes are thus visible to whoever sent the message, and the answer changes
    // from 0 to 1.
    ni->OnMeasureItem = [&](TObject* sender, MEASUREITEMSTRUCT& m) {
        EXPECT_EQ(sender, ni);
        EXPECT_EQ(&m, &measure);
        m.itemWidth = 120;
        m.itemHeight = 18;
    };
    UINT drawn = 0;
    ni->OnDrawItem = [&](TObject*, DRAWITEMSTRUCT& d) {
        EXPECT_EQ(&d, &draw);
        drawn = d.itemID;
    };
    EXPECT_EQ(SendMessage(ni->WindowHandle(), WM_MEASUREITEM, 0, LPARAM(&measure)), 1);
    EXPECT_EQ(measure.itemWidth, 120u);
    EXPECT_EQ(measure.itemHeight, 18u);
    EXPECT_EQ(SendMessage(ni->WindowHandle(), WM_DRAWITEM, 0, LPARAM(&draw)), 1);
    EXPECT_EQ(drawn, 106u);
}

// The exception is thrown while Pump delivers the posted message. It must end in one message box,
// with a full stop added to its text, and neither escape from Pump nor destroy the window.
TEST_F(NotifyIconTest, ExceptionFromAnEventGoesToTheErrorBox)
{
    TNotifyIcon* ni = MakeIcon();
    ni->OnLMouseDown = [](TObject*) { throw Exception("tray failed"); };
    ni->SetTip("tip");
    ASSERT_TRUE(Screen->TrayMouse(ni->WindowHandle(), 0, WM_LBUTTONDOWN));
    Screen->Pump();
    ASSERT_EQ(Screen->MessageBoxes().size(), 1u);
    EXPECT_EQ(Screen->MessageBoxes()[0].Text, "tray failed.");
    EXPECT_TRUE(IsWindow(ni->WindowHandle()));
}

TEST_F(NotifyIconTest, FreeingRemovesTheEntryItAdded)
{
    TNotifyIcon* ni = MakeIcon();
    ni->SetTip("Screensaver Starter");
    // The handle is saved first because the component must not be touched after Free.
    HWND window = ni->WindowHandle();
    ASSERT_EQ(Screen->TrayEntries().size(), 1u);
    ni->Free();
    EXPECT_TRUE(Screen->TrayEntries().empty());
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1].Message, NIM_DELETE);
    EXPECT_EQ(Requests()[1].Window, window);
    EXPECT_TRUE(Requests()[1].Answer);
    EXPECT_FALSE(IsWindow(window));
}

// Freeing sends NIM_DELETE only for an icon that was added; the hidden window is destroyed in
// either case.
TEST_F(NotifyIconTest, FreeingOneNeverAddedSendsNothing)
{
    TNotifyIcon* ni = MakeIcon();
    HWND window = ni->WindowHandle();
    ni->Free();
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(IsWindow(window));
}

// The order is the point of this test: the window system ends first, and only then does
// ResetApplication free the icon through its owner. The icon's clean-up must cope with a window
// system that is already gone.
TEST_F(NotifyIconTest, FreedWithItsOwnerAfterTheWindowSystemEnds)
{
    new TNotifyIcon(Application);
    ShutdownWindowSystem();
    EXPECT_NO_FATAL_FAILURE(ResetApplication());
}

// A form that loads itself from a stored tree. The handlers are registered before LoadStoredForm
// because the stored events refer to them by name. The counters have initialisers, so they are
// ready before the constructor body runs.
struct TfrmTray : TForm {
    TfrmTray(TComponent* owner, const TFormObject& stored)
        : TForm(owner)
    {
        RegisterHandler("niStartScreensaverRMouseUp", TNotifyEvent([this](TObject*) { ++rightUps; }));
        RegisterHandler(
            "niStartScreensaverMenuClick", TMenuEvent([this](TObject*, WORD item, int32_t) { items.push_back(item); }));
        LoadStoredForm(this, stored);
    }
    int rightUps = 0;
    std::vector<WORD> items;
};

TFormProperty P(std::string name, TFormValue v)
{
    return { std::move(name), std::move(v) };
}

// Builds a form with one child icon that has the given properties. Their order is kept, which
// matters because the icon reacts to its tip as soon as it is set.
TFormObject TrayForm(std::vector<TFormProperty> iconProperties)
{
    TFormObject icon { "TNotifyIcon", "niStartScreensaver", std::move(iconProperties), {} };
    return { "TfrmTray", "frmTray", { P("Caption", TFormValue::String("StartScreensaver")) }, { icon } };
}

TFormObject ThroughStream(const TFormObject& form)
{
    TMemoryStream stream;
    WriteStoredForm(stream, form);
    // Writing leaves the position at the end of the data, so it must go back to 0 before the form
    // can be read.
    stream.SetPosition(0);
    return ReadStoredForm(stream);
}

// Icon.Data comes before Tip, and reading the icon alone sends nothing. The tip then triggers a
// single NIM_ADD that already carries the picture, the tip and the callback message.
TEST_F(NotifyIconTest, StoredFormAddsTheEntryWhenItsTipIsRead)
{
    RegisterNotifyIconClasses();
    TFormObject stored = TrayForm(
        { P("Icon.Data", TFormValue::Binary(IcoFile(0x2080E0))), P("Tip", TFormValue::String("Screensaver Starter")),
            P("OnRMouseUp", TFormValue::Ident("niStartScreensaverRMouseUp")),
            P("OnMenuClick", TFormValue::Ident("niStartScreensaverMenuClick")) });
    auto* form = CreateForm<TfrmTray>(Application, ThroughStream(stored));
    auto* ni = form->Find<TNotifyIcon>("niStartScreensaver");

    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Message, NIM_ADD);
    EXPECT_EQ(Requests()[0].Flags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    const THeadlessTrayEntry* entry = Entry(ni);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Tip, "Screensaver Starter");
    ASSERT_EQ(entry->Icon.Width(), 32);
    // x = 20 lies in the opaque right half and shows the colour of the file; (5, 5) lies in the
    // left half, where the mask is set.
    EXPECT_EQ(entry->Icon.Image().GetPixel(20, 5), COLORREF(0xE08020));
    EXPECT_EQ(entry->Icon.Mask().GetPixel(5, 5) != 0, true);

    ASSERT_TRUE(Screen->TrayMouse(ni->WindowHandle(), 0, WM_RBUTTONUP));
    Screen->Pump();
    EXPECT_EQ(form->rightUps, 1);
    SendMessage(ni->WindowHandle(), WM_COMMAND, MAKELPARAM(105, 0), 0);
    EXPECT_EQ(form->items, std::vector<WORD> { 105 });

    // Freeing the form also frees the icon on it, which removes its entry.
    form->Free();
    EXPECT_TRUE(Screen->TrayEntries().empty());
}

// A loaded icon without a tip stays out of the notification area. Setting the tip later adds the
// entry, with the stored picture included in that first request.
TEST_F(NotifyIconTest, StoredFormWithoutTipShowsNothingUntilTheProgramSetsIt)
{
    RegisterNotifyIconClasses();
    auto* form = CreateForm<TfrmTray>(
        Application, ThroughStream(TrayForm({ P("Icon.Data", TFormValue::Binary(IcoFile(0xFF))) })));
    auto* ni = form->Find<TNotifyIcon>("niStartScreensaver");
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(ni->Icon().Width(), 32);
    ni->SetTip("Screensaver Starter");
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].Message, NIM_ADD);
    EXPECT_TRUE(Requests()[0].HasIcon);
}

TEST_F(NotifyIconTest, StoredFormWithABadIconFails)
{
    RegisterNotifyIconClasses();
    // These bytes begin like a bitmap file, not like an icon file. The error stops the load at
    // Icon.Data, so the tip after it is not applied and no request is sent.
    std::vector<uint8_t> notAnIcon { 'B', 'M', 0, 0 };
    TFormObject stored = TrayForm({ P("Icon.Data", TFormValue::Binary(notAnIcon)), P("Tip", TFormValue::String("x")) });
    EXPECT_THROW(CreateForm<TfrmTray>(Application, stored), EInvalidGraphic);
    EXPECT_TRUE(Requests().empty());
}

// Shell_NotifyIconA's own answers, on the headless notification area.
class ShellNotifyIconTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TrayTestWindow";
        RegisterClass(wc);
        // A window of no size that is never shown; it only gives the records a valid handle to
        // name.
        Window = CreateWindowEx(0, "TrayTestWindow", "", WS_POPUP, 0, 0, 0, 0, 0);
    }
    // A complete record for this window under id 7. The flags decide which members the shell may
    // take, so callers can fill in a member without flagging it and check that it is ignored.
    NOTIFYICONDATAA Data(UINT flags = 0, const char* tip = "") const
    {
        NOTIFYICONDATAA d;
        d.cbSize = sizeof(d);
        d.hWnd = DWORD(Window);
        d.uID = 7;
        d.uFlags = flags;
        d.uCallbackMessage = 0xC123;
        std::strncpy(d.szTip, tip, sizeof(d.szTip) - 1);
        return d;
    }
    HWND Window = 0;
};

// Each failing case has a single flaw, either in the record or in the request, so a wrong answer
// points to one check. The loop must run before the first successful add, as its modify and delete
// cases need the entry to be absent.
TEST_F(ShellNotifyIconTest, RequestsThatCannotBeMetAnswerFalse)
{
    NOTIFYICONDATAA good = Data(NIF_MESSAGE | NIF_TIP, "tip");
    NOTIFYICONDATAA shortRecord = good;
    shortRecord.cbSize = 24;
    NOTIFYICONDATAA noWindow = good;
    noWindow.hWnd = 0x7FFF;
    NOTIFYICONDATAA deadIcon = Data(NIF_ICON);
    deadIcon.hIcon = 0x7FFFFFFF;
    struct TCase {
        const char* Name;
        DWORD Message;
        const NOTIFYICONDATAA* Data;
    };
    const TCase failing[] = {
        { "modify before add", NIM_MODIFY, &good },
        { "delete before add", NIM_DELETE, &good },
        { "null record", NIM_ADD, nullptr },
        { "short record", NIM_ADD, &shortRecord },
        { "unknown request", 3, &good },
        { "window that does not exist", NIM_ADD, &noWindow },
        { "icon handle not alive", NIM_ADD, &deadIcon },
    };
    for (const TCase& c : failing)
        EXPECT_FALSE(Shell_NotifyIconA(c.Message, c.Data)) << c.Name;
    EXPECT_TRUE(Screen->TrayEntries().empty());

    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &good));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &good)) << "the entry exists";
    EXPECT_EQ(Screen->TrayEntries().size(), 1u);
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &good));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &good)) << "deleted twice";
}

TEST_F(ShellNotifyIconTest, ModifyChangesOnlyTheFlaggedMembers)
{
    HICON icon = CreateIconHandle(TestIcon());
    ASSERT_NE(icon, 0u);
    NOTIFYICONDATAA add = Data(NIF_MESSAGE | NIF_TIP, "first");
    add.hIcon = icon; // not flagged: not taken
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &add));
    // The same pointer is used for all later checks, so they see the entry as each modify leaves
    // it.
    const THeadlessTrayEntry* e = Screen->FindTrayEntry(Window, 7);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Icon.Empty());
    EXPECT_EQ(e->CallbackMessage, 0xC123u);

    // The tip and the callback number differ from the stored ones but are not flagged, so only the
    // icon may change.
    NOTIFYICONDATAA modify = Data(NIF_ICON, "ignored");
    modify.hIcon = icon;
    modify.uCallbackMessage = 0xC999;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &modify));
    EXPECT_FALSE(e->Icon.Empty());
    EXPECT_EQ(e->Tip, "first");
    EXPECT_EQ(e->CallbackMessage, 0xC123u);

    // The shell keeps its own copy of the picture.
    EXPECT_TRUE(DestroyIcon(icon));
    // The second call fails because the handle is already gone, yet the entry still has its
    // 16-pixel picture.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_EQ(e->Icon.Width(), 16);

    // A tip without its terminating zero is cut at 63 characters.
    NOTIFYICONDATAA full = Data(NIF_TIP);
    std::memset(full.szTip, 'q', sizeof(full.szTip));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &full));
    EXPECT_EQ(e->Tip, std::string(63, 'q'));
}

TEST_F(ShellNotifyIconTest, MouseOnAnEntryPostsItsCallback)
{
    std::vector<std::pair<WPARAM, LPARAM>> got;
    // Records only the callback message 0xC123 and passes everything on to the default procedure,
    // so the window otherwise behaves as before.
    SetWindowProc(Window, [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == 0xC123)
            got.push_back({ wp, lp });
        return DefWindowProc(w, m, wp, lp);
    });
    // The preconditions are added one at a time: first there is no entry, then an entry without a
    // callback message, then a message that is not from the mouse. Each attempt is refused and
    // posts nothing.
    EXPECT_FALSE(Screen->TrayMouse(Window, 7, WM_LBUTTONDOWN)) << "no entry";
    NOTIFYICONDATAA noCallback = Data(NIF_TIP, "tip");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &noCallback));
    EXPECT_FALSE(Screen->TrayMouse(Window, 7, WM_LBUTTONDOWN)) << "no callback message";
    NOTIFYICONDATAA callback = Data(NIF_MESSAGE);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &callback));
    EXPECT_FALSE(Screen->TrayMouse(Window, 7, WM_KEYDOWN)) << "not a mouse message";
    // The one accepted report is delivered by Pump, with the entry's id 7 in wParam and the mouse
    // message in lParam.
    EXPECT_TRUE(Screen->TrayMouse(Window, 7, WM_RBUTTONDBLCLK));
    Screen->Pump();
    EXPECT_EQ(got, (std::vector<std::pair<WPARAM, LPARAM>> { { 7, WM_RBUTTONDBLCLK } }));
}

} // namespace
