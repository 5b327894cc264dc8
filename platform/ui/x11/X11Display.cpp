#include "platform/ui/x11/X11Display.h"

#include "platform/core/Exceptions.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdio>
#include <cstdlib>

namespace {

TX11ErrorTrap* ActiveTrap = nullptr;

} // namespace

int X11ErrorHandler(Display* display, XErrorEvent* error)
{
    for (TX11ErrorTrap* trap = ActiveTrap; trap; trap = trap->FOuter) {
        if (trap->FDisplay == display) {
            if (trap->FFirstError == 0)
                trap->FFirstError = error->error_code;
            return 0;
        }
    }
    // An error no caller waits for: a foreign window that went away, typically. Note it and go
    // on; ending the process here would end the screensaver with the desktop locked.
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, error->request_code, error->minor_code,
        error->resourceid);
    return 0;
}

TX11Display::TX11Display(const char* name)
{
    XSetErrorHandler(X11ErrorHandler);
    FDisplay = XOpenDisplay(name);
    if (!FDisplay) {
        const char* shown = name ? name : std::getenv("DISPLAY");
        throw Exception(std::string("Cannot open display \"") + (shown ? shown : "") + "\"");
    }
    FScreen = DefaultScreen(FDisplay);
    FRoot = RootWindow(FDisplay, FScreen);
    FVisual = DefaultVisual(FDisplay, FScreen);
    FDepth = DefaultDepth(FDisplay, FScreen);

    XVisualInfo templ {};
    templ.visualid = XVisualIDFromVisual(FVisual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(FDisplay, VisualIDMask, &templ, &count);
    bool fits = info && count > 0 && info->c_class == TrueColor && info->red_mask == 0xFF0000
        && info->green_mask == 0xFF00 && info->blue_mask == 0xFF && (FDepth == 24 || FDepth == 32);
    if (info)
        XFree(info);
    int pixmapFormats = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(FDisplay, &pixmapFormats);
    bool thirtyTwo = false;
    for (int i = 0; i < pixmapFormats; ++i)
        if (formats[i].depth == FDepth && formats[i].bits_per_pixel == 32)
            thirtyTwo = true;
    if (formats)
        XFree(formats);
    if (!fits || !thirtyTwo || ImageByteOrder(FDisplay) != LSBFirst) {
        XCloseDisplay(FDisplay);
        throw Exception("The X display does not offer a 24-bit true-colour visual in 32-bit pixels");
    }

    int major = 0, minor = 0;
    Bool pixmaps = False;
    // A remote connection cannot share memory with the server even when the extension is
    // there; the first attach then fails and the pusher falls back (and turns SHM off).
    FHasShm = XShmQueryExtension(FDisplay) && XShmQueryVersion(FDisplay, &major, &minor, &pixmaps);
}

TX11Display::~TX11Display()
{
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

int TX11Display::ScreenWidth() const
{
    return DisplayWidth(FDisplay, FScreen);
}
int TX11Display::ScreenHeight() const
{
    return DisplayHeight(FDisplay, FScreen);
}

Atom TX11Display::Intern(const std::string& name)
{
    auto it = FAtoms.find(name);
    if (it != FAtoms.end())
        return it->second;
    Atom atom = XInternAtom(FDisplay, name.c_str(), False);
    FAtoms.emplace(name, atom);
    return atom;
}

TX11ErrorTrap::TX11ErrorTrap(Display* display)
    : FDisplay(display)
    , FOuter(ActiveTrap)
{
    // Errors of earlier requests belong to whoever made them, not to this span.
    XSync(FDisplay, False);
    ActiveTrap = this;
}

TX11ErrorTrap::~TX11ErrorTrap()
{
    XSync(FDisplay, False);
    ActiveTrap = FOuter;
}

bool TX11ErrorTrap::Failed()
{
    XSync(FDisplay, False);
    return FFirstError != 0;
}

int TX11ErrorTrap::FirstError()
{
    XSync(FDisplay, False);
    return FFirstError;
}
