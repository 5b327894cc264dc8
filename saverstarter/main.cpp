// The saverstarter program: a tray utility on the X display. A second copy ends at once. On
// its first start it records the leafsaver installed beside it as the screensaver. With
// --settings it asks the running starter to show its settings dialog and ends, or, when none
// runs, starts as usual with the dialog open.
// Exit codes: 0 when the user ended it (or another copy runs, or --help / --version), 1 when
// there is no display, an argument is unknown or the program cannot start.
#include "cornerhook/CornerHook.h"
#include "platform/forms/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11BackendFactory.h"
#include "saverstarter/StarterProtocol.h"
#include "saverstarter/startermain.h"

#include "saverstarter/firststart.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>

namespace {

constexpr const char* Usage = R"(Usage: saverstarter [--settings | --help | --version]
Starts the configured screensaver when the mouse rests in a screen corner or on Ctrl+Alt+S,
from an icon in the system tray. Right-click the icon for the settings.

  --settings   open the settings of the running starter (or start one and open them)

The screensaver is SCRNSAVE.EXE in section [boot] of system.ini, the settings are in win.ini,
both in $LEAFSAVER_WINDIR, else $XDG_CONFIG_HOME/leafsaver, else ~/.config/leafsaver.
)";

int Main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("saverstarter %s\n", LEAF_VERSION);
        return 0;
    }
    const bool settings = argc == 2 && std::strcmp(argv[1], "--settings") == 0;
    if (argc > 1 && !settings) {
        std::fprintf(stderr, "saverstarter: unknown argument %s (try --help)\n", argv[1]);
        return 1;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "saverstarter: no X display (DISPLAY is not set)\n");
        return 1;
    }
    // Started screensavers are never waited for: ended ones must not linger as zombies.
    std::signal(SIGCHLD, SIG_IGN);
    UseWindowBackend(CreateX11Backend());
    if (StarterAlreadyRunning()) {
        if (settings && !AskStarterForSettings()) {
            std::fprintf(stderr, "saverstarter: the running starter could not be asked for its settings\n");
            return 1;
        }
        return 0;
    }
    std::error_code error;
    try {
        RecordSaverIfUnset(InstalledSaverFor(std::filesystem::read_symlink("/proc/self/exe", error).string()));
    } catch (const Exception& e) {
        // The starter runs on; without a screensaver named, a start does nothing.
        std::fprintf(stderr, "saverstarter: %s; no screensaver is configured\n", e.what());
    }
    StarterHook = { InstallHook, RemoveHook };
    CreateStarterForms();
    if (settings)
        PostMessage(frmStartScreensaver->Handle(), WM_SHOWSETTINGS, 0, 0);
    Application->Run();
    // The forms go with the application: FormDestroy removes the hook, the tray icon leaves.
    ResetApplication();
    ShutdownWindowSystem();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "saverstarter: %s\n", e.what());
        return 1;
    }
}
