// The saverstarter program: a tray utility on the X display. A second copy ends at once.
// Exit codes: 0 when the user ended it (or another copy runs), 1 when there is no display.
#include "cornerhook/CornerHook.h"
#include "platform/forms/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/x11/X11BackendFactory.h"
#include "saverstarter/startermain.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

int Main()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "saverstarter: no X display (DISPLAY is not set)\n");
        return 1;
    }
    // Started screensavers are never waited for: ended ones must not linger as zombies.
    std::signal(SIGCHLD, SIG_IGN);
    UseWindowBackend(CreateX11Backend());
    if (StarterAlreadyRunning())
        return 0;
    StarterHook = { InstallHook, RemoveHook };
    CreateStarterForms();
    Application->Run();
    // The forms go with the application: FormDestroy removes the hook, the tray icon leaves.
    ResetApplication();
    ShutdownWindowSystem();
    return 0;
}

} // namespace

int main()
{
    try {
        return Main();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "saverstarter: %s\n", e.what());
        return 1;
    }
}
