// Settings files that are not what they should be: a FIFO, a device, a folder, a file far too
// large, a byte-order mark, mixed line endings, a read-only or full file system, and a writer
// killed in the middle of a save. Every reader must answer at once ("cannot be read", with the
// reason), every writer must give the system's reason and leave the old file whole.
#include "platform/sys/SettingsFile.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/IniFiles.h"
#include "platform/sys/Profiles.h"
#include "platform/sys/Registry.h"
#include "tests/sys/TempDirectory.h"
#include "tests/sys/TmpfsMount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A sparse file of that size: it takes no room on the disk.
void MakeSparse(const std::string& path, off_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

struct TUnreadableCase {
    const char* Name;
    void (*Make)(const std::string& path);
    const char* Reason;
};

const TUnreadableCase UnreadableCases[] = {
    { "Folder", [](const std::string& path) { fs::create_directory(path); }, "Is a directory" },
    // Opened for blocking reading, a FIFO without a writer would hold the reader in open().
    { "Fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "Not a regular file" },
    // A device never ends: read to the end, it would take all memory.
    { "Device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, "Not a regular file" },
    { "HundredMegabytes", [](const std::string& path) { MakeSparse(path, 100 << 20); }, "File larger than 1 MiB" },
    { "OneByteTooMany", [](const std::string& path) { MakeSparse(path, SettingsFileLimit + 1); },
        "File larger than 1 MiB" },
};

class UnreadableTable : public ::testing::TestWithParam<TUnreadableCase> {
protected:
    TTempDirectory Dir;
    TScopedEnv WinDir { "LEAFSAVER_WINDIR", Dir.Path.c_str() };
};

TEST_P(UnreadableTable, ReadingAnswersAtOnceWithTheReason)
{
    GetParam().Make(Dir.File("win.ini"));
    std::string text = "stale";
    const std::error_code cause = ReadSettingsFile(Dir.File("win.ini"), text);
    EXPECT_EQ(cause.message(), GetParam().Reason);
    EXPECT_EQ(text, "");
}

// Each reader treats it as a file that cannot be read: the profile readers give their
// defaults, the in-memory ini file says why, the registry raises with the reason, and no
// writer puts a file of its own in its place.
TEST_P(UnreadableTable, EveryReaderAndWriterLeavesItAlone)
{
    GetParam().Make(Dir.File("win.ini"));
    GetParam().Make(Dir.File("registry.reg"));
    const auto kindBefore = fs::symlink_status(Dir.File("win.ini")).type();

    EXPECT_EQ(GetPrivateProfileString("HotSaver", "Elapse", "dflt", "win.ini"), "dflt");
    EXPECT_EQ(GetPrivateProfileInt("HotSaver", "Elapse", 7, "win.ini"), 7);
    TMemIniFile ini("win.ini");
    EXPECT_EQ(ini.ReadError().message(), GetParam().Reason);
    EXPECT_EQ(ini.ReadInteger("HotSaver", "Elapse", 300), 300);
    ini.WriteInteger("HotSaver", "Elapse", 500);
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "a file that could not be read was replaced";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), std::string("Unable to write to win.ini: ") + GetParam().Reason);
    }
    EXPECT_FALSE(WritePrivateProfileString("HotSaver", "Elapse", "500", "win.ini"));
    EXPECT_EQ(fs::symlink_status(Dir.File("win.ini")).type(), kindBefore);

    TRegistry registry;
    try {
        registry.OpenKeyReadOnly("Control Panel\\desktop");
        ADD_FAILURE() << "an unreadable registry file read as a registry";
    } catch (const ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().Reason), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableTable, ::testing::ValuesIn(UnreadableCases),
    [](const ::testing::TestParamInfo<TUnreadableCase>& c) { return std::string(c.param.Name); });

TEST(SettingsFile, AFileOfExactlyTheLimitIsReadWhole)
{
    TTempDirectory dir;
    dir.Write("win.ini", std::string(SettingsFileLimit, 'x'));
    std::string text;
    EXPECT_FALSE(ReadSettingsFile(dir.File("win.ini"), text));
    EXPECT_EQ(text.size(), SettingsFileLimit);
    EXPECT_FALSE(ReadSettingsFile(dir.File("missing.ini"), text)) << "a missing file is an empty one";
    EXPECT_EQ(text, "");
}

constexpr const char* Bom = "\xEF\xBB\xBF";

TEST(SettingsFile, AByteOrderMarkIsSkippedOnReadingAndKeptOnWriting)
{
    TTempDirectory dir;
    TScopedEnv winDir("LEAFSAVER_WINDIR", dir.Path.c_str());
    dir.Write("win.ini", std::string(Bom) + "[HotSaver]\r\nElapse=750\r\n");
    TMemIniFile ini("win.ini");
    EXPECT_EQ(ini.ReadInteger("HotSaver", "Elapse", 300), 750);
    ini.WriteString("HotSaver", "Hotkey", "Q");
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("win.ini"), std::string(Bom) + "[HotSaver]\r\nElapse=750\r\nHotkey=Q\r\n")
        << "one section, the mark kept";
    EXPECT_EQ(GetPrivateProfileString("hotsaver", "hotkey", "", "win.ini"), "Q");

    dir.Write(
        "registry.reg", std::string(Bom) + "[Control Panel\\desktop]\n\"ScreenSaveUsePassword\"=dword:00000001\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Control Panel\\desktop", false));
    EXPECT_EQ(registry.ReadInteger("ScreenSaveUsePassword"), 1);
    registry.WriteString("Wallpaper", "leaves");
    const std::string written = dir.Read("registry.reg");
    EXPECT_EQ(written.rfind(Bom, 0), 0u) << written;
    EXPECT_EQ(written.find(Bom, 1), std::string::npos) << written;
    EXPECT_EQ(TRegistryFile::Parse(written).FirstBadLine(), 0u);
}

struct TLineCase {
    const char* Name;
    const char* Before;
    const char* After; // once HotSaver's Elapse is 1000
};

class LineTable : public ::testing::TestWithParam<TLineCase> { };

// Writing one key changes that line only: every other line keeps its bytes and its own line
// ending, and the file ends as it did, with a line break or without.
TEST_P(LineTable, WritingOneKeyChangesOnlyItsLine)
{
    TTempDirectory dir;
    TScopedEnv winDir("LEAFSAVER_WINDIR", dir.Path.c_str());
    dir.Write("win.ini", GetParam().Before);
    ASSERT_TRUE(WritePrivateProfileString("HotSaver", "Elapse", "1000", "win.ini"));
    EXPECT_EQ(dir.Read("win.ini"), GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(Endings, LineTable,
    ::testing::Values(TLineCase { "MixedEndings", "[a]\r\nk=1\n[HotSaver]\nElapse=5\r\nX=2\n",
                          "[a]\r\nk=1\n[HotSaver]\nElapse=1000\r\nX=2\n" },
        TLineCase { "NoFinalBreak", "[HotSaver]\r\nElapse=5\r\nX=2", "[HotSaver]\r\nElapse=1000\r\nX=2" },
        TLineCase { "NewKeyAtTheEndWithoutFinalBreak", "[HotSaver]\nA=1", "[HotSaver]\nA=1\nElapse=1000" },
        TLineCase { "NewSectionWithoutFinalBreak", "[a]\r\nk=1", "[a]\r\nk=1\r\n\r\n[HotSaver]\r\nElapse=1000" },
        TLineCase { "TrailingBlankLinesStay", "[a]\nk=1\n\n\n", "[a]\nk=1\n\n\n[HotSaver]\nElapse=1000\n" },
        TLineCase { "LoneCarriageReturnsAreBytes", "[HotSaver]\nNote=a\rb\nElapse=5\n",
            "[HotSaver]\nNote=a\rb\nElapse=1000\n" }),
    [](const ::testing::TestParamInfo<TLineCase>& c) { return std::string(c.param.Name); });

TEST(SettingsFile, DeletingTheLastLineKeepsTheEndingOfTheFile)
{
    TTempDirectory dir;
    TScopedEnv winDir("LEAFSAVER_WINDIR", dir.Path.c_str());
    dir.Write("win.ini", "[a]\r\nx=1\r\ny=2");
    TIniFile("win.ini").DeleteKey("a", "y");
    EXPECT_EQ(dir.Read("win.ini"), "[a]\r\nx=1");
}

const char* const Settings = "[HotSaver]\nElapse=300\nStartCorner=1\nNeverCorner=4\nHotkey=S\n";

// Saves the four settings of the starter in one go.
void SaveFour(const char* file, int elapse, int start, int never, const char* hotkey)
{
    TMemIniFile ini(file);
    ini.WriteInteger("HotSaver", "Elapse", elapse);
    ini.WriteInteger("HotSaver", "StartCorner", start);
    ini.WriteInteger("HotSaver", "NeverCorner", never);
    ini.WriteString("HotSaver", "Hotkey", hotkey);
    ini.UpdateFile();
}

struct TFullCase {
    const char* Name;
    const char* Options;
    bool ReadOnly;
    const char* Reason;
};

class WriteFailureTable : public ::testing::TestWithParam<TFullCase> { };

// The save fails with the system's reason, and the old file stays as it was.
TEST_P(WriteFailureTable, FailedSaveGivesTheReasonAndKeepsTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    TTmpfsMount mount(GetParam().Options);
    ASSERT_TRUE(mount.Mounted()) << mount.Problem();
    TScopedEnv winDir("LEAFSAVER_WINDIR", mount.Path.c_str());
    {
        std::ofstream out(mount.File("win.ini"), std::ios::binary);
        out << Settings;
    }
    {
        std::ofstream out(mount.File("registry.reg"), std::ios::binary);
        out << "[Control Panel\\desktop]\n\"ScreenSaveUsePassword\"=dword:00000000\n";
    }
    if (GetParam().ReadOnly) {
        ASSERT_TRUE(mount.MakeReadOnly());
    } else {
        // Fill every block that is left.
        std::ofstream filler(mount.File("filler"), std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) { }
    }
    try {
        SaveFour("win.ini", 555, 2, 3, "M");
        ADD_FAILURE() << "the save reported nothing";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), std::string("Unable to write to win.ini: ") + GetParam().Reason);
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Control Panel\\desktop", false));
    try {
        registry.WriteInteger("ScreenSaveUsePassword", 1);
        ADD_FAILURE() << "the registry write reported nothing";
    } catch (const ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().Reason), std::string::npos) << e.what();
    }
    std::ifstream in(mount.File("win.ini"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), Settings);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mount.Path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = GetParam().ReadOnly
        ? std::vector<std::string> { "registry.reg", "win.ini" }
        : std::vector<std::string> { "filler", "registry.reg", "win.ini" };
    EXPECT_EQ(names, expected) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(FileSystems, WriteFailureTable,
    ::testing::Values(TFullCase { "ReadOnly", "size=256k", true, "Read-only file system" },
        TFullCase { "Full", "size=256k", false, "No space left on device" }),
    [](const ::testing::TestParamInfo<TFullCase>& c) { return std::string(c.param.Name); });

// Waits for the next inotify event of the folder, up to ten seconds; its mask, or 0.
uint32_t NextEvent(int watch, std::string& name)
{
    pollfd p { watch, POLLIN, 0 };
    if (::poll(&p, 1, 10000) <= 0)
        return 0;
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    const ssize_t n = ::read(watch, buffer, sizeof(inotify_event) + NAME_MAX + 1);
    if (n < ssize_t(sizeof(inotify_event)))
        return 0;
    const auto* event = reinterpret_cast<const inotify_event*>(buffer);
    name = event->len ? event->name : "";
    return event->mask;
}

struct TKillCase {
    const char* Name;
    uint32_t Mask; // the event that kills the writer
    int Count; // at its n-th appearance
};

class KillTable : public ::testing::TestWithParam<TKillCase> { };

// A writer saving the four settings over and over, old and new by turns, is killed at a
// moment picked by inotify (while the new file is written, as the new file takes the name):
// the file holds one whole set or the other, never a mix.
TEST_P(KillTable, AKilledSaveLeavesTheOldSettingsOrTheNew)
{
    TTempDirectory dir;
    TScopedEnv winDir("LEAFSAVER_WINDIR", dir.Path.c_str());
    dir.Write("win.ini", Settings);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.Path.c_str(), IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        rlimit noCore { 0, 0 };
        setrlimit(RLIMIT_CORE, &noCore);
        for (int round = 0;; ++round) {
            if (round % 2)
                SaveFour("win.ini", 300, 1, 4, "S");
            else
                SaveFour("win.ini", 555, 2, 3, "M");
        }
    }
    int seen = 0;
    std::string name;
    for (uint32_t mask; (mask = NextEvent(watch, name)) != 0;)
        if ((mask & GetParam().Mask) && ++seen == GetParam().Count)
            break;
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::close(watch);
    ASSERT_EQ(seen, GetParam().Count) << "the writer was never seen at that moment";
    const std::string text = dir.Read("win.ini");
    EXPECT_TRUE(text == Settings || text == "[HotSaver]\nElapse=555\nStartCorner=2\nNeverCorner=3\nHotkey=M\n") << text;
}

INSTANTIATE_TEST_SUITE_P(Moments, KillTable,
    ::testing::Values(TKillCase { "WhileWriting", IN_MODIFY, 1 }, TKillCase { "AfterWriting", IN_CLOSE_WRITE, 3 },
        TKillCase { "AtTheFirstRename", IN_MOVED_TO, 1 }, TKillCase { "AtALaterRename", IN_MOVED_TO, 6 }),
    [](const ::testing::TestParamInfo<TKillCase>& c) { return std::string(c.param.Name); });

// An open key reads the file once: its values come from that reading, however many are read,
// and the file is not looked at again until a key is opened anew.
TEST(SettingsFile, AnOpenKeyReadsTheRegistryFileOnce)
{
    TTempDirectory dir;
    TScopedEnv winDir("LEAFSAVER_WINDIR", dir.Path.c_str());
    dir.Write("registry.reg", "[Control Panel\\desktop]\n\"ScreenSaveUsePassword\"=dword:00000001\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("Control Panel\\desktop"));
    fs::remove(dir.File("registry.reg"));
    ASSERT_EQ(::mkfifo(dir.File("registry.reg").c_str(), 0644), 0);
    EXPECT_EQ(registry.GetDataType("ScreenSaveUsePassword"), TRegDataType::rdInteger);
    EXPECT_EQ(registry.ReadInteger("ScreenSaveUsePassword"), 1);
    registry.CloseKey();
    EXPECT_THROW(registry.OpenKeyReadOnly("Control Panel\\desktop"), ERegistryException);
}

} // namespace
