// TX11Display: one connection to the X server, with what every X11 unit needs from it:
// the screen, the root window, the 32-bit true-colour visual our bitmaps go to, a cache of
// atoms and whether MIT-SHM can be used.
//
// Promises: the connection is closed when the object dies; an X protocol error never ends
// the process (Xlib's default handler would): errors are counted per request range by
// TX11ErrorTrap, and errors outside a trap are ignored after being noted. The pixel layout
// of the default visual is checked once: red 0xFF0000, green 0xFF00, blue 0xFF in 32-bit
// pixels, which is how TBitmap stores pf32bit pixels; other visuals are refused with an
// exception (a limit written down, not converted).
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <unordered_map>

class TX11Display {
public:
    // Opens the display by name (nullptr: $DISPLAY). Throws Exception when the display
    // cannot be opened or its visual is not 24/32-bit true colour.
    explicit TX11Display(const char* name = nullptr);
    ~TX11Display();
    TX11Display(const TX11Display&) = delete;
    TX11Display& operator=(const TX11Display&) = delete;

    Display* Handle() const { return FDisplay; }
    int Screen() const { return FScreen; }
    Window Root() const { return FRoot; }
    Visual* ScreenVisual() const { return FVisual; }
    int Depth() const { return FDepth; }
    int Fd() const { return ConnectionNumber(FDisplay); }
    int ScreenWidth() const;
    int ScreenHeight() const;

    // The atom of a name, interned on first use and cached.
    Atom Intern(const std::string& name);

    // True when the server offers MIT-SHM and the client shares memory with it (a local
    // connection); false means the plain XPutImage/XGetImage paths are used.
    bool HasShm() const { return FHasShm; }
    // Turns shared memory off for this connection (used when attaching failed, and by tests
    // that check the plain path).
    void DisableShm() { FHasShm = false; }

    // Sends everything buffered to the server.
    void Flush() const { XFlush(FDisplay); }
    void Sync() const { XSync(FDisplay, False); }

private:
    Display* FDisplay = nullptr;
    int FScreen = 0;
    Window FRoot = 0;
    Visual* FVisual = nullptr;
    int FDepth = 0;
    bool FHasShm = false;
    std::unordered_map<std::string, Atom> FAtoms;
};

// Counts the X errors caused by the requests made while it lives. Nested traps are allowed;
// each sees the errors of its own span. The destructor syncs so that no error of the span
// leaks into the next.
class TX11ErrorTrap {
public:
    explicit TX11ErrorTrap(Display* display);
    ~TX11ErrorTrap();
    TX11ErrorTrap(const TX11ErrorTrap&) = delete;
    TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;

    // Syncs with the server and reports whether any request of the span failed.
    bool Failed();
    // The error code of the first failure, 0 when none.
    int FirstError();

private:
    Display* FDisplay;
    TX11ErrorTrap* FOuter;
    int FFirstError = 0;
    friend int X11ErrorHandler(Display*, XErrorEvent*);
};
