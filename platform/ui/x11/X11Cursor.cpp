/*
 * Reads and moves the pointer in root window coordinates, and hides it per window with a blank
 * cursor made once in the constructor. The display must outlive the object, whose destructor frees
 * that cursor through it.
 */
#include "platform/ui/x11/X11Cursor.h"

#include "platform/ui/x11/X11Display.h"

TX11Cursor::TX11Cursor(TX11Display& display)
    : FDisplay(display)
{
    Display* dpy = display.Handle();
    static const char empty[1] = { 0 };
    Pixmap blank = XCreateBitmapFromData(dpy, display.Root(), empty, 1, 1);
    XColor black {};
    FInvisible = XCreatePixmapCursor(dpy, blank, blank, &black, &black, 0, 0);
    XFreePixmap(dpy, blank);
}

TX11Cursor::~TX11Cursor()
{
    XFreeCursor(FDisplay.Handle(), FInvisible);
}

TPoint TX11Cursor::Position() const
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(FDisplay.Handle(), FDisplay.Root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return { rootX, rootY };
}

void TX11Cursor::SetPosition(TPoint point)
{
    XWarpPointer(FDisplay.Handle(), None, FDisplay.Root(), 0, 0, 0, 0, point.X, point.Y);
    // Sends the warp now instead of leaving it in Xlib's output buffer.
    XFlush(FDisplay.Handle());
}

void TX11Cursor::Apply(Window window, bool hidden)
{
    // Undefining makes the window show its parent's cursor, so a shape defined on it earlier is
    // not restored.
    if (hidden)
        XDefineCursor(FDisplay.Handle(), window, FInvisible);
    else
        XUndefineCursor(FDisplay.Handle(), window);
}
