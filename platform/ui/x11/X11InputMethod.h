// TX11InputMethod: text of key presses as UTF-8 through Xlib's own input method, so that any
// character the keyboard layout types (Cyrillic, "€", ...) arrives whole, and compose
// sequences and dead keys work as the user's locale defines them. It never talks to an
// input-method server (XMODIFIERS is not followed): keys typed into a password dialog go to no
// other program, and an input-method server that hangs cannot stop the screensaver's input.
//
// The input method takes the locale of the environment (LC_ALL, LC_CTYPE, LANG) for its compose
// table while it is opened; the process's own locale is left as it was. Opening reads and
// parses the locale's compose table (tens of milliseconds), so it is not done when the object
// is made but by Prepare, which the backend calls once its event loop is idle, or at the
// first key, whichever comes first.
#pragma once

#include <X11/Xlib.h>

#include <map>

class TX11Display;

class TX11InputMethod {
public:
    explicit TX11InputMethod(TX11Display& display);
    ~TX11InputMethod();
    TX11InputMethod(const TX11InputMethod&) = delete;
    TX11InputMethod& operator=(const TX11InputMethod&) = delete;

    // Opens the input method unless that was tried before.
    void Prepare();
    bool Prepared() const { return FTried; }
    bool Opened() const { return FMethod != nullptr; }
    // The input context of a window of ours, made on first use (the input method opened first
    // when needed); nullptr without an input method.
    XIC ContextFor(Window window);
    // Ends the context of a window before the window goes.
    void Forget(Window window);

private:
    TX11Display& FDisplay;
    bool FTried = false;
    XIM FMethod = nullptr;
    std::map<Window, XIC> FContexts;
};
