// The first start of an installed starter: the leafsaver beside it is recorded in system.ini
// when no screensaver is named there, and a user's choice is left alone.
#include "saverstarter/firststart.h"
#include "platform/sys/Profiles.h"
#include "tests/sys/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class FirstStartTest : public ::testing::Test {
protected:
    // An installation: bin/saverstarter and, when asked, bin/leafsaver (executable or not).
    std::string Install(const std::string& root, bool withSaver, bool executable = true)
    {
        const std::string bin = Programs.Path + "/" + root + "/bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin + "/saverstarter") << "#!/bin/sh\n";
        if (withSaver) {
            std::ofstream(bin + "/leafsaver") << "#!/bin/sh\n";
            // This replaces all permission bits, so owner_read alone leaves a file that exists but
            // cannot be executed. The temporary stream above is closed at the end of its
            // statement, so the file is already there.
            std::filesystem::permissions(bin + "/leafsaver",
                executable ? std::filesystem::perms::owner_all : std::filesystem::perms::owner_read);
        }
        // The starter's path is returned, not the saver's, because that is what InstalledSaverFor
        // takes as its starting point.
        return bin + "/saverstarter";
    }
    // The default "<missing>" separates an absent key or file from a key with an empty value,
    // which would come back as "".
    std::string Saver() { return GetPrivateProfileString("boot", "SCRNSAVE.EXE", "<missing>", "system.ini"); }

    TTempDirectory Windows;
    TTempDirectory Programs;
    // Must stay declared after Windows: members are built in order of declaration, and this one
    // reads Windows.Path.
    TScopedEnv WindowsDirectory { "LEAFSAVER_WINDIR", Windows.Path.c_str() };
};

TEST_F(FirstStartTest, TheSaverBesideTheStarterIsRecordedWhenNoneIsNamed)
{
    const std::string saver = InstalledSaverFor(Install("usr", true));
    EXPECT_EQ(saver, Programs.Path + "/usr/bin/leafsaver");
    Windows.Write("system.ini", "[boot]\nshell=Explorer.exe\n");
    EXPECT_TRUE(RecordSaverIfUnset(saver));
    EXPECT_EQ(Saver(), saver);
    // Comparing the whole file shows that the key joins the existing [boot] section and that the
    // shell line keeps its place.
    EXPECT_EQ(Windows.Read("system.ini"), "[boot]\nshell=Explorer.exe\nSCRNSAVE.EXE=" + saver + "\n");
}

TEST_F(FirstStartTest, AChoiceAlreadyMadeIsKeptEvenWhenEmpty)
{
    const std::string saver = InstalledSaverFor(Install("usr", true));
    // The second text names the key but gives it no value. That also counts as a choice, so both
    // files must come back unchanged.
    for (const char* text : { "[boot]\nSCRNSAVE.EXE=/opt/other/saver\n", "[boot]\nSCRNSAVE.EXE=\n" }) {
        Windows.Write("system.ini", text);
        EXPECT_FALSE(RecordSaverIfUnset(saver));
        EXPECT_EQ(Windows.Read("system.ini"), text);
    }
}

// A byte-order mark before [boot] hides nothing: the user's choice is seen and kept.
TEST_F(FirstStartTest, AChoiceBehindAByteOrderMarkIsSeen)
{
    const std::string saver = InstalledSaverFor(Install("usr", true));
    const std::string text = "\xEF\xBB\xBF[boot]\r\nSCRNSAVE.EXE=/opt/other/saver\r\n";
    Windows.Write("system.ini", text);
    EXPECT_FALSE(RecordSaverIfUnset(saver));
    // The comparison covers the byte-order mark and the CR LF line ends as well.
    EXPECT_EQ(Windows.Read("system.ini"), text);
}

// A system.ini that exists but cannot be read is reported with the reason and left as it is;
// nothing takes its place.
TEST_F(FirstStartTest, AnUnreadableSystemIniIsReportedAndLeftAlone)
{
    const std::string saver = InstalledSaverFor(Install("usr", true));
    // A directory under this name makes reading fail with "Is a directory". Unlike removed read
    // permission, this also works when the tests run as root.
    std::filesystem::create_directory(Windows.File("system.ini"));
    try {
        RecordSaverIfUnset(saver);
        // ADD_FAILURE does not leave the test, so the checks on the directory below still run.
        ADD_FAILURE() << "nothing reported";
    } catch (const ESystemIniUnreadable& e) {
        EXPECT_STREQ(e.what(), "system.ini cannot be read: Is a directory");
    }
    EXPECT_TRUE(std::filesystem::is_directory(Windows.File("system.ini")));
    EXPECT_TRUE(std::filesystem::is_empty(Windows.File("system.ini")));
}

TEST_F(FirstStartTest, APathWithBlanksIsNotRecordedAsItCouldNotBeStarted)
{
    const std::string saver = InstalledSaverFor(Install("my programs", true));
    // The saver is found despite the blank in "my programs", so the refusal that follows comes
    // from RecordSaverIfUnset and not from an empty path.
    ASSERT_FALSE(saver.empty());
    EXPECT_FALSE(RecordSaverIfUnset(saver));
    EXPECT_EQ(Saver(), "<missing>");
}

TEST_F(FirstStartTest, NothingIsRecordedWithoutAnExecutableSaver)
{
    // Folder "a" has no saver at all, while "b" has one without the execute bit. Both give an
    // empty path, and recording an empty path must not even create system.ini.
    EXPECT_EQ(InstalledSaverFor(Install("a", false)), "");
    EXPECT_EQ(InstalledSaverFor(Install("b", true, false)), "");
    EXPECT_FALSE(RecordSaverIfUnset(""));
    EXPECT_FALSE(std::filesystem::exists(Windows.File("system.ini")));
}

// In the build tree the two programs lie in sibling folders instead of one bin folder. The starter
// file itself is never created here, so the search works from its path alone.
TEST_F(FirstStartTest, TheBuildTreeLeafsaverIsFoundFromTheStarterFolder)
{
    const std::string build = Programs.Path + "/build";
    std::filesystem::create_directories(build + "/saverstarter");
    std::filesystem::create_directories(build + "/leafsaver");
    std::ofstream(build + "/leafsaver/leafsaver") << "#!/bin/sh\n";
    std::filesystem::permissions(build + "/leafsaver/leafsaver", std::filesystem::perms::owner_all);
    EXPECT_EQ(InstalledSaverFor(build + "/saverstarter/saverstarter"), build + "/leafsaver/leafsaver");
}

} // namespace
