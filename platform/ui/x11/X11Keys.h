// Translation of X key events into the window system's keyboard terms: a virtual-key code
// for WM_KEYDOWN/WM_KEYUP and, for keys that type, the character of WM_CHAR as a Unicode code
// point.
//
// Promises: letters give 'A'–'Z' whatever the shift state, digits '0'–'9', the keypad its
// VK_NUMPAD codes with Num Lock and its navigation codes without; Backspace, Tab, Enter and
// Escape type 8, 9, 13 and 27; Delete, Insert, Home, End, the arrows, page keys, function
// keys and modifiers type nothing; every other key types the one character the keyboard layout
// (and a compose sequence or dead key before it) gives, whatever its script, with Ctrl+letter
// giving 1–26. Text of more than one character, or text that is not valid UTF-8, types nothing.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string_view>

struct TX11KeyTranslation {
    uint32_t VirtualKey = 0; // 0: a key the window system has no code for
    int Char = -1; // -1: the key types nothing; else a Unicode code point
};

// unshifted: the key's keysym in the first column of the layout (XLookupKeysym index 0);
// translated and text: the keysym and the UTF-8 text the key gives with the event's modifiers.
TX11KeyTranslation TranslateKey(KeySym unshifted, KeySym translated, std::string_view text);

// The virtual-key code alone (0 when none).
uint32_t VirtualKeyFromKeySym(KeySym sym);

// Reads the whole translation from a KeyPress or KeyRelease event. With an input context the
// text of a press comes from Xutf8LookupString (the event must have been through XFilterEvent);
// without one from XLookupString, which knows Latin-1 only.
TX11KeyTranslation TranslateKeyEvent(XKeyEvent& event, XIC context = nullptr);
