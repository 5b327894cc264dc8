/*
 * Sends fake input through XTest and reads windows and their properties back over the caller's
 * connection. Typing goes from TypeKeys through TapKey to FakeKey, which turns a keysym into a
 * keycode and syncs after each event. The window search walks the tree that ChildWindows lists and
 * compares names from WindowName. What Xlib allocates is copied into standard containers and freed
 * before the functions return.
 */
#include "X11TestInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>

void FakeKey(Display* display, KeySym sym, bool down)
{
    KeyCode code = XKeysymToKeycode(display, sym);
    // Zero is never a valid keycode, so the failure is raised here and nothing is sent.
    if (code == 0)
        throw std::invalid_argument("no key gives the keysym " + std::to_string(sym));
    XTestFakeKeyEvent(display, code, down, CurrentTime);
    XSync(display, False);
}

void TapKey(Display* display, KeySym sym, KeySym modifier)
{
    // The modifier goes down first and up last, so that it is held for both events of the key.
    if (modifier != NoSymbol)
        FakeKey(display, modifier, true);
    FakeKey(display, sym, true);
    FakeKey(display, sym, false);
    if (modifier != NoSymbol)
        FakeKey(display, modifier, false);
}

void TypeKeys(Display* display, const std::string& text)
{
    // Latin-1 keysyms equal their character codes, so 'a' is 0x61. No Shift is added: a capital
    // taps the same key as its small letter.
    for (char c : text)
        TapKey(display, c == '-' ? XK_minus : KeySym(static_cast<unsigned char>(c)));
}

void ClickAt(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

std::string WindowName(Display* display, Window window)
{
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

std::vector<Window> ChildWindows(Display* display, Window parent)
{
    Window root = 0, up = 0, *list = nullptr;
    unsigned count = 0;
    std::vector<Window> children;
    if (XQueryTree(display, parent, &root, &up, &list, &count)) {
        // A window without children gives a null list and count 0, which makes an empty range.
        children.assign(list, list + count);
        if (list)
            XFree(list);
    }
    return children;
}

Window FindViewable(Display* display, const std::string& title, Window below)
{
    for (Window w : ChildWindows(display, below ? below : DefaultRootWindow(display))) {
        XWindowAttributes a;
        // A window that is not viewable is skipped with all below it, as its children cannot be
        // viewable either.
        if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable)
            continue;
        if (WindowName(display, w) == title)
            return w;
        // Depth first: a window's whole subtree is searched before its next sibling.
        if (Window inside = FindViewable(display, title, w))
            return inside;
    }
    return 0;
}

std::vector<std::string> AtomNames(Display* display, Window window, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type,
            &format, &count, &after, &data)
            == Success
        && data) {
        // Xlib hands over format 32 items as an array of longs, even where long has 64 bits, so
        // they are read as Atom. At most 64 are fetched.
        for (unsigned long i = 0; format == 32 && i < count; ++i) {
            char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i]);
            names.emplace_back(name ? name : "");
            if (name)
                XFree(name);
        }
        XFree(data);
    }
    return names;
}

std::vector<long> Cardinals(Display* display, Window window, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_CARDINAL, &type,
            &format, &count, &after, &data)
            == Success
        && data) {
        if (format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return values;
}
