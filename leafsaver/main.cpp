// The leafsaver program: picks the window backend (X11 on a display, the headless screen
// otherwise), reads the command line, creates the hidden bitmap viewer, runs the mode's work
// and ends at once with exit code 0, without end-of-program processing.
#include "leafsaver/fAbout.h"
#include "leafsaver/savercmdline.h"
#include "leafsaver/saverdemo.h"
#include "leafsaver/saverhelp.h"
#include "leafsaver/savermain.h"
#include "leafsaver/saverpassword.h"
#include "leafsaver/saverpreview.h"
#include "leafsaver/saverscene.h"
#include "platform/forms/Application.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "platform/ui/x11/X11BackendFactory.h"
#include "sprite/Dshowbit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

void UseBackend()
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        try {
            UseWindowBackend(CreateX11Backend());
            return;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "leafsaver: %s; using no display\n", e.what());
        }
    }
    UseHeadlessBackend();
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

    UseBackend();
    GetForegroundWindowHook = [] { return GetForegroundWindow(); };
    ParseSaverCommandLine(argc, argv);
    formShowBitmap = CreateForm<TformShowBitmap>(Application);

    TSaverWork work;
    work.RunAbout = RunAbout;
    work.RunScene = RunSaverScene;
    work.RunPreview = RunPreviewWindow;
    work.ChangePassword = ChangeSaverPassword;
    return RunSaverMain(work);
}

} // namespace

int main(int argc, char** argv)
{
    int code = 0;
    try {
        code = Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafsaver: %s\n", e.what());
    }
    std::fflush(nullptr);
    std::_Exit(code);
}
