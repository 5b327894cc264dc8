/*
 * Keeps one process-wide flag that SystemParametersInfo sets and ScreenSaverRunning reads, and
 * passes each setting on to the window backend when there is one.
 */
#include "platform/ui/SystemParameters.h"

#include "platform/ui/Backend.h"

namespace {

bool Running = false;

} // namespace

bool SystemParametersInfo(UINT action, UINT param, void* previous, UINT)
{
    if (action != SPI_SETSCREENSAVERRUNNING)
        return false;
    if (previous)
        *static_cast<BOOL*>(previous) = Running ? 1 : 0;
    Running = param != 0;
    if (HasWindowBackend())
        WindowBackend().SetScreenSaverRunning(Running);
    return true;
}

bool ScreenSaverRunning()
{
    return Running;
}
