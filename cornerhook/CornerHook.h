// CornerHook: the desktop-wide hook library the starter imports by name. While installed it
// reports every pointer movement and every key transition of the whole X display to the
// starter's main window (class "TfrmStartScreensaver", title "StartScreensaver"), which it
// finds by itself, as posted cross-program window messages.
//
// Promises: only InstallHook and RemoveHook are exported. InstallHook returns at once and
// reports from a thread of the library's own, on a connection of its own; a second
// InstallHook while installed does nothing. RemoveHook stops and joins that thread and closes
// its connection; it is harmless when nothing is installed.
#pragma once

#include "saverstarter/StarterProtocol.h"

extern "C" {
__attribute__((visibility("default"))) void InstallHook();
__attribute__((visibility("default"))) void RemoveHook();
}
