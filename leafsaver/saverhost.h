// saverhost: the leafsaver run by a screensaver host (XScreenSaver). The host owns input and
// locking and ends its module with SIGTERM, which here ends the process at once with exit
// code 0 (the display server removes its windows; nothing else outlives it).
#pragma once

// Installs the SIGTERM handling described above.
void EndAtOnceOnTerminate();

// The scene inside the host's window named by ParentWindow (0: the whole screen), until the
// process is ended.
void RunHostedScene();
