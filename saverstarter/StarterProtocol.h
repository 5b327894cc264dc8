// The window messages between the starter, its hook library CornerHook and the screensaver,
// and the identity of the starter's main window that both of the others look for. The
// numbers are part of the programs' contract with each other and never change.
//
// WM_HOOKMOUSE: the pointer moved (parameters unused). WM_HOOKKEYDOWN / WM_HOOKKEYUP: a key
// went down / up, wParam its virtual-key code, lParam (key-up) the keystroke flags with bit 29
// set while Alt is held. WM_NEVERCORNERQUERY (sent by the screensaver, wParam = lParam = 0):
// answered 1 when the pointer rests in the never-start corner, else 0. WM_SHOWSETTINGS
// (posted by "saverstarter --settings", parameters unused): the starter shows its settings
// dialog, or brings it to the front when it is open.
#pragma once

#include <cstdint>

constexpr uint32_t WM_HOOKMOUSE = 0x0400 + 100;
constexpr uint32_t WM_HOOKKEYDOWN = 0x0400 + 101;
constexpr uint32_t WM_HOOKKEYUP = 0x0400 + 102;
constexpr uint32_t WM_NEVERCORNERQUERY = 0x0400 + 103;
constexpr uint32_t WM_SHOWSETTINGS = 0x0400 + 104;

inline constexpr const char* StarterClassName = "TfrmStartScreensaver";
inline constexpr const char* StarterWindowName = "StartScreensaver";
