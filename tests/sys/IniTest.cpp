// Ini files through the private-profile functions and TIniFile: lookup rules, defaults,
// integer conversion, and writes that change one line and keep everything else.
#include "tests/sys/TempDirectory.h"

#include "platform/sys/IniFiles.h"
#include "platform/sys/Profiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Writes small ini files into a temporary folder that serves as the windows directory, then reads
// and changes them through the private-profile functions and TIniFile. Bare names such as
// "win.ini" therefore resolve into that folder, and the tests can compare the raw text on disk
// with what the calls should have left. Both interfaces work on the same files, so one test may
// write with one and read with the other.
class IniTest : public ::testing::Test {
protected:
    TTempDirectory Dir;
    // Must stay below Dir: members are initialised in order of declaration, and this one takes its
    // value from Dir.Path. Destruction runs the other way, so the override ends before the folder
    // object does.
    TScopedEnv WinDir { "LEAFSAVER_WINDIR", Dir.Path.c_str() };
};

// Holds two traps for lookups: Elapse occurs twice in [HotSaver], and [hotsaver] repeats that
// section's name in another case with a Hotkey that the first one lacks.
const char* const SampleIni = "; settings of the starter\n"
                              "[boot]\n"
                              "SCRNSAVE.EXE=/usr/bin/leafsaver\n"
                              "\n"
                              "[HotSaver]\n"
                              "  Elapse  =  750  \n"
                              "StartCorner=2\n"
                              ";NeverCorner=3\n"
                              "Quoted=\"  padded  \"\n"
                              "Single='x'\n"
                              "Half=\"open\n"
                              "Empty=\n"
                              "Elapse=999\n"
                              "NoEquals\n"
                              "\n"
                              "; the next section\n"
                              "[Other]\n"
                              "Key=other value\n"
                              "[hotsaver]\n"
                              "Hotkey=Q\n";

// An Expected of "dflt" means that the lookup found nothing, since that is the default passed for
// each row.
struct TReadCase {
    const char* Section;
    const char* Key;
    const char* Expected;
};

TEST_F(IniTest, ReadFollowsTheLookupRules)
{
    Dir.Write("win.ini", SampleIni);
    const TReadCase cases[] = {
        { "boot", "SCRNSAVE.EXE", "/usr/bin/leafsaver" },
        { "BOOT", "scrnsave.exe", "/usr/bin/leafsaver" }, // names ignore case
        { " HotSaver ", " Elapse ", "750" }, // blanks trimmed; the first of two keys counts
        { "HotSaver", "StartCorner", "2" },
        { "HotSaver", "NeverCorner", "dflt" }, // commented out
        { "HotSaver", ";NeverCorner", "dflt" },
        { "HotSaver", "Quoted", "  padded  " }, // a pair of quotes is removed, inside kept
        { "HotSaver", "Single", "x" },
        { "HotSaver", "Half", "\"open" }, // no pair: kept
        { "HotSaver", "Empty", "" }, // present but empty is not the default
        { "HotSaver", "NoEquals", "" },
        { "HotSaver", "Hotkey", "dflt" }, // only the first section of a name counts
        { "HotSaver", "Key", "dflt" }, // keys of the next section are not this one's
        { "Other", "Key", "other value" },
        { "Missing", "Key", "dflt" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.Section, c.Key, "dflt", "win.ini"), c.Expected)
            << "[" << c.Section << "] " << c.Key;
}

TEST_F(IniTest, MissingFileGivesDefaultsAndIsNotCreated)
{
    EXPECT_EQ(GetPrivateProfileString("boot", "SCRNSAVE.EXE", "", "system.ini"), "");
    // The default is trimmed at its end as well: "none  " comes back as "none".
    EXPECT_EQ(GetPrivateProfileString("boot", "SCRNSAVE.EXE", "none  ", "system.ini"), "none");
    EXPECT_EQ(GetPrivateProfileInt("HotSaver", "Elapse", 300, "win.ini"), 300);
    TIniFile ini("win.ini");
    EXPECT_EQ(ini.ReadInteger("HotSaver", "StartCorner", 1), 1);
    EXPECT_EQ(ini.ReadString("HotSaver", "Hotkey", "S"), "S");
    EXPECT_FALSE(ini.SectionExists("HotSaver"));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("win.ini")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("system.ini")));
}

TEST_F(IniTest, CrLfFilesReadAndKeepTheirLineEnds)
{
    Dir.Write("win.ini", "[HotSaver]\r\nElapse=500\r\n\r\n[Other]\r\nA=1\r\n");
    EXPECT_EQ(GetPrivateProfileString("HotSaver", "Elapse", "", "win.ini"), "500");
    // The new line takes the file's CR LF ending and goes directly after Elapse, ahead of the
    // blank line that separates the sections.
    ASSERT_TRUE(WritePrivateProfileString("HotSaver", "Hotkey", "Q", "win.ini"));
    EXPECT_EQ(Dir.Read("win.ini"), "[HotSaver]\r\nElapse=500\r\nHotkey=Q\r\n\r\n[Other]\r\nA=1\r\n");
}

TEST_F(IniTest, GetPrivateProfileIntTakesTheLeadingNumber)
{
    // Three outcomes need telling apart: leading digits are used and the rest ignored (12abc gives
    // 12), text without a number gives 0, and an empty or absent value gives the default 5.
    Dir.Write("win.ini", "[s]\na=42\nb= -7\nc=12abc\nd=abc\ne=\n");
    EXPECT_EQ(GetPrivateProfileInt("s", "a", 5, "win.ini"), 42);
    EXPECT_EQ(GetPrivateProfileInt("s", "b", 5, "win.ini"), -7);
    EXPECT_EQ(GetPrivateProfileInt("s", "c", 5, "win.ini"), 12);
    EXPECT_EQ(GetPrivateProfileInt("s", "d", 5, "win.ini"), 0);
    EXPECT_EQ(GetPrivateProfileInt("s", "e", 5, "win.ini"), 5);
    EXPECT_EQ(GetPrivateProfileInt("s", "f", 5, "win.ini"), 5);
}

// Expected is -77 where the stored text must be refused; no row stores that number, so it can only
// have come from the default.
struct TIntegerCase {
    const char* Stored;
    int Expected;
};

TEST_F(IniTest, ReadIntegerConvertsAsTheFormLibraryDoes)
{
    // Unlike GetPrivateProfileInt, the whole text must be a number: 12abc gives the default, not
    // 12. Hexadecimal may start with 0x or $, and 0x3E8 is 3*256 + 14*16 + 8 = 1000. It may fill
    // all 32 bits, so $FFFFFFFF is -1, whereas decimal 2147483648 is one past the largest int and
    // is refused.
    const TIntegerCase cases[] = {
        { "49", 49 },
        { "9999", 9999 },
        { "0x3E8", 1000 },
        { "0X3e8", 1000 },
        { "$1F", 31 },
        { "-5", -5 },
        { "+12", 12 },
        { "$FFFFFFFF", -1 },
        { "2147483647", 2147483647 },
        { "-2147483648", -2147483647 - 1 },
        { "2147483648", -77 },
        { "abc", -77 },
        { "12abc", -77 },
        { "1e3", -77 },
        { "0x", -77 },
        { "$", -77 },
        { "-", -77 },
        { "0xG1", -77 },
        { "", -77 },
    };
    for (const auto& c : cases) {
        Dir.Write("win.ini", std::string("[HotSaver]\nElapse=") + c.Stored + "\n");
        EXPECT_EQ(TIniFile("win.ini").ReadInteger("HotSaver", "Elapse", -77), c.Expected) << c.Stored;
    }
    // Called directly because reading through the ini file trims the value first. Leading blanks
    // are accepted, trailing ones are not.
    EXPECT_EQ(StrToIntDef("  12", 0), 12);
    EXPECT_EQ(StrToIntDef("12  ", 0), 0);
}

TEST_F(IniTest, WritingOneKeyKeepsEverythingElse)
{
    Dir.Write("win.ini", SampleIni);
    ASSERT_TRUE(WritePrivateProfileString("hotsaver", "ELAPSE", "1000", "win.ini"));
    std::string expected = SampleIni;
    // The 18 characters are the whole old line with its blanks. The rewritten line keeps the
    // file's spelling of the key, not the caller's ELAPSE, and the later Elapse=999 stays
    // untouched.
    expected.replace(expected.find("  Elapse  =  750  "), 18, "Elapse=1000");
    EXPECT_EQ(Dir.Read("win.ini"), expected);
}

TEST_F(IniTest, NewKeysGoAfterTheLastEntryAndNewSectionsAtTheEnd)
{
    Dir.Write("win.ini", "[HotSaver]\nElapse=300\n\n; other things\n[Other]\nA=1\n");
    // Hotkey has to follow Elapse directly; placed at the very end of the section, it would land
    // below the comment that introduces [Other].
    ASSERT_TRUE(WritePrivateProfileString("HotSaver", "Hotkey", "Q", "win.ini"));
    ASSERT_TRUE(WritePrivateProfileString("boot", "SCRNSAVE.EXE", "/opt/saver", "win.ini"));
    EXPECT_EQ(Dir.Read("win.ini"),
        "[HotSaver]\nElapse=300\nHotkey=Q\n\n; other things\n[Other]\nA=1\n\n[boot]\nSCRNSAVE.EXE=/opt/saver\n");
}

TEST_F(IniTest, WritingCreatesTheFileAndFolder)
{
    // Neither config nor leafsaver exists yet, so the first write has to create both levels.
    const std::string nested = Dir.File("config/leafsaver");
    TScopedEnv windir("LEAFSAVER_WINDIR", nested.c_str());
    TIniFile ini("win.ini");
    ini.WriteInteger("HotSaver", "StartCorner", 3);
    ini.WriteString("HotSaver", "Hotkey", "Z");
    EXPECT_EQ(Dir.Read("config/leafsaver/win.ini"), "[HotSaver]\nStartCorner=3\nHotkey=Z\n");
    EXPECT_EQ(ini.ReadInteger("HotSaver", "StartCorner", 1), 3);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(nested), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(IniTest, NamesWithASlashAreUsedAsGiven)
{
    const std::string path = Dir.File("elsewhere.ini");
    // The path is absolute, so the windows directory must not be put in front of it.
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", path));
    EXPECT_EQ(Dir.Read("elsewhere.ini"), "[s]\nk=v\n");
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", path), "v");
}

TEST_F(IniTest, DeletingKeysAndSections)
{
    Dir.Write("win.ini", "[a]\nx=1\ny=2\n[b]\nz=3\n");
    TIniFile ini("win.ini");
    ini.DeleteKey("A", "X");
    EXPECT_EQ(Dir.Read("win.ini"), "[a]\ny=2\n[b]\nz=3\n");
    // Removes the header and the lines down to the next header, here [a] and y=2.
    ini.EraseSection("a");
    EXPECT_EQ(Dir.Read("win.ini"), "[b]\nz=3\n");
    EXPECT_TRUE(ini.ValueExists("b", "z"));
    EXPECT_FALSE(ini.ValueExists("b", "x"));
    EXPECT_EQ(ini.ReadSection("B"), (std::vector<std::string> { "z" }));
}

TEST_F(IniTest, FailedWritesReportAndLeaveTheFileAlone)
{
    Dir.Write("win.ini", "[HotSaver]\nElapse=300\n");
    // Written as it is, this value would take up two lines, and the second would read back as a
    // section header.
    EXPECT_FALSE(WritePrivateProfileString("HotSaver", "Elapse", "1\n[evil]", "win.ini"));
    EXPECT_FALSE(WritePrivateProfileString("", "Elapse", "1", "win.ini"));
    // A key containing "=" could not be read back: the line a=b=1 would be key a with the value
    // b=1.
    EXPECT_FALSE(WritePrivateProfileString("HotSaver", "a=b", "1", "win.ini"));
    EXPECT_EQ(Dir.Read("win.ini"), "[HotSaver]\nElapse=300\n");

    // The windows directory is a plain file: nothing can be written below it.
    Dir.Write("notadir", "x");
    TScopedEnv windir("LEAFSAVER_WINDIR", Dir.File("notadir").c_str());
    TIniFile ini("win.ini");
    try {
        ini.WriteInteger("HotSaver", "Elapse", 400);
        // Reached only when WriteInteger returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
        // The message gives the name as passed to the constructor, not the full path, followed by
        // the system's text for the error.
        EXPECT_STREQ(e.what(), "Unable to write to win.ini: Not a directory");
    }
}

} // namespace
