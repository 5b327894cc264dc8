// SystemParametersInfo for the one setting the scene changes: whether a screensaver runs. While
// it is set the display backend keeps the input for the scene (on X11: keyboard and pointer
// grabbed, the X server's own saver suspended); the state is also kept here for callers to read.
#pragma once

#include "platform/ui/Types.h"

constexpr UINT SPI_SETSCREENSAVERRUNNING = 97;

// True for SPI_SETSCREENSAVERRUNNING (param 1 sets the state, 0 clears it; when previous is not
// null it receives the old state as 0 or 1); false for any other action.
bool SystemParametersInfo(UINT action, UINT param, void* previous, UINT winIni);
bool ScreenSaverRunning();
