// "leafsaver --password on|off|status" against a registry file in a windows directory of the
// test's own: what is written, what is kept, what is told, and what is refused.
#include "leafsaver/saverpasswordswitch.h"
#include "tests/sys/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// First line of every file the switch writes; it is expected even when the file found there had no
// such line.
constexpr const char* Header = "; HKEY_CURRENT_USER of leafsaver and saverstarter\n";

// Holds bare pointers, so the strings behind Before and After must outlive the test run. They are
// namespace constants for that reason.
struct TSwitchCase {
    const char* Name;
    const char* Before; // the registry file before; null: there is none
    const char* Word;
    int Code;
    const char* Out;
    const char* After; // the file afterwards; null: exactly as before (or still none)
};

class PasswordSwitch : public testing::TestWithParam<TSwitchCase> {
protected:
    // Runs the switch; its two outputs go to Out and Err.
    int Run(const std::string& word)
    {
        // Temporary files stand in for standard output and error, and the deleter closes them on
        // every way out of Run.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose),
            err(std::tmpfile(), std::fclose);
        int code = RunPasswordSwitch(word, out.get(), err.get());
        // Each run replaces Out and Err, so a test that runs the switch several times sees only
        // the last run's text.
        Out = Contents(out.get());
        Err = Contents(err.get());
        return code;
    }
    static std::string Contents(std::FILE* f)
    {
        std::string text;
        // Writing left the position at the end of the stream. Rewinding is also what C requires
        // between writing and reading the same stream.
        std::rewind(f);
        // The int keeps EOF distinct from a byte of 0xFF.
        for (int c; (c = std::fgetc(f)) != EOF;)
            text += char(c);
        return text;
    }

    // Must be declared before WindowsDirectory, whose initialiser reads Windows.Path. GoogleTest
    // makes a new fixture for each test, so no registry file carries over.
    TTempDirectory Windows;
    TScopedEnv WindowsDirectory { "LEAFSAVER_WINDIR", Windows.Path.c_str() };
    std::string Out, Err;
};

TEST_P(PasswordSwitch, WritesTheFlagAndKeepsTheRest)
{
    const TSwitchCase& c = GetParam();
    if (c.Before)
        Windows.Write("registry.reg", c.Before);
    EXPECT_EQ(Run(c.Word), c.Code) << Err;
    EXPECT_EQ(Out, c.Out);
    // Error text must appear exactly when the code is not 0: silence on success, a reason on
    // failure.
    EXPECT_EQ(Err.empty(), c.Code == 0) << Err;
    // With After null the file must be untouched, and where there was none, none may appear. A
    // status query or a refused word must therefore not create one.
    if (c.After)
        EXPECT_EQ(Windows.Read("registry.reg"), c.After);
    else if (c.Before)
        EXPECT_EQ(Windows.Read("registry.reg"), c.Before);
    else
        EXPECT_FALSE(std::filesystem::exists(Windows.File("registry.reg")));
}

// Files as the registry writer writes them: every key's parents have their own (empty) key.
const std::string Desktop = std::string(Header) + "\n[Control Panel]\n\n[Control Panel\\desktop]\n";
// Also the expected result when no file existed: the switch has to write the parent key as well as
// its own.
const std::string OnFile = Desktop + "\"ScreenSaveUsePassword\"=dword:00000001\n";
const std::string OffFile = Desktop + "\"ScreenSaveUsePassword\"=dword:00000000\n";
const std::string Tarnwick = "\n[Software]\n\n[Software\\Tarnwick]\n\"Pattern\"=hex:01,02,ff\n";
const std::string Others
    = Desktop + "\"Wallpaper\"=\"C:\\\\leaves.bmp\"\n\"ScreenSaveUsePassword\"=dword:00000001\n" + Tarnwick;
// Differs from Others in one digit only, so any reordering or loss among the other values and keys
// would show.
const std::string OthersOff
    = Desktop + "\"Wallpaper\"=\"C:\\\\leaves.bmp\"\n\"ScreenSaveUsePassword\"=dword:00000000\n" + Tarnwick;
const std::string OtherKeyOnly = std::string(Header) + Tarnwick;
// A missing key is added after the existing ones, together with its parent.
const std::string OtherKeyOn
    = OtherKeyOnly + "\n[Control Panel]\n\n[Control Panel\\desktop]\n\"ScreenSaveUsePassword\"=dword:00000001\n";
// The flag has the wrong type here. Status reads it as off despite the "1", while switching on
// replaces it with a dword and also adds the header and parent key, giving OnFile.
const std::string AsText = "[Control Panel\\desktop]\n\"ScreenSaveUsePassword\"=\"1\"\n";
// The second line cannot be parsed. Switching on must fail with code 1 and keep these bytes rather
// than overwrite what it could not read.
const std::string Damaged = "[Control Panel\\desktop]\nthis is no registry line\n";

// The final lambda names each test after its case, so every Name has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordSwitch,
    testing::Values(TSwitchCase { "OnWithoutAFile", nullptr, "on", 0, "on\n", OnFile.c_str() },
        TSwitchCase { "OffWithoutAFile", nullptr, "off", 0, "off\n", OffFile.c_str() },
        TSwitchCase { "OffKeepsOtherValuesAndKeys", Others.c_str(), "off", 0, "off\n", OthersOff.c_str() },
        TSwitchCase { "OnAddsTheKeyBesideOthers", OtherKeyOnly.c_str(), "on", 0, "on\n", OtherKeyOn.c_str() },
        TSwitchCase { "OnReplacesAFlagStoredAsText", AsText.c_str(), "on", 0, "on\n", OnFile.c_str() },
        TSwitchCase { "StatusOn", Others.c_str(), "status", 0, "on\n", nullptr },
        TSwitchCase { "StatusOff", OffFile.c_str(), "status", 0, "off\n", nullptr },
        TSwitchCase { "StatusWithoutAFile", nullptr, "status", 0, "off\n", nullptr },
        TSwitchCase { "StatusOfAFlagStoredAsText", AsText.c_str(), "status", 0, "off\n", nullptr },
        TSwitchCase { "ADamagedFileIsNotRewritten", Damaged.c_str(), "on", 1, "", nullptr },
        TSwitchCase { "UnknownWord", OnFile.c_str(), "yes", 1, "", nullptr },
        TSwitchCase { "UpperCaseIsUnknown", nullptr, "ON", 1, "", nullptr }),
    [](const auto& param) { return std::string(param.param.Name); });

// Runs without a table entry, so GetParam must not be called here. The four runs share one
// directory, and each status reads what the run before it wrote.
TEST_F(PasswordSwitch, OnThenOffThenStatusRoundTrip)
{
    EXPECT_EQ(Run("on"), 0);
    EXPECT_EQ(Run("status"), 0);
    EXPECT_EQ(Out, "on\n");
    EXPECT_EQ(Run("off"), 0);
    EXPECT_EQ(Run("status"), 0);
    EXPECT_EQ(Out, "off\n");
}

TEST_F(PasswordSwitch, AWindowsDirectoryThatCannotBeMadeIsReported)
{
    // A plain file where the folder should be: nothing can be written below it, even by root.
    Windows.Write("plain", "not a folder");
    // Replaces the directory set by the fixture with a path below a plain file.
    TScopedEnv blocked("LEAFSAVER_WINDIR", (Windows.File("plain") + "/leafsaver").c_str());
    EXPECT_EQ(Run("on"), 1);
    EXPECT_EQ(Out, "");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the path after it open.
    EXPECT_EQ(Err.rfind("leafsaver: the password flag was not written to ", 0), 0u) << Err;
    EXPECT_EQ(Windows.Read("plain"), "not a folder");
}

} // namespace
