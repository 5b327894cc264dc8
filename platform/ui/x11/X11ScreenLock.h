// TX11ScreenLock: the screen locked against every other client of the X display.
//
// What it guarantees while it lives:
// - The keyboard and the pointer are grabbed on the root window of the first screen by a
//   connection of its own that owns no window, pixmap or cursor: no window of any program can be
//   destroyed, unmapped, reparented or killed (xkill) to free them. Every key, button and
//   motion of the display comes to this lock, and to nothing else.
// - Every screen of the display is covered by two override-redirect windows, each made by a
//   connection of its own: a cover that another client destroys, unmaps, moves, resizes,
//   reshapes, reparents or kills (with its whole connection) leaves the other in place and is
//   made anew at once; a cover that another window rises above raises itself again; covers
//   follow the screen's size (RandR).
// - The desktop is read into a server-side picture before anything is covered; it is named on
//   the scene window (the upper cover of the first screen) by the property
//   "_SCREENSAVER_SCREENSHOT", as XScreenSaver names it for its modules. Each cover keeps its
//   own copy, so a cover made anew hands it on.
// - The panel (what the lock shows of its own, the password dialog) is a child window of every
//   upper cover, above whatever else lives there, drawn from pixels the caller gives.
// - A lost grab connection is opened again and the grabs taken again at once; the covers stay.
//
// What it cannot guarantee (limits of X11 itself): a client that reads raw input through
// XInput2 still sees keys; the Composite overlay window and a compositing manager can show
// above every window; a client that lists every connection (X-Resource) can kill them all; a
// process of the same user can kill this one. See the README's lock section.
//
// No Xlib or XCB header leaks from here.
#pragma once

#include "platform/gdi/Types.h"
#include "platform/ui/BackendEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TScreenLockInput {
    // A key: its virtual-key code and the character it types (0: none).
    std::function<void(uint32_t virtualKey, bool down, uint32_t ch)> Key;
    // The pointer, in coordinates of the first screen.
    std::function<void(TMouseAction action, TMouseKey key, TPoint at)> Mouse;
};

class TX11ScreenLock {
public:
    // Connects, reads the desktop, covers every screen (the covers named title) and takes the
    // grabs (retried for up to grabTimeoutMs while another client holds them). Null, with the
    // reason in error, when the screen cannot be locked.
    static std::unique_ptr<TX11ScreenLock> Lock(
        const std::string& displayName, const std::string& title, int grabTimeoutMs, std::string& error);
    ~TX11ScreenLock();
    TX11ScreenLock(const TX11ScreenLock&) = delete;
    TX11ScreenLock& operator=(const TX11ScreenLock&) = delete;

    // The descriptors to wait on; Dispatch after any of them is readable (or at any time).
    std::vector<int> Descriptors() const;
    // Handles everything pending on every connection: input goes to input; lost or changed
    // covers are made anew or put back; a lost grab connection is replaced.
    void Dispatch(const TScreenLockInput& input);

    // The size of the first screen.
    TSize ScreenSize() const;
    // The X window id the scene draws into (the upper cover of the first screen), and a count
    // that changes each time that window is made anew.
    uint32_t SceneWindow() const;
    uint64_t SceneWindowGeneration() const;

    // Shows the panel, named title, at rect (first-screen coordinates) with pixels 0x00RRGGBB,
    // rows of rect.Width() pixels; or takes it away.
    void ShowPanel(const TRect& rect, const std::vector<uint32_t>& pixels, const std::string& title);
    void HidePanel();

    // Rings the keyboard's bell.
    void Bell();

    // What was made anew so far, for the log: covers and grab connections.
    int CoversRemade() const;
    int GrabsRetaken() const;

private:
    struct TState;
    explicit TX11ScreenLock(std::unique_ptr<TState> state);
    std::unique_ptr<TState> FState;
};

// True when the display is an XWayland server (WAYLAND_DISPLAY set): there an X11 program
// cannot lock the session.
bool RunningUnderWayland();
