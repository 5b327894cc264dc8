// saverscene: the run mode's scene, the one call the main routine makes once the
// single-instance and never-corner checks have passed: the scene window as the application's
// main form and the message loop until the scene ends itself; then the scene window is hidden.
#pragma once

void RunSaverScene();
