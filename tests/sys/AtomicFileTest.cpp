#include "platform/sys/AtomicFile.h"
#include "tests/sys/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a folder, each with whether it is a symbolic link.
std::map<std::string, bool> Kinds(const std::string& folder)
{
    std::map<std::string, bool> kinds;
    for (const auto& entry : fs::directory_iterator(folder))
        kinds[entry.path().filename().string()] = entry.is_symlink();
    return kinds;
}

struct LinkCase {
    const char* Name;
    // Makes "settings.ini" in the folder a link, in its own way, and answers the file it
    // finally names, relative to the folder.
    std::string (*Make)(const TTempDirectory& dir);
};

class LinkTable : public ::testing::TestWithParam<LinkCase> { };

// A settings file kept as a link (to a dotfiles folder, say) stays a link: the file it points
// to gets the text.
TEST_P(LinkTable, WritingThroughALinkKeepsTheLink)
{
    TTempDirectory dir;
    fs::create_directory(dir.File("real"));
    const std::string target = GetParam().Make(dir);
    const std::string link = fs::read_symlink(dir.File("settings.ini")).string();
    const auto before = Kinds(dir.File("real"));

    ASSERT_TRUE(ReplaceFileText(dir.File("settings.ini"), "[a]\nb=1\n"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("settings.ini"))));
    EXPECT_EQ(fs::read_symlink(dir.File("settings.ini")).string(), link);
    EXPECT_EQ(dir.Read(target), "[a]\nb=1\n");
    // Every link on the way is still a link, and nothing else has appeared beside the target.
    auto expected = before;
    expected[fs::path(target).filename().string()] = false;
    EXPECT_EQ(Kinds(dir.File("real")), expected);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTable,
    ::testing::Values(LinkCase { "Absolute",
                          [](const TTempDirectory& d) {
                              d.Write("real/settings.ini", "old");
                              fs::create_symlink(d.File("real/settings.ini"), d.File("settings.ini"));
                              return std::string("real/settings.ini");
                          } },
        LinkCase { "Relative",
            [](const TTempDirectory& d) {
                d.Write("real/settings.ini", "old");
                fs::create_symlink("real/settings.ini", d.File("settings.ini"));
                return std::string("real/settings.ini");
            } },
        LinkCase { "Chain",
            [](const TTempDirectory& d) {
                d.Write("real/final.ini", "old");
                fs::create_symlink("final.ini", d.File("real/middle.ini"));
                fs::create_symlink("real/middle.ini", d.File("settings.ini"));
                return std::string("real/final.ini");
            } },
        LinkCase { "ToAFileNotThereYet",
            [](const TTempDirectory& d) {
                fs::create_symlink("real/settings.ini", d.File("settings.ini"));
                return std::string("real/settings.ini");
            } }),
    [](const ::testing::TestParamInfo<LinkCase>& c) { return std::string(c.param.Name); });

TEST(AtomicFile, ReplacedFileKeepsItsPermissions)
{
    TTempDirectory dir;
    dir.Write("registry.reg", "old");
    ASSERT_EQ(chmod(dir.File("registry.reg").c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFileText(dir.File("registry.reg"), "new"));
    struct stat info { };
    ASSERT_EQ(stat(dir.File("registry.reg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Read("registry.reg"), "new");
}

// A user's file written by a process with more rights (an administrator's tool running as
// root) stays the user's.
TEST(AtomicFile, ReplacedFileKeepsItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    TTempDirectory dir;
    dir.Write("registry.reg", "old");
    ASSERT_EQ(chown(dir.File("registry.reg").c_str(), 4242, 4343), 0);
    ASSERT_TRUE(ReplaceFileText(dir.File("registry.reg"), "new"));
    struct stat info { };
    ASSERT_EQ(stat(dir.File("registry.reg").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4242u);
    EXPECT_EQ(info.st_gid, 4343u);
}

TEST(AtomicFile, NewFileLeavesNothingElseInTheFolder)
{
    TTempDirectory dir;
    ASSERT_TRUE(ReplaceFileText(dir.File("win.ini"), "[x]\n"));
    ASSERT_TRUE(ReplaceFileText(dir.File("win.ini"), "[y]\n"));
    EXPECT_EQ(Listing(dir.Path), (std::vector<std::string> { "win.ini" }));
    EXPECT_EQ(dir.Read("win.ini"), "[y]\n");
}

// A write that cannot be finished, at the rename or in the middle of the text, leaves the old
// file as it was and no temporary file beside it.
TEST(AtomicFile, FailedWriteLeavesNoTemporaryFile)
{
    TTempDirectory dir;
    fs::create_directory(dir.File("registry.reg"));
    EXPECT_FALSE(ReplaceFileText(dir.File("registry.reg"), "text"));
    EXPECT_EQ(Listing(dir.Path), (std::vector<std::string> { "registry.reg" }));

    dir.Write("win.ini", "old");
    // The file size limit makes the write itself fail (EFBIG); a child process carries it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit { 1024, 1024 };
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(ReplaceFileText(dir.File("win.ini"), std::string(100000, 'x')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a write past the file size limit succeeded";
    EXPECT_EQ(dir.Read("win.ini"), "old");
    EXPECT_EQ(Listing(dir.Path), (std::vector<std::string> { "registry.reg", "win.ini" }));
}

// A writer killed in the middle of the text (here by SIGXFSZ at the file size limit) has had
// no chance to clean up: the half-written text must not be lying in the folder under a name.
TEST(AtomicFile, WriterKilledMidwayLeavesNoTemporaryFile)
{
    TTempDirectory dir;
    dir.Write("win.ini", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit noCore { 0, 0 };
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit limit { 1024, 1024 };
        setrlimit(RLIMIT_FSIZE, &limit);
        ReplaceFileText(dir.File("win.ini"), std::string(100000, 'x'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not killed by the file size limit";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(dir.Read("win.ini"), "old");
    EXPECT_EQ(Listing(dir.Path), (std::vector<std::string> { "win.ini" }));
}

TEST(AtomicFile, ReadingTellsAMissingFileFromOneThatCannotBeRead)
{
    TTempDirectory dir;
    std::string text = "stale";
    EXPECT_TRUE(ReadFileText(dir.File("missing.reg"), text));
    EXPECT_EQ(text, "");

    fs::create_directory(dir.File("folder.reg"));
    EXPECT_FALSE(ReadFileText(dir.File("folder.reg"), text));

    dir.Write("plain.reg", std::string(200000, 'r'));
    EXPECT_TRUE(ReadFileText(dir.File("plain.reg"), text));
    EXPECT_EQ(text.size(), 200000u);
}

} // namespace
