// What the X11 tests do to a private server as a user would, with plain Xlib on their own
// connection: keys and clicks through XTest, and finding windows by their names. Every call
// that sends input waits until the server has it (XSync).
#pragma once

#include <string>
#include <vector>

// The Xlib types, declared as Xlib declares them, so that this header brings none of the X
// macros (None, Bool ...) that would meet GoogleTest's names.
typedef struct _XDisplay Display;
typedef unsigned long Window;
typedef unsigned long KeySym;

// Presses or releases the key that gives sym. Throws std::invalid_argument when no key of the
// keyboard gives it.
void FakeKey(Display* display, KeySym sym, bool down);
// Presses and releases the key, with modifier (a key such as XK_Shift_L) held around it when
// one is given (0: none).
void TapKey(Display* display, KeySym sym, KeySym modifier = 0);
// Taps the key of each character: letters and digits, '-' as the minus key.
void TypeKeys(Display* display, const std::string& text);
// Moves the pointer to (x, y) of the screen and clicks the left button there.
void ClickAt(Display* display, int x, int y);

// The window's name (WM_NAME), "" when it has none.
std::string WindowName(Display* display, Window window);
// The children of a window, bottom of the stack first.
std::vector<Window> ChildWindows(Display* display, Window parent);
// The first viewable window named title at any depth below `below` (0: the root), or 0. Under
// a window manager a top-level window's name sits on the client inside the manager's frame.
Window FindViewable(Display* display, const std::string& title, Window below = 0);
// The names of the atoms in a window's property of type ATOM (_NET_WM_WINDOW_TYPE,
// _NET_WM_ALLOWED_ACTIONS ...); empty when it has none.
std::vector<std::string> AtomNames(Display* display, Window window, const char* property);
// The numbers of a window's CARDINAL property (_NET_WM_PID, _NET_FRAME_EXTENTS ...); empty
// when it has none.
std::vector<long> Cardinals(Display* display, Window window, const char* property);
