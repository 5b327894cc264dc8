/*
 * Opens Xlib's input method on first use and keeps one input context per window. ContextFor runs
 * Prepare, which tries only once: after a failure each call returns null.
 */
#include "platform/ui/x11/X11InputMethod.h"

#include "platform/ui/x11/X11Display.h"

#include <X11/Xutil.h>

#include <clocale>
#include <string>

TX11InputMethod::TX11InputMethod(TX11Display& display)
    : FDisplay(display)
{
}

void TX11InputMethod::Prepare()
{
    if (FTried)
        return;
    FTried = true;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    std::string saved = current ? current : "C";
    if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale())
        std::setlocale(LC_CTYPE, "C");
    // "@im=none": the local input method of Xlib, never a server.
    if (XSupportsLocale() && XSetLocaleModifiers("@im=none"))
        FMethod = XOpenIM(FDisplay.Handle(), nullptr, nullptr, nullptr);
    // The locale is process-wide, so the change lasts only while the method is opened.
    std::setlocale(LC_CTYPE, saved.c_str());
}

TX11InputMethod::~TX11InputMethod()
{
    // Contexts belong to the method and must go before it is closed.
    for (auto& [window, context] : FContexts)
        XDestroyIC(context);
    FContexts.clear();
    if (FMethod)
        XCloseIM(FMethod);
}

XIC TX11InputMethod::ContextFor(Window window)
{
    Prepare();
    if (!FMethod)
        return nullptr;
    auto it = FContexts.find(window);
    if (it != FContexts.end())
        return it->second;
    XIC context = XCreateIC(FMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
        XNFocusWindow, window, nullptr);
    // A failed creation is not cached, so the next call tries again.
    if (context)
        FContexts[window] = context;
    return context;
}

void TX11InputMethod::Forget(Window window)
{
    // A window that never got a context is simply ignored.
    auto it = FContexts.find(window);
    if (it == FContexts.end())
        return;
    XDestroyIC(it->second);
    FContexts.erase(it);
}
