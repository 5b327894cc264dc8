// The keystroke flags rebuilt from a raw key stream: Alt held across both Alt keys, the
// release flags, the scan code.
#include <gtest/gtest.h>

#include "cornerhook/KeystrokeFlags.h"

#include <vector>

namespace {

constexpr uint32_t VK_MENU = 0x12;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_S = 'S';
// X key codes of a PC keyboard: evdev code + 8.
constexpr unsigned AltLeft = 64, AltRight = 108, ControlLeft = 37, KeyS = 39;

struct TStroke {
    unsigned KeyCode;
    uint32_t VirtualKey;
    bool Down;
};

struct TCase {
    const char* Name;
    std::vector<TStroke> Before;
    bool AltBitOnSRelease;
};

TEST(KeystrokeFlags, AltBitOnALetterReleaseFollowsTheAltKeysHeld)
{
    const TCase cases[] = {
        { "nothing held", {}, false },
        { "left Alt held", { { AltLeft, VK_MENU, true } }, true },
        { "right Alt held", { { AltRight, VK_MENU, true } }, true },
        { "Ctrl alone", { { ControlLeft, VK_CONTROL, true } }, false },
        { "Alt pressed and released", { { AltLeft, VK_MENU, true }, { AltLeft, VK_MENU, false } }, false },
        { "both Alts, right released",
            { { AltLeft, VK_MENU, true }, { AltRight, VK_MENU, true }, { AltRight, VK_MENU, false } }, true },
        { "both Alts, both released",
            { { AltLeft, VK_MENU, true }, { AltRight, VK_MENU, true }, { AltRight, VK_MENU, false },
                { AltLeft, VK_MENU, false } },
            false },
        { "a release of Alt never pressed", { { AltLeft, VK_MENU, false } }, false },
    };
    for (const TCase& c : cases) {
        TKeystrokeFlags flags;
        for (const TStroke& s : c.Before)
            s.Down ? flags.KeyDown(s.KeyCode, s.VirtualKey) : flags.KeyUp(s.KeyCode, s.VirtualKey);
        flags.KeyDown(KeyS, VK_S);
        uint32_t up = flags.KeyUp(KeyS, VK_S);
        EXPECT_EQ((up & TKeystrokeFlags::AltHeldBit) != 0, c.AltBitOnSRelease) << c.Name;
    }
}

TEST(KeystrokeFlags, ReleaseCarriesRepeatScanCodeAndTransitionBits)
{
    TKeystrokeFlags flags;
    EXPECT_EQ(flags.KeyDown(KeyS, VK_S), 0x001F0001u); // scan code 0x1F, repeat 1
    EXPECT_EQ(flags.KeyUp(KeyS, VK_S), 0xC01F0001u);
    flags.KeyDown(AltLeft, VK_MENU);
    EXPECT_EQ(flags.KeyDown(KeyS, VK_S), 0x201F0001u);
    EXPECT_EQ(flags.KeyUp(KeyS, VK_S), 0xE01F0001u);
    // Alt's own release: Alt was held until that moment.
    EXPECT_EQ(flags.KeyUp(AltLeft, VK_MENU), 0xE0380001u);
    EXPECT_FALSE(flags.AltHeld());
}

} // namespace
