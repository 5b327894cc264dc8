// TX11Window: one native X window for one of our top-level windows (or for a window of ours
// that lives inside a foreign X window). Our controls are not X windows: they are drawn into
// the top-level's backing bitmap.
//
// Promises: WM_CLASS carries the window class name as its class part (and the instance part),
// WM_NAME and _NET_WM_NAME the caption; WM_DELETE_WINDOW is announced so that the window
// manager's close request arrives as a ClientMessage; the requested position is honoured by
// window managers that look at USPosition/PPosition; WM_TRANSIENT_FOR names the owner's X
// window (ours or another program's) while there is one; a window the window manager keeps
// says what it is (_NET_WM_WINDOW_TYPE: a dialog or a normal window). The X window is
// destroyed with the object.
#pragma once

#include "platform/gdi/Types.h"

#include <X11/Xlib.h>

#include <string>

class TX11Display;

// How a window is placed with respect to the window manager. Combine with |.
enum class TX11Placement : unsigned {
    Normal = 0,
    // The window manager does not touch it: no frame, no move, no focus policy (popups, the
    // full-screen scene).
    OverrideRedirect = 1,
    // Asks the window manager to keep it above others (_NET_WM_STATE_ABOVE).
    Topmost = 2,
    // Asks the window manager for full screen (_NET_WM_STATE_FULLSCREEN).
    FullScreen = 4,
    // No frame or title bar (the scene's border style none) through _MOTIF_WM_HINTS.
    NoDecorations = 8,
};
constexpr TX11Placement operator|(TX11Placement a, TX11Placement b)
{
    return TX11Placement(unsigned(a) | unsigned(b));
}
constexpr bool HasPlacement(TX11Placement set, TX11Placement flag)
{
    return (unsigned(set) & unsigned(flag)) != 0;
}

// What a window manager may offer for a framed window (move, resize, the title bar's
// buttons), as the Motif function bits. Combine with |; All leaves it to the window manager.
enum class TX11WmFunctions : unsigned long {
    All = 1,
    Resize = 2,
    Move = 4,
    Minimize = 8,
    Maximize = 16,
    Close = 32,
};
constexpr TX11WmFunctions operator|(TX11WmFunctions a, TX11WmFunctions b)
{
    return TX11WmFunctions(static_cast<unsigned long>(a) | static_cast<unsigned long>(b));
}

// What a window the window manager keeps is to it (_NET_WM_WINDOW_TYPE).
enum class TX11WindowType { Normal, Dialog };

struct TX11WindowParams {
    std::string ClassName;
    std::string Caption;
    TRect Bounds; // in the parent's coordinates (the screen for top-level windows)
    TX11Placement Placement = TX11Placement::Normal;
    // A foreign X window to live in (the preview's host); 0 for a top-level window.
    Window Parent = 0;
    // The X window of the owner, which this one stays above (WM_TRANSIENT_FOR); 0 for none.
    Window TransientFor = 0;
    // Ignored for a window without decorations.
    TX11WmFunctions Functions = TX11WmFunctions::All;
    // Ignored for override-redirect windows and windows inside a foreign one.
    TX11WindowType Type = TX11WindowType::Normal;
};

class TX11Window {
public:
    // Creates the X window, unmapped. Throws Exception when the parent does not exist.
    TX11Window(TX11Display& display, const TX11WindowParams& params);
    ~TX11Window();
    TX11Window(const TX11Window&) = delete;
    TX11Window& operator=(const TX11Window&) = delete;

    Window Id() const { return FWindow; }
    const TX11WindowParams& Params() const { return FParams; }

    void Show();
    void Hide();
    bool Mapped() const { return FMapped; }
    void SetMapped(bool mapped) { FMapped = mapped; }
    void SetCaption(const std::string& caption);
    void SetBounds(const TRect& bounds);
    // Adds or removes _NET_WM_STATE flags: before mapping as a property, afterwards as a
    // request to the window manager.
    void SetPlacement(TX11Placement placement);
    // Sets or (with 0) removes WM_TRANSIENT_FOR.
    void SetTransientFor(Window owner);
    void SetFunctions(TX11WmFunctions functions);
    void SetType(TX11WindowType type);
    void Raise();

    // The event mask every window of ours selects.
    static long EventMask();

private:
    void WriteNetWmState();
    void WriteMotifHints();
    void WriteWindowType();
    void SendNetWmState(bool add, const char* state);

    TX11Display& FDisplay;
    TX11WindowParams FParams;
    Window FWindow = 0;
    bool FMapped = false;
};
