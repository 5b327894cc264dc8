/*
 * Checks how ParseSaverCommandLine turns arguments into the globals SaverMode, ParentWindow and
 * PreviousForeground, and which texts TryStrToInt accepts as a number. Because those globals
 * outlive a test, the table's fixture presets them before each case. It also answers the
 * foreground query through GetForegroundWindowHook, while a separate test clears the hook and asks
 * a headless window system instead. The remaining tests cover the argv form and the limits of the
 * integer conversion.
 */
#include "leafsaver/savercmdline.h"

#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr HWND Foreground = 777;
// Differs from both 0 and Foreground, so a variable the parser never wrote can be told from one it
// cleared or filled.
constexpr HWND Untouched = 999;

struct CommandLineCase {
    std::vector<std::string> Arguments;
    int32_t Mode;
    std::optional<HWND> Parent; // none: ParentWindow keeps its earlier value
    // A 0 here means the parser must actively clear the value, since the fixture presets it to
    // Untouched.
    HWND Previous;
};

// Quotes each argument so that an empty one stays visible in a failure message: "/p" with an empty
// text prints as [ '/p' '' ].
std::string Describe(const std::vector<std::string>& arguments)
{
    std::string text = "[";
    for (const auto& a : arguments)
        text += " '" + a + "'";
    return text + " ]";
}

class SaverCommandLine : public testing::TestWithParam<CommandLineCase> {
protected:
    void SetUp() override
    {
        GetForegroundWindowHook = [] { return Foreground; };
        ParentWindow = Untouched;
        PreviousForeground = Untouched;
        SaverMode = 0;
    }
    // The hook is global; left in place, it would go on answering 777 in later tests.
    void TearDown() override { GetForegroundWindowHook = nullptr; }
};

TEST_P(SaverCommandLine, SettlesModeAndWindows)
{
    const CommandLineCase& c = GetParam();
    ParseSaverCommandLine(c.Arguments);
    EXPECT_EQ(SaverMode, c.Mode) << Describe(c.Arguments);
    EXPECT_EQ(ParentWindow, c.Parent.value_or(Untouched)) << Describe(c.Arguments);
    EXPECT_EQ(PreviousForeground, c.Previous) << Describe(c.Arguments);
}

// The first character is dropped whatever it is and the rest must match a key in either case, so
// "xs" runs the saver and "c" has an empty key. Unknown keys fall back to smRun, as do "/p" and
// "/a" without a handle. A handle that does not parse becomes 0, but the mode stays. "-1" is a
// valid 32-bit integer and turns into 0xFFFFFFFF, while 2147483648 is one too large and gives 0.
INSTANTIATE_TEST_SUITE_P(Table, SaverCommandLine,
    testing::Values(CommandLineCase { {}, smNoArgs, std::nullopt, 0 },
        CommandLineCase { { "/c" }, smConfigure, std::nullopt, Foreground },
        CommandLineCase { { "/C" }, smConfigure, std::nullopt, Foreground },
        CommandLineCase { { "-c" }, smConfigure, std::nullopt, Foreground },
        CommandLineCase { { "/c", "4660" }, smConfigure, std::nullopt, Foreground },
        CommandLineCase { { "/c:4660" }, smRun, std::nullopt, Foreground },
        CommandLineCase { { "/s" }, smRun, std::nullopt, Foreground },
        CommandLineCase { { "/S" }, smRun, std::nullopt, Foreground },
        CommandLineCase { { "xs" }, smRun, std::nullopt, Foreground },
        CommandLineCase { { "s" }, smRun, std::nullopt, Foreground },
        CommandLineCase { { "" }, smRun, std::nullopt, Foreground },
        CommandLineCase { { "c" }, smRun, std::nullopt, Foreground }, // the key is empty
        CommandLineCase { { "/p", "4660" }, smPreview, 4660, 0 },
        CommandLineCase { { "/P", "$1234" }, smPreview, 4660, 0 },
        CommandLineCase { { "/p", "$abCD" }, smPreview, 0xABCD, 0 },
        CommandLineCase { { "/p", "12ab" }, smPreview, 0, 0 }, CommandLineCase { { "/p", "" }, smPreview, 0, 0 },
        CommandLineCase { { "/p", "-1" }, smPreview, 0xFFFFFFFF, 0 },
        CommandLineCase { { "/p", "2147483648" }, smPreview, 0, 0 },
        CommandLineCase { { "/p", "4660", "extra" }, smPreview, 4660, 0 },
        CommandLineCase { { "/p:4660" }, smRun, std::nullopt, Foreground },
        CommandLineCase { { "/p" }, smRun, std::nullopt, Foreground },
        CommandLineCase { { "/a", "4660" }, smChangePassword, 4660, 0 },
        CommandLineCase { { "/A", "x" }, smChangePassword, 0, 0 },
        CommandLineCase { { "/a" }, smRun, std::nullopt, Foreground }, CommandLineCase { { "/q" }, smTestWindow, 0, 0 },
        CommandLineCase { { "/q", "4660" }, smTestWindow, 0, 0 }, CommandLineCase { { "/Q" }, smTestWindow, 0, 0 }));

TEST(SaverCommandLineForeground, ComesFromTheWindowSystem)
{
    // Without the hook the parser has to ask the window system, which is what this test is about.
    GetForegroundWindowHook = nullptr;
    UseHeadlessBackend();
    WNDCLASS wc;
    wc.lpfnWndProc
        = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); };
    wc.lpszClassName = "TestDialog";
    ASSERT_NE(RegisterClass(wc), 0);
    const HWND dialog
        = CreateWindowEx(0, "TestDialog", "Display Properties", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, 0);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(SetForegroundWindow(dialog));

    for (const char* key : { "/c", "/s" }) {
        // Reset on each pass, or the handle found for "/c" would let "/s" succeed without doing
        // anything.
        PreviousForeground = Untouched;
        ParseSaverCommandLine({ key });
        EXPECT_EQ(PreviousForeground, dialog) << key;
    }
    // The loop left the dialog's handle in place, so a 0 shows that the parser cleared it.
    ParseSaverCommandLine({});
    EXPECT_EQ(PreviousForeground, 0u);
    ParseSaverCommandLine({ "/p", "4660" });
    EXPECT_EQ(PreviousForeground, 0u);
}

// The count includes the program name, so a count of 1 means no arguments and gives smNoArgs.
// "$10" is hexadecimal and yields 16.
TEST(SaverCommandLineArgv, SkipsTheProgramName)
{
    const char* argv[] = { "/usr/bin/leafsaver", "/p", "$10" };
    ParseSaverCommandLine(3, argv);
    EXPECT_EQ(SaverMode, smPreview);
    EXPECT_EQ(ParentWindow, 16u);
    const char* alone[] = { "/usr/bin/leafsaver" };
    ParseSaverCommandLine(1, alone);
    EXPECT_EQ(SaverMode, smNoArgs);
}

// Hexadecimal digits may fill all 32 bits and wrap, so "$FFFFFFFF" is -1, while decimal 2147483648
// is refused. Leading blanks and one sign are accepted; trailing blanks are not.
TEST(SaverCommandLineHandle, IntegerConversion)
{
    const struct {
        const char* Text;
        bool Ok;
        int32_t Value;
    } cases[] = {
        { "4660", true, 4660 },
        { "+4660", true, 4660 },
        { "-4660", true, -4660 },
        { "  42", true, 42 },
        { "\t42", true, 42 },
        { "$1234", true, 0x1234 },
        { "$aBc", true, 0xABC },
        { "-$10", true, -16 },
        { "$7FFFFFFF", true, INT32_MAX },
        { "$FFFFFFFF", true, -1 },
        { "2147483647", true, INT32_MAX },
        { "-2147483648", true, INT32_MIN },
        { "007", true, 7 },
        { "2147483648", false, 0 },
        { "-2147483649", false, 0 },
        { "$100000000", false, 0 },
        { "99999999999999999999", false, 0 },
        { "", false, 0 },
        { " ", false, 0 },
        { "+", false, 0 },
        { "-", false, 0 },
        { "$", false, 0 },
        { "42 ", false, 0 },
        { "4 2", false, 0 },
        { "12ab", false, 0 },
        { "0x10", false, 0 },
        { "$g", false, 0 },
        { "--1", false, 0 },
        { "1.5", false, 0 },
    };
    for (const auto& c : cases) {
        int32_t value = 12345;
        EXPECT_EQ(TryStrToInt(c.Text, value), c.Ok) << '"' << c.Text << '"';
        // After a refusal the content of value is left unchecked, so callers should not read a
        // meaning into it.
        if (c.Ok) {
            EXPECT_EQ(value, c.Value) << '"' << c.Text << '"';
        }
    }
}

} // namespace
