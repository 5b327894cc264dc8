// The screensaver host's switches beside the classic ones: which window they select, which
// source wins, and the one-line reasons for values that name no window.
#include "leafsaver/savercmdline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// No case in the table expects this handle, so finding it in ParentWindow means the parser did not
// set one.
constexpr HWND Untouched = 999;

struct HostCase {
    std::vector<std::string> Arguments;
    const char* Variable; // XSCREENSAVER_WINDOW, null when unset
    int32_t Mode;
    // Compared only when Mode is smHostWindow, where 0 stands for the whole screen.
    HWND Window; // ParentWindow for smHostWindow
    std::string Error; // SaverArgumentError for smArgumentError
};

class HostSwitches : public testing::TestWithParam<HostCase> {
protected:
    void SetUp() override
    {
        ParentWindow = Untouched;
        SaverMode = 0;
        // Leftover text makes both outcomes provable: success has to clear it and failure has to
        // replace it.
        SaverArgumentError = "stale";
    }
};

TEST_P(HostSwitches, SelectTheHostWindowOrSayWhyNot)
{
    const HostCase& c = GetParam();
    ParseSaverCommandLine(c.Arguments, c.Variable);
    EXPECT_EQ(SaverMode, c.Mode);
    if (c.Mode == smHostWindow) {
        EXPECT_EQ(ParentWindow, c.Window);
        EXPECT_EQ(SaverArgumentError, "");
    }
    // The reason must fit on one line, so it may not contain a line break.
    if (c.Mode == smArgumentError) {
        EXPECT_EQ(SaverArgumentError, c.Error);
        EXPECT_EQ(SaverArgumentError.find('\n'), std::string::npos);
    }
}

// Ids are decimal or 0x hexadecimal, from 1 to 0xFFFFFFFF; 4294967296 is one too many. The $ form
// that the classic switches take is refused here. "--root" alone gives window 0, but with the
// variable set it gives that window, and 0x400007 equals 4194311. An empty variable is an error,
// not the same as an unset one. Messages repeat the switch as it was typed, with one dash or two.
INSTANTIATE_TEST_SUITE_P(Table, HostSwitches,
    testing::Values(
        // The whole screen, or the window the host names.
        HostCase { { "--root" }, nullptr, smHostWindow, 0, "" }, HostCase { { "-root" }, nullptr, smHostWindow, 0, "" },
        HostCase { { "--root" }, "4194311", smHostWindow, 4194311, "" },
        HostCase { { "--root" }, "0x400007", smHostWindow, 0x400007, "" },
        HostCase { {}, "0x400007", smHostWindow, 0x400007, "" },
        HostCase { { "--window-id", "12345" }, nullptr, smHostWindow, 12345, "" },
        HostCase { { "-window-id", "0xABCDEF" }, nullptr, smHostWindow, 0xABCDEF, "" },
        HostCase { { "--window-id", "0xFFFFFFFF" }, nullptr, smHostWindow, 0xFFFFFFFF, "" },
        HostCase { { "--root", "--window-id", "77" }, nullptr, smHostWindow, 77, "" },
        // An explicit id wins over the variable, which then is not even read.
        HostCase { { "--window-id", "77" }, "0x400007", smHostWindow, 77, "" },
        HostCase { { "--window-id", "77" }, "junk", smHostWindow, 77, "" },
        // Values that name no window.
        HostCase { { "--window-id", "0" }, nullptr, smArgumentError, 0, "--window-id: \"0\" is not a window id" },
        HostCase { { "--window-id", "0x0" }, nullptr, smArgumentError, 0, "--window-id: \"0x0\" is not a window id" },
        HostCase { { "--window-id", "12ab" }, nullptr, smArgumentError, 0, "--window-id: \"12ab\" is not a window id" },
        HostCase { { "--window-id", "-5" }, nullptr, smArgumentError, 0, "--window-id: \"-5\" is not a window id" },
        HostCase { { "--window-id", "0x" }, nullptr, smArgumentError, 0, "--window-id: \"0x\" is not a window id" },
        HostCase { { "--window-id", "4294967296" }, nullptr, smArgumentError, 0,
            "--window-id: \"4294967296\" is not a window id" },
        HostCase { { "--window-id", "0x100000000" }, nullptr, smArgumentError, 0,
            "--window-id: \"0x100000000\" is not a window id" },
        HostCase {
            { "--window-id", "$400007" }, nullptr, smArgumentError, 0, "--window-id: \"$400007\" is not a window id" },
        HostCase { { "-window-id" }, nullptr, smArgumentError, 0, "-window-id needs a window id" },
        HostCase { { "--root" }, "junk", smArgumentError, 0, "XSCREENSAVER_WINDOW: \"junk\" is not a window id" },
        HostCase { {}, "", smArgumentError, 0, "XSCREENSAVER_WINDOW: \"\" is not a window id" },
        HostCase { { "--root", "--fps" }, nullptr, smArgumentError, 0, "unknown argument \"--fps\"" }));

// The classic switches read as before, with the variable set or not.
struct ClassicCase {
    std::vector<std::string> Arguments;
    int32_t Mode;
};

class ClassicBesideHost : public testing::TestWithParam<ClassicCase> { };

// The variable holds a valid window id throughout, and with no arguments it would select
// smHostWindow. A classic switch must still win over it.
TEST_P(ClassicBesideHost, IgnoreTheHostVariable)
{
    ParseSaverCommandLine(GetParam().Arguments, "0x400007");
    EXPECT_EQ(SaverMode, GetParam().Mode);
}

// "-rootless" shows that a host switch has to match as a whole word. A mere "-root" prefix is read
// the classic way, where an unknown key means smRun.
INSTANTIATE_TEST_SUITE_P(Table, ClassicBesideHost,
    testing::Values(ClassicCase { { "/s" }, smRun }, ClassicCase { { "/c" }, smConfigure },
        ClassicCase { { "/p", "4660" }, smPreview }, ClassicCase { { "-rootless" }, smRun }));

} // namespace
