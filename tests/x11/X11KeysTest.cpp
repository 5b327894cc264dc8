// The key translation as a table: what each keysym gives as virtual key and as WM_CHAR.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "platform/ui/x11/X11Keys.h"

#include <X11/keysym.h>

#include <cctype>
#include <string>

namespace {

// Feeds a table of key presses to TranslateKey and compares the virtual key and character that
// come back with the expected ones. Each row becomes a separately named test, so a failure points
// at its key, and no X server is needed because the inputs are plain keysyms and strings.
struct TKeyCase {
    const char* Name;
    KeySym Unshifted;
    // The keysym after modifiers and locks: Shift turns XK_1 into XK_exclam while Unshifted stays
    // XK_1.
    KeySym Translated;
    // UTF-8 text of the key press, empty when it gives none.
    const char* Text;
    // 0 where no virtual key is expected.
    uint32_t Vk;
    // A whole code point, or -1 for no character; int holds both -1 and 0x1F600.
    int Char;
};

// The virtual key mostly follows the unshifted keysym, so "shift 1" expects '1' with the character
// '!'. The keypad needs the translated one too: XK_KP_Home gives 0x67 when translated to XK_KP_7,
// but 0x24 otherwise. Text counts only if it is one valid UTF-8 character: e2 82 ac gives 0x20AC,
// while c1 81, an overlong form of 'A', gives -1. Delete gives -1 although its text is 0x7f.
const TKeyCase KeyCases[] = {
    { "lower a", XK_a, XK_a, "a", 'A', 'a' },
    { "shift a", XK_a, XK_A, "A", 'A', 'A' },
    { "ctrl a", XK_a, XK_a, "\x01", 'A', 1 },
    { "z", XK_z, XK_z, "z", 'Z', 'z' },
    { "digit 0", XK_0, XK_0, "0", '0', '0' },
    { "digit 9", XK_9, XK_9, "9", '9', '9' },
    { "shift 1 types !", XK_1, XK_exclam, "!", '1', '!' },
    { "minus", XK_minus, XK_minus, "-", 0xBD, '-' },
    { "plus on the equals key", XK_equal, XK_plus, "+", 0xBB, '+' },
    { "period", XK_period, XK_period, ".", 0xBE, '.' },
    { "comma", XK_comma, XK_comma, ",", 0xBC, ',' },
    { "space", XK_space, XK_space, " ", 0x20, ' ' },
    { "backspace", XK_BackSpace, XK_BackSpace, "\b", 0x08, 8 },
    { "tab", XK_Tab, XK_Tab, "\t", 0x09, 9 },
    { "shift tab", XK_Tab, XK_ISO_Left_Tab, "", 0x09, 9 },
    { "enter", XK_Return, XK_Return, "\r", 0x0D, 13 },
    { "keypad enter", XK_KP_Enter, XK_KP_Enter, "\r", 0x0D, 13 },
    { "escape", XK_Escape, XK_Escape, "\x1b", 0x1B, 27 },
    { "delete types nothing", XK_Delete, XK_Delete, "\x7f", 0x2E, -1 },
    { "insert", XK_Insert, XK_Insert, "", 0x2D, -1 },
    { "home", XK_Home, XK_Home, "", 0x24, -1 },
    { "end", XK_End, XK_End, "", 0x23, -1 },
    { "left", XK_Left, XK_Left, "", 0x25, -1 },
    { "up", XK_Up, XK_Up, "", 0x26, -1 },
    { "right", XK_Right, XK_Right, "", 0x27, -1 },
    { "down", XK_Down, XK_Down, "", 0x28, -1 },
    { "page up", XK_Prior, XK_Prior, "", 0x21, -1 },
    { "left control", XK_Control_L, XK_Control_L, "", 0x11, -1 },
    { "right control", XK_Control_R, XK_Control_R, "", 0x11, -1 },
    { "left alt", XK_Alt_L, XK_Alt_L, "", 0x12, -1 },
    { "alt as meta", XK_Alt_L, XK_Meta_L, "", 0x12, -1 },
    { "shift", XK_Shift_L, XK_Shift_L, "", 0x10, -1 },
    { "F1", XK_F1, XK_F1, "", 0x70, -1 },
    { "F12", XK_F12, XK_F12, "", 0x7B, -1 },
    { "keypad 7 with num lock", XK_KP_Home, XK_KP_7, "7", 0x67, '7' },
    { "keypad 7 without num lock", XK_KP_Home, XK_KP_Home, "", 0x24, -1 },
    { "keypad minus", XK_KP_Subtract, XK_KP_Subtract, "-", 0x6D, '-' },
    { "latin-1 letter", XK_eacute, XK_eacute, "\xc3\xa9", 0, 0xE9 },
    { "unknown key types what it gives", XK_section, XK_section, "\xc2\xa7", 0, 0xA7 },
    { "euro sign", XK_EuroSign, XK_EuroSign, "\xe2\x82\xac", 0, 0x20AC },
    { "cyrillic letter", XK_Cyrillic_zhe, XK_Cyrillic_zhe, "\xd0\xb6", 0, 0x436 },
    { "character outside the basic plane", XK_a, 0x0101F600, "\xf0\x9f\x98\x80", 'A', 0x1F600 },
    { "composed by the input method, no key code", NoSymbol, XK_eacute, "\xc3\xa9", 0, 0xE9 },
    { "two characters type nothing", XK_a, XK_a, "ab", 'A', -1 },
    { "broken utf-8 types nothing", XK_a, XK_a, "\xc3", 'A', -1 },
    { "overlong utf-8 types nothing", XK_a, XK_a, "\xc1\x81", 'A', -1 },
    { "utf-16 surrogate types nothing", XK_a, XK_a, "\xed\xa0\x80", 'A', -1 },
    { "dead key gives neither", XK_dead_acute, XK_dead_acute, "", 0, -1 },
};

class KeyTable : public testing::TestWithParam<TKeyCase> { };

TEST_P(KeyTable, GivesVirtualKeyAndChar)
{
    const TKeyCase& c = GetParam();
    TX11KeyTranslation t = TranslateKey(c.Unshifted, c.Translated, c.Text);
    // Both checks are EXPECT, so a row wrong in both values reports both.
    EXPECT_EQ(t.VirtualKey, c.Vk) << c.Name;
    EXPECT_EQ(t.Char, c.Char) << c.Name;
}

// Test names may hold only letters, digits and underscores, so "shift 1 types !" becomes
// shift_1_types__. Names must stay unique after this replacement: rows called "a b" and "a-b"
// would clash.
std::string CaseName(const testing::TestParamInfo<TKeyCase>& info)
{
    std::string name;
    // The cast matters because isalnum is undefined for negative char values.
    for (const char* c = info.param.Name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(X11, KeyTable, testing::ValuesIn(KeyCases), CaseName);

} // namespace
