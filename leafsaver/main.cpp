// The leafsaver program: reads the command line, opens the X display, creates the hidden
// bitmap viewer, runs the mode's work and ends at once with its exit code (0; 1 for wrong host
// arguments or when the display cannot be opened), without end-of-program processing. Only
// --render-demo (on the headless screen), --password, --help and --version need no display.
#include "leafsaver/fAbout.h"
#include "leafsaver/savercmdline.h"
#include "leafsaver/saverdemo.h"
#include "leafsaver/saverhelp.h"
#include "leafsaver/saverhost.h"
#include "leafsaver/saverlock.h"
#include "leafsaver/savermain.h"
#include "leafsaver/saverpassword.h"
#include "leafsaver/saverpasswordswitch.h"
#include "leafsaver/saverpreview.h"
#include "leafsaver/saverscene.h"
#include "platform/core/StartupTrace.h"
#include "platform/forms/Application.h"
#include "platform/gdi/Canvas.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11BackendFactory.h"
#include "sprite/Dshowbit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace {

// The X11 backend on $DISPLAY; false, after one line on stderr, when there is none.
bool UseDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "leafsaver: cannot open display (DISPLAY is not set)\n");
        return false;
    }
    try {
        UseWindowBackend(CreateX11Backend());
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafsaver: cannot open display \"%s\" (%s)\n", display, e.what());
        return false;
    }
}

void RunAbout()
{
    frmAbout = Application->CreateForm<TfrmAbout>();
    Application->Run();
}

int Main(int argc, char** argv)
{
    if (PrintSaverInfo(argc, argv))
        return 0;
    if (argc == 3 && std::strcmp(argv[1], "--render-demo") == 0)
        return RenderSaverDemo(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], PasswordSwitch) == 0)
        return RunPasswordSwitch(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], LockSwitch) == 0)
        return RunScreenLock();

    // Wrong host arguments are reported before the display is opened; the second reading,
    // with the window layer up, also notes the window that had the foreground.
    ParseSaverCommandLine(argc, argv);
    if (SaverMode == smArgumentError) {
        std::fprintf(stderr, "leafsaver: %s\n", SaverArgumentError.c_str());
        return 1;
    }
    if (SaverMode == smHostWindow)
        EndAtOnceOnTerminate();
    // The hidden viewer's label measures its text while the display is still being opened.
    PrepareFontsInBackground();
    if (!UseDisplay())
        return 1;
    GetForegroundWindowHook = [] { return GetForegroundWindow(); };
    ParseSaverCommandLine(argc, argv);
    formShowBitmap = CreateForm<TformShowBitmap>(Application);

    TSaverWork work;
    work.RunAbout = RunAbout;
    work.RunScene = RunSaverScene;
    // The flag is read once: a change while locked changes nothing.
    work.PasswordInForce = SaverPasswordInForce;
    work.RunLock = RunScreenLock;
    work.RunPreview = RunPreviewWindow;
    work.ChangePassword = ChangeSaverPassword;
    work.RunHostedScene = RunHostedScene;
    work.ReportError = [](const std::string& text) { std::fprintf(stderr, "leafsaver: %s\n", text.c_str()); };
    return RunSaverMain(work);
}

} // namespace

int main(int argc, char** argv)
{
    StartupMark("main");
    int code = 0;
    try {
        code = Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafsaver: %s\n", e.what());
    }
    std::fflush(nullptr);
    std::_Exit(code);
}
