// The headless backend: virtual clock, queued actions, native window records with pushed
// surfaces, and the records tests read.
#include "platform/ui/headless/HeadlessBackend.h"

#include "platform/sys/TickCount.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cstring>

namespace {
// The backend whose clock is the process's tick source.
const THeadlessBackend* ClockOwner = nullptr;

// Class names match ignoring the case of a-z, as the window layer's own do.
bool SameTextAscii(const std::string& a, const std::string& b)
{
    // Only A-Z is folded, so bytes from 0x80 up must match exactly and the locale plays no part.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
        return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
    });
}
} // namespace

THeadlessBackend::THeadlessBackend(int width, int height)
    : FDesktop(width, height)
{
    // The classic teal desktop.
    uint32_t teal = ColorToPixel(clTeal);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FDesktop.ScanLine(y));
        std::fill(row, row + width, teal);
    }
    FCursorPos = { width / 2, height / 2 };
    ClockOwner = this;
    SetTickSource([this] { return FNow; });
}

THeadlessBackend::~THeadlessBackend()
{
    // A new backend is built before UseWindowBackend frees the old one. By then ClockOwner names
    // the new one, and the old destructor must leave its tick source in place.
    if (ClockOwner == this) {
        SetTickSource(nullptr);
        ClockOwner = nullptr;
    }
}

// The reference survives the move, since only ownership changes hands; it ends when another
// backend is installed or the window system shuts down.
THeadlessBackend& UseHeadlessBackend(int width, int height)
{
    auto backend = std::make_unique<THeadlessBackend>(width, height);
    auto& ref = *backend;
    UseWindowBackend(std::move(backend));
    return ref;
}

// Steps from one timer's due time to the next, so a timer is dispatched with the clock at its own
// time. From 100, Advance(50) with timers due at 120 and 160 stops at 120, pumps, then goes to
// 150; the second timer stays pending.
void THeadlessBackend::Advance(uint32_t ms)
{
    uint32_t target = FNow + ms;
    PumpPendingMessages();
    for (;;) {
        // Asked again on each round, since a dispatched message may set or kill timers. The signed
        // differences keep the order right when the 32-bit clock wraps.
        auto due = NextTimerDue();
        if (!due || int32_t(*due - target) > 0)
            break;
        if (int32_t(*due - FNow) > 0)
            FNow = *due;
        PumpPendingMessages();
    }
    FNow = target;
    PumpPendingMessages();
}

void THeadlessBackend::Then(std::function<void()> action)
{
    FActions.push_back(std::move(action));
}

void THeadlessBackend::ThenWait(uint32_t ms)
{
    // The wait counts from the moment the loop reaches this action, not from when it was queued.
    // Running it only sets FIdleUntil; the clock moves in later WaitForEvents calls.
    FActions.push_back([this, ms] { FIdleUntil = FNow + ms; });
}

void THeadlessBackend::WaitForEvents(std::optional<uint32_t> until)
{
    if (FIdleUntil) {
        // A deadline within the wait comes first and leaves the wait standing. With FIdleUntil at
        // 1100 and until at 1030, the clock goes to 1030; a later call without an earlier deadline
        // takes it to 1100 and ends the wait.
        if (until && int32_t(*until - *FIdleUntil) <= 0) {
            if (int32_t(*until - FNow) > 0)
                FNow = *until;
            return;
        }
        FNow = *FIdleUntil;
        FIdleUntil.reset();
        return;
    }
    if (!FActions.empty()) {
        // Taken off the queue before it runs: the action may open a nested message loop that comes
        // back here, and must not find itself at the front.
        auto action = std::move(FActions.front());
        FActions.pop_front();
        action();
        return;
    }
    // A timer deadline alone does not prevent this: until is looked at only while a queued wait is
    // running.
    throw EHeadlessStall();
}

void THeadlessBackend::KeyDown(WORD vk, uint32_t ch)
{
    BackendKey(vk, true, ch);
}
void THeadlessBackend::KeyUp(WORD vk)
{
    BackendKey(vk, false, 0);
}

void THeadlessBackend::Key(WORD vk, uint32_t ch)
{
    KeyDown(vk, ch);
    KeyUp(vk);
}

namespace {

struct TKeyFor {
    WORD Vk;
    bool Shift;
};

TKeyFor UsKeyFor(char c)
{
    if (c >= 'a' && c <= 'z')
        return { WORD(c - 'a' + 'A'), false };
    if (c >= 'A' && c <= 'Z')
        return { WORD(c), true };
    if (c >= '0' && c <= '9')
        return { WORD(c), false };
    // The position in the string is the digit: '!' at index 1 gives the key '1' with Shift. strchr
    // also finds the terminating zero, hence the test of c.
    static const char* shiftedDigits = ")!@#$%^&*(";
    if (const char* p = std::strchr(shiftedDigits, c); p && c)
        return { WORD('0' + (p - shiftedDigits)), true };
    switch (c) {
    case ' ':
        return { VK_SPACE, false };
    case '\r':
    case '\n':
        return { VK_RETURN, false };
    case '\t':
        return { VK_TAB, false };
    case '\b':
        return { VK_BACK, false };
    case 27:
        return { VK_ESCAPE, false };
    case '-':
        return { 0xBD, false };
    case '_':
        return { 0xBD, true };
    case '=':
        return { 0xBB, false };
    case '+':
        return { 0xBB, true };
    case ',':
        return { 0xBC, false };
    case '<':
        return { 0xBC, true };
    case '.':
        return { 0xBE, false };
    case '>':
        return { 0xBE, true };
    case '/':
        return { 0xBF, false };
    case '?':
        return { 0xBF, true };
    case ';':
        return { 0xBA, false };
    case ':':
        return { 0xBA, true };
    case '\'':
        return { 0xDE, false };
    case '"':
        return { 0xDE, true };
    default:
        // Characters without an entry, such as '[', get key code 0; Type still sends them with
        // their character.
        return { 0, false };
    }
}

} // namespace

void THeadlessBackend::Type(const std::string& text)
{
    for (char c : text) {
        auto k = UsKeyFor(c);
        if (k.Shift)
            KeyDown(VK_SHIFT);
        // A line feed is sent as a carriage return, the character of the Enter key. The cast to
        // uint8_t keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes 233.
        uint32_t ch = (c == '\n') ? '\r' : uint8_t(c);
        Key(k.Vk, ch);
        if (k.Shift)
            KeyUp(VK_SHIFT);
    }
}

void THeadlessBackend::MouseMove(int x, int y)
{
    FCursorPos = { x, y };
    BackendMouse(TMouseAction::Move, TMouseKey::Left, FCursorPos);
}

void THeadlessBackend::MouseDown(TMouseKey key, int x, int y)
{
    // A move is sent only when the position changes, so a press at the current position produces
    // no extra move event.
    if (FCursorPos != TPoint { x, y })
        MouseMove(x, y);
    BackendMouse(TMouseAction::Down, key, FCursorPos);
}

void THeadlessBackend::MouseUp(TMouseKey key, int x, int y)
{
    if (FCursorPos != TPoint { x, y })
        MouseMove(x, y);
    BackendMouse(TMouseAction::Up, key, FCursorPos);
}

void THeadlessBackend::Click(int x, int y, TMouseKey key)
{
    MouseDown(key, x, y);
    MouseUp(key, x, y);
}

void THeadlessBackend::DoubleClick(int x, int y)
{
    Click(x, y);
    Click(x, y);
}

bool THeadlessBackend::NativeVisible(HWND window) const
{
    auto it = FWindows.find(window);
    return it != FWindows.end() && it->second.Visible;
}

void THeadlessBackend::CreateNativeWindow(HWND window, const TNativeWindowInfo& info)
{
    auto& w = FWindows[window];
    w.Info = info;
    FZOrder.push_back(window);
}

void THeadlessBackend::DestroyNativeWindow(HWND window)
{
    FWindows.erase(window);
    std::erase(FZOrder, window);
    if (FForeground == window)
        FForeground = 0;
}

void THeadlessBackend::ShowNativeWindow(HWND window, bool visible)
{
    auto it = FWindows.find(window);
    if (it == FWindows.end())
        return;
    it->second.Visible = visible;
    if (visible)
        SizeSurface(it->second);
}

// A window's pixels exist from its first show or push on, as on a server that keeps no
// contents for windows never mapped; a hidden full-screen window costs no screen-sized copy.
void THeadlessBackend::SizeSurface(TNative& w)
{
    // WindowRect includes the frame, so the insets come off to leave the client size. A window 6
    // wide with insets of 4 on both sides would give -2, which is raised to 0.
    auto in = FrameInsets(w.Info.Style, w.Info.ExStyle);
    w.Surface.SetSize(std::max(0, w.Info.WindowRect.Width() - in.Left - in.Right),
        std::max(0, w.Info.WindowRect.Height() - in.Top - in.Bottom));
}

void THeadlessBackend::MoveNativeWindow(HWND window, const TRect& windowRect)
{
    auto it = FWindows.find(window);
    if (it == FWindows.end())
        return;
    it->second.Info.WindowRect = windowRect;
    // A window that was never shown or pushed to records just the new rectangle; ShowNativeWindow
    // sizes its surface from it later.
    if (it->second.Visible || !it->second.Surface.Empty())
        SizeSurface(it->second);
}

void THeadlessBackend::SetNativeTitle(HWND window, const std::string& title)
{
    if (auto it = FWindows.find(window); it != FWindows.end())
        it->second.Info.Title = title;
}

void THeadlessBackend::SetNativeStyle(HWND window, DWORD style, DWORD exStyle)
{
    if (auto it = FWindows.find(window); it != FWindows.end()) {
        it->second.Info.Style = style;
        it->second.Info.ExStyle = exStyle;
    }
}

void THeadlessBackend::SetNativeOwner(HWND window, HWND owner)
{
    if (auto it = FWindows.find(window); it != FWindows.end())
        it->second.Info.Owner = owner;
}

HWND THeadlessBackend::NativeOwner(HWND window) const
{
    auto it = FWindows.find(window);
    return it == FWindows.end() ? 0 : it->second.Info.Owner;
}

HWND THeadlessBackend::AddForeignWindow(const std::string& className, const std::string& title, const TRect& rect)
{
    HWND handle = FNextForeign++;
    FForeign[handle] = { className, title, rect };
    return handle;
}

void THeadlessBackend::RemoveForeignWindow(HWND window)
{
    FForeign.erase(window);
    if (FForeground == window)
        FForeground = 0;
}

HWND THeadlessBackend::FindForeignWindow(const std::string& className, const std::string& title)
{
    // An empty class name or title matches any window. With several matches the lowest handle
    // wins, which is the one added first. Titles must match exactly, case included.
    for (auto& [handle, w] : FForeign)
        if ((className.empty() || SameTextAscii(className, w.ClassName)) && (title.empty() || title == w.Title))
            return handle;
    return 0;
}

std::optional<TRect> THeadlessBackend::ForeignWindowRect(HWND window) const
{
    auto it = FForeign.find(window);
    if (it == FForeign.end())
        return std::nullopt;
    return it->second.Rect;
}

void THeadlessBackend::RaiseNativeWindow(HWND window)
{
    if (!FWindows.count(window))
        return;
    std::erase(FZOrder, window);
    FZOrder.push_back(window);
}

void THeadlessBackend::PushRect(HWND window, const TBitmap& backing, const TRect& rect)
{
    auto it = FWindows.find(window);
    if (it == FWindows.end())
        return;
    TBitmap& surface = it->second.Surface;
    if (surface.Width() != backing.Width() || surface.Height() != backing.Height())
        surface.SetSize(backing.Width(), backing.Height());
    // Clipped because the memcpy below does no bounds check. With Left 10 and Right 30, each row
    // copies 80 bytes from byte 40 on, at four bytes a pixel.
    TRect r = IntersectRect(rect, { 0, 0, backing.Width(), backing.Height() });
    for (int y = r.Top; y < r.Bottom; ++y)
        std::memcpy(surface.ScanLine(y) + r.Left * 4, backing.ScanLine(y) + r.Left * 4, size_t(r.Width()) * 4);
}

// This is the program's own move: it is recorded but sends no mouse event, whereas MouseMove sends
// one and records nothing.
void THeadlessBackend::SetCursorPos(TPoint p)
{
    FCursorPos = p;
    FCursorChanges.push_back({ TCursorChangeKind::Position, 0, p });
}

void THeadlessBackend::SetCursorVisible(bool visible)
{
    FCursorVisible = visible;
    FCursorChanges.push_back({ TCursorChangeKind::Visible, visible ? 1 : 0, {} });
}

void THeadlessBackend::SetCursorShape(HCURSOR cursor)
{
    FCursorShape = cursor;
    FCursorChanges.push_back({ TCursorChangeKind::Shape, cursor, {} });
}

void THeadlessBackend::CaptureScreen(TBitmap& into)
{
    ComposeScreen(into);
}

int THeadlessBackend::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    int answer;
    // Queued answers are used in order, one per box, whatever buttons the box has.
    if (!FAnswers.empty()) {
        answer = FAnswers.front();
        FAnswers.pop_front();
    } else {
        // Only the low four bits select the buttons: a type of 0x34 leaves 4, MB_YESNO, and
        // answers IDYES.
        switch (type & 0xF) {
        case MB_YESNO:
        case 3: // yes, no, cancel
            answer = IDYES;
            break;
        case 2: // abort, retry, ignore
            answer = IDABORT;
            break;
        case 5: // retry, cancel
            answer = IDRETRY;
            break;
        default:
            answer = IDOK;
        }
    }
    FMessageBoxes.push_back({ owner, text, caption, type, answer });
    return answer;
}
