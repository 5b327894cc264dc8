/*
 * Makes SIGTERM end the process and runs the scene in the host's window, which the command-line
 * parse must have stored in ParentWindow beforehand.
 */
#include "leafsaver/saverhost.h"

#include "leafsaver/fMain.h"
#include "leafsaver/savercmdline.h"
#include "leafsaver/saverscene.h"

#include <csignal>
#include <unistd.h>

namespace {

void EndOnSignal(int)
{
    // _exit may be called from a signal handler; exit, which runs handlers and flushes streams,
    // may not.
    _exit(0);
}

} // namespace

void EndAtOnceOnTerminate()
{
    struct sigaction action { };
    action.sa_handler = EndOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

void RunHostedScene()
{
    // Set before the scene starts, since RunSaverScene takes no arguments.
    SceneHost = { true, ParentWindow };
    RunSaverScene();
}
