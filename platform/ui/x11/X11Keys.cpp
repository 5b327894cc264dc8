/*
 * Turns an X key event into a virtual-key code and the character it types. TranslateKeyEvent gets
 * the keysyms and text from Xlib, through the input context for presses when there is one and
 * through XLookupString otherwise, and hands them to TranslateKey. That picks the keysym to look
 * up with VirtualKeyFromKeySym and then decides whether the text counts as a character. Nothing is
 * remembered here between calls; the state of an unfinished compose sequence lives in the input
 * context.
 */
#include "platform/ui/x11/X11Keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>

namespace {

struct TKeySymVk {
    KeySym Sym;
    uint32_t Vk;
};

// Keys with fixed codes. Letters and digits are ranges, handled below.
constexpr TKeySymVk KeyTable[] = {
    { XK_BackSpace, 0x08 },
    { XK_Tab, 0x09 },
    { XK_ISO_Left_Tab, 0x09 },
    { XK_Clear, 0x0C },
    { XK_Return, 0x0D },
    { XK_KP_Enter, 0x0D },
    { XK_Shift_L, 0x10 },
    { XK_Shift_R, 0x10 },
    { XK_Control_L, 0x11 },
    { XK_Control_R, 0x11 },
    { XK_Alt_L, 0x12 },
    { XK_Alt_R, 0x12 },
    { XK_Meta_L, 0x12 },
    { XK_Meta_R, 0x12 },
    { XK_Pause, 0x13 },
    { XK_Caps_Lock, 0x14 },
    { XK_Escape, 0x1B },
    { XK_space, 0x20 },
    { XK_KP_Space, 0x20 },
    { XK_Prior, 0x21 },
    { XK_Next, 0x22 },
    { XK_End, 0x23 },
    { XK_Home, 0x24 },
    { XK_Left, 0x25 },
    { XK_Up, 0x26 },
    { XK_Right, 0x27 },
    { XK_Down, 0x28 },
    { XK_Print, 0x2C },
    { XK_Insert, 0x2D },
    { XK_Delete, 0x2E },
    { XK_KP_Prior, 0x21 },
    { XK_KP_Next, 0x22 },
    { XK_KP_End, 0x23 },
    { XK_KP_Home, 0x24 },
    { XK_KP_Left, 0x25 },
    { XK_KP_Up, 0x26 },
    { XK_KP_Right, 0x27 },
    { XK_KP_Down, 0x28 },
    { XK_KP_Insert, 0x2D },
    { XK_KP_Delete, 0x2E },
    { XK_KP_Begin, 0x0C },
    { XK_Super_L, 0x5B },
    { XK_Super_R, 0x5C },
    { XK_Menu, 0x5D },
    { XK_KP_Multiply, 0x6A },
    { XK_KP_Add, 0x6B },
    { XK_KP_Separator, 0x6C },
    { XK_KP_Subtract, 0x6D },
    { XK_KP_Decimal, 0x6E },
    { XK_KP_Divide, 0x6F },
    { XK_Num_Lock, 0x90 },
    { XK_Scroll_Lock, 0x91 },
    { XK_semicolon, 0xBA },
    { XK_colon, 0xBA },
    { XK_equal, 0xBB },
    { XK_plus, 0xBB },
    { XK_comma, 0xBC },
    { XK_less, 0xBC },
    { XK_minus, 0xBD },
    { XK_underscore, 0xBD },
    { XK_period, 0xBE },
    { XK_greater, 0xBE },
    { XK_slash, 0xBF },
    { XK_question, 0xBF },
    { XK_grave, 0xC0 },
    { XK_asciitilde, 0xC0 },
    { XK_bracketleft, 0xDB },
    { XK_braceleft, 0xDB },
    { XK_backslash, 0xDC },
    { XK_bar, 0xDC },
    { XK_bracketright, 0xDD },
    { XK_braceright, 0xDD },
    { XK_apostrophe, 0xDE },
    { XK_quotedbl, 0xDE },
};

// Keys that produce no WM_CHAR even though X may give them text (Delete gives 0x7F).
bool TypesNothing(uint32_t vk)
{
    // A key added to KeyTable that must not type needs its code here as well, or a single
    // character X gives it is passed on.
    switch (vk) {
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x13:
    case 0x14:
    case 0x0C:
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x28:
    case 0x2C:
    case 0x2D:
    case 0x2E:
    case 0x5B:
    case 0x5C:
    case 0x5D:
    case 0x90:
    case 0x91:
        return true;
    default:
        return vk >= 0x70 && vk <= 0x87; // F1–F24
    }
}

bool IsKeypad(KeySym sym)
{
    // The range also takes in the keypad's navigation keysyms, Enter and operators, not just its
    // digits.
    return sym >= XK_KP_Space && sym <= XK_KP_9;
}

// The code point of text that is exactly one well-formed UTF-8 character, -1 otherwise.
int SingleCharacter(std::string_view text)
{
    if (text.empty())
        return -1;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length = lead < 0x80 ? 1
        : (lead & 0xE0) == 0xC0 ? 2
        : (lead & 0xF0) == 0xE0 ? 3
        : (lead & 0xF8) == 0xF0 ? 4
                                : 0;
    // The exact size match refuses a second character and also keeps the loop below from reading
    // past the end.
    if (length == 0 || text.size() != length)
        return -1;
    // The shift leaves the payload bits of the lead byte. For "€" (E2 82 AC) the mask is 0x0F, so
    // code starts as 2, becomes 0x82 and ends as 0x20AC.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length, so that overlong forms fail: C0 80 decodes to 0, below the 0x80 that two
    // bytes must reach. Surrogates and values past 0x10FFFF are refused too.
    constexpr uint32_t Smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return int(code);
}

} // namespace

uint32_t VirtualKeyFromKeySym(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return uint32_t('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return uint32_t('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return uint32_t('0' + (sym - XK_0));
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return uint32_t(0x60 + (sym - XK_KP_0));
    // F24 gives 0x70 + 23 = 0x87, the upper bound TypesNothing tests for.
    if (sym >= XK_F1 && sym <= XK_F24)
        return uint32_t(0x70 + (sym - XK_F1));
    for (const TKeySymVk& entry : KeyTable)
        if (entry.Sym == sym)
            return entry.Vk;
    return 0;
}

TX11KeyTranslation TranslateKey(KeySym unshifted, KeySym translated, std::string_view text)
{
    TX11KeyTranslation result;
    // The keypad's meaning depends on Num Lock, which only the translated keysym knows.
    result.VirtualKey = VirtualKeyFromKeySym(IsKeypad(translated) ? translated : unshifted);
    // Serves composed characters, whose unshifted keysym is NoSymbol, and first-column keysyms
    // without a code. If both fail, as for a Cyrillic letter, the code stays 0 but the text below
    // still gives the character.
    if (result.VirtualKey == 0)
        result.VirtualKey = VirtualKeyFromKeySym(translated);
    if (TypesNothing(result.VirtualKey))
        return result;
    // These keys type their own code whatever the text says, so Shift+Tab still types 9.
    switch (result.VirtualKey) {
    case 0x08:
    case 0x09:
    case 0x0D:
    case 0x1B:
        result.Char = int(result.VirtualKey);
        return result;
    default:
        break;
    }
    result.Char = SingleCharacter(text);
    return result;
}

TX11KeyTranslation TranslateKeyEvent(XKeyEvent& event, XIC context)
{
    // A character composed by the input method comes back as a press with key code 0.
    KeySym unshifted = event.keycode != 0 ? XLookupKeysym(&event, 0) : NoSymbol;
    char text[32] = {};
    KeySym translated = NoSymbol;
    // Xutf8LookupString is defined for presses only, so releases take the XLookupString path even
    // with a context.
    if (context != nullptr && event.type == KeyPress) {
        Status status = 0;
        int length = Xutf8LookupString(context, &event, text, sizeof text - 1, &translated, &status);
        // Xlib sets the keysym and the text only for certain status values, so each is dropped
        // unless the status vouches for it. On XBufferOverflow the returned length is the size
        // needed, which may exceed the buffer; it must become 0 before the view is made.
        if (status != XLookupKeySym && status != XLookupBoth)
            translated = NoSymbol;
        if (status != XLookupChars && status != XLookupBoth)
            length = 0;
        return TranslateKey(unshifted, translated, std::string_view(text, size_t(std::max(length, 0))));
    }
    int length = XLookupString(&event, text, sizeof text, &translated, nullptr);
    // Latin-1 bytes, as UTF-8.
    std::string utf8;
    for (int i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            // Two bytes hold every Latin-1 value from 0x80 up: "é", 0xE9, becomes C3 A9.
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return TranslateKey(unshifted, translated, utf8);
}
