// THeadlessBackend: a virtual screen for tests and the demo. It has a desktop picture of a
// given size, a virtual clock that only tests move, input injection with virtual-key codes
// and screen coordinates, a screenshot of what the screen shows (desktop, then the visible
// top-level windows with a classic frame, bottom to top), and records of beeps, message boxes
// and cursor changes.
//
// Time never moves by itself. Advance(ms) moves it in due order: to each timer's due time in
// turn, dispatching what is pending there. A message loop that would wait (GetMessage with an
// empty queue, as in ShowModal or Application->Run) runs the next queued action (Then), or
// lets time pass up to a queued wait (ThenWait); with nothing queued it raises
// EHeadlessStall instead of hanging.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Icon.h"
#include "platform/ui/Backend.h"
#include "platform/ui/BackendEvents.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class EHeadlessStall : public EBackendStop {
public:
    EHeadlessStall()
        : EBackendStop("The message loop waits for input, but the test queued none")
    {
    }
};

struct THeadlessMessageBox {
    HWND Owner = 0;
    std::string Text;
    std::string Caption;
    UINT Type = 0;
    int Answer = 0;
};

enum class TCursorChangeKind { Visible, Shape, Position };
struct TCursorChange {
    TCursorChangeKind Kind;
    int64_t Value = 0; // visibility (0/1) or shape (HCURSOR)
    TPoint Pos; // for Position
};

// An entry of the notification area: the members set so far (callback 0 and an empty icon or
// tip where none was given).
struct THeadlessTrayEntry {
    HWND Window = 0;
    UINT Id = 0;
    UINT CallbackMessage = 0;
    TIcon Icon;
    std::string Tip;
};

// One request that reached the notification area, with the answer it got.
struct THeadlessTrayRequest {
    DWORD Message = 0; // NIM_ADD, NIM_MODIFY, NIM_DELETE
    HWND Window = 0;
    UINT Id = 0;
    UINT Flags = 0;
    UINT CallbackMessage = 0;
    bool HasIcon = false;
    std::string Tip;
    bool Answer = false;
};

class THeadlessBackend : public TWindowBackend {
public:
    // The virtual clock also becomes the process's tick source (platform/sys TickCount)
    // while this backend lives.
    explicit THeadlessBackend(int width = 640, int height = 480);
    ~THeadlessBackend() override;

    // The desktop picture under the windows (32 bits, the screen's size); tests fill it.
    TBitmap& Desktop() { return FDesktop; }

    // The clock.
    void Advance(uint32_t ms);
    // Moves the clock without dispatching anything, as while the program is busy.
    void Jump(uint32_t ms) { FNow += ms; }
    uint32_t Now() const { return FNow; }

    // What a waiting message loop does next.
    void Then(std::function<void()> action);
    void ThenWait(uint32_t ms);
    bool HasQueuedActions() const { return !FActions.empty(); }

    // Input. Keys take virtual-key codes; ch is the character the key gives (0: none).
    void KeyDown(WORD vk, uint32_t ch = 0);
    void KeyUp(WORD vk);
    void Key(WORD vk, uint32_t ch = 0);
    // Types text on a US keyboard: Shift is pressed around shifted characters.
    void Type(const std::string& text);
    void MouseMove(int x, int y);
    void MouseDown(TMouseKey key, int x, int y);
    void MouseUp(TMouseKey key, int x, int y);
    void Click(int x, int y, TMouseKey key = TMouseKey::Left);
    void DoubleClick(int x, int y);
    // Input followed by dispatching what it caused (for tests outside a message loop).
    void Pump() { PumpPendingMessages(); }

    // What the user would see.
    TBitmap Screenshot() const;
    // The smallest rectangle (screen coordinates, frames included) around every shown
    // top-level window; none while nothing is shown.
    std::optional<TRect> ShownWindowsBounds() const;
    // The title of the topmost shown top-level window ("" while none is shown).
    std::string TopShownWindowTitle() const;
    const std::vector<UINT>& Beeps() const { return FBeeps; }
    const std::vector<THeadlessMessageBox>& MessageBoxes() const { return FMessageBoxes; }
    // The answer the next message box gives (IDOK, IDCANCEL, IDYES ...); by default the
    // first button of its type.
    void AnswerNextMessageBox(int answer) { FAnswers.push_back(answer); }
    const std::vector<TCursorChange>& CursorChanges() const { return FCursorChanges; }
    bool CursorVisible() const { return FCursorVisible; }
    HCURSOR CursorShape() const { return FCursorShape; }
    bool NativeVisible(HWND window) const;
    // The owner the window layer gave the native window (0: none or no such window).
    HWND NativeOwner(HWND window) const;

    // The notification area: its entries in the order they were added, every request made,
    // and a user's mouse on an entry: posts the entry's callback message to its window with
    // the identifier and the mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN ... WM_RBUTTONDBLCLK).
    // False when there is no such entry or it has no callback message.
    const std::vector<THeadlessTrayEntry>& TrayEntries() const { return FTray; }
    const THeadlessTrayEntry* FindTrayEntry(HWND window, UINT id) const;
    const std::vector<THeadlessTrayRequest>& TrayRequests() const { return FTrayRequests; }
    bool TrayMouse(HWND window, UINT id, UINT mouseMessage);

    // Windows of another program: found by class and title, with a rectangle on the screen;
    // they are not drawn, and messages to them are not delivered (a send answers 0, a post
    // fails). The handles lie far above the window layer's own.
    HWND AddForeignWindow(const std::string& className, const std::string& title, const TRect& rect);
    void RemoveForeignWindow(HWND window);

    // A screensaver host's screenshot on one of the foreign windows (HostScreenshot answers
    // it), and the display's idle timer: FireIdleTimer posts what WatchIdleTimer asked for and
    // counts as the display's saver switched off again; false when nobody watches.
    void SetHostScreenshot(HWND host, const TBitmap& picture);
    bool FireIdleTimer();
    int IdleTimerResets() const { return FIdleTimerResets; }

    // TWindowBackend
    void CreateNativeWindow(HWND window, const TNativeWindowInfo& info) override;
    void DestroyNativeWindow(HWND window) override;
    void ShowNativeWindow(HWND window, bool visible) override;
    void MoveNativeWindow(HWND window, const TRect& windowRect) override;
    void SetNativeTitle(HWND window, const std::string& title) override;
    void SetNativeStyle(HWND window, DWORD style, DWORD exStyle) override;
    void SetNativeOwner(HWND window, HWND owner) override;
    void RaiseNativeWindow(HWND window) override;
    void PushRect(HWND window, const TBitmap& backing, const TRect& rect) override;
    uint32_t TickCount() const override { return FNow; }
    void WaitForEvents(std::optional<uint32_t> until) override;
    TPoint CursorPos() const override { return FCursorPos; }
    void SetCursorPos(TPoint p) override;
    void SetCursorVisible(bool visible) override;
    void SetCursorShape(HCURSOR cursor) override;
    TSize ScreenSize() const override { return { FDesktop.Width(), FDesktop.Height() }; }
    void CaptureScreen(TBitmap& into) override;
    HWND ForegroundWindow() const override { return FForeground; }
    void SetForegroundWindow(HWND window) override { FForeground = window; }
    void Beep(UINT type) override { FBeeps.push_back(type); }
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    HWND FindForeignWindow(const std::string& className, const std::string& title) override;
    bool IsForeignWindow(HWND window) const override { return FForeign.count(window) != 0; }
    std::optional<TRect> ForeignWindowRect(HWND window) const override;
    LRESULT SendForeign(HWND, UINT, WPARAM, LPARAM, uint32_t) override { return 0; }
    bool PostForeign(HWND, UINT, WPARAM, LPARAM) override { return false; }
    bool NotifyTrayIcon(DWORD message, const TTrayIconRequest& request) override;
    bool HostScreenshot(HWND host, TBitmap& into) override;
    bool WatchIdleTimer(HWND window, UINT message) override;

private:
    // The desktop picture with every visible window drawn over it, into screen.
    void ComposeScreen(TBitmap& screen) const;
    struct TNative {
        TNativeWindowInfo Info;
        bool Visible = false;
        TBitmap Surface; // what was pushed, client size
    };

    void DrawFrame(TBitmap& screen, const TNative& w, bool active) const;
    void SizeSurface(TNative& w);

    TBitmap FDesktop;
    uint32_t FNow = 0;
    std::deque<std::function<void()>> FActions;
    std::optional<uint32_t> FIdleUntil;
    TPoint FCursorPos;
    bool FCursorVisible = true;
    HCURSOR FCursorShape = 32512;
    HWND FForeground = 0;
    std::map<HWND, TNative> FWindows;
    std::vector<HWND> FZOrder; // bottom to top
    std::vector<UINT> FBeeps;
    std::vector<THeadlessMessageBox> FMessageBoxes;
    std::deque<int> FAnswers;
    std::vector<TCursorChange> FCursorChanges;
    struct TForeign {
        std::string ClassName;
        std::string Title;
        TRect Rect;
    };
    std::map<HWND, TForeign> FForeign;
    std::vector<THeadlessTrayEntry> FTray;
    std::vector<THeadlessTrayRequest> FTrayRequests;
    HWND FNextForeign = 0x7F000000;
    std::map<HWND, TBitmap> FHostScreenshots;
    HWND FIdleWindow = 0;
    UINT FIdleMessage = 0;
    int FIdleTimerResets = 0;
};

// Installs a new headless backend of the given screen size and returns it (owned by the
// window system).
THeadlessBackend& UseHeadlessBackend(int width = 640, int height = 480);
