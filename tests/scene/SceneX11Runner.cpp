// The scene alone on a real display: the X11 backend, the main form as the application's main
// form, the message loop, and the process ended at once with the loop's exit code, as the
// screensaver's run mode ends.
#include "leafsaver/fMain.h"
#include "platform/forms/Application.h"
#include "platform/ui/x11/X11BackendFactory.h"

#include <cstdio>
#include <unistd.h>

int main()
{
    try {
        UseWindowBackend(CreateX11Backend());
        ResetApplication();
        Application->Title = "Tarnwick Autumn";
        Application->CreateForm<TfrmMain>();
        const int code = Application->Run();
        std::fflush(nullptr);
        _exit(code);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scene runner: %s\n", e.what());
        std::fflush(nullptr);
        _exit(2);
    }
}
