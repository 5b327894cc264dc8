// Translation of X key events into the window system's keyboard terms: a virtual-key code
// for WM_KEYDOWN/WM_KEYUP and, for keys that type, the 8-bit character of WM_CHAR.
//
// Promises: letters give 'A'–'Z' whatever the shift state, digits '0'–'9', the keypad its
// VK_NUMPAD codes with Num Lock and its navigation codes without; Backspace, Tab, Enter and
// Escape type 8, 9, 13 and 27; Delete, Insert, Home, End, the arrows, page keys, function
// keys and modifiers type nothing; every other key types what the keyboard layout gives
// (Latin-1), with Ctrl+letter giving 1–26.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string_view>

struct TX11KeyTranslation {
    uint32_t VirtualKey = 0; // 0: a key the window system has no code for
    int Char = -1; // -1: the key types nothing
};

// unshifted: the key's keysym in the first column of the layout (XLookupKeysym index 0);
// translated and text: what XLookupString gave with the event's modifiers.
TX11KeyTranslation TranslateKey(KeySym unshifted, KeySym translated, std::string_view text);

// The virtual-key code alone (0 when none).
uint32_t VirtualKeyFromKeySym(KeySym sym);

// Reads the whole translation from a KeyPress or KeyRelease event.
TX11KeyTranslation TranslateKeyEvent(XKeyEvent& event);
