#include "platform/sys/AtomicFile.h"
#include "tests/sys/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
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

    ASSERT_TRUE(ReplaceFileText(dir.File("settings.ini"), "[a]\nb=1\n"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("settings.ini"))));
    EXPECT_EQ(fs::read_symlink(dir.File("settings.ini")).string(), link);
    EXPECT_EQ(dir.Read(target), "[a]\nb=1\n");
    EXPECT_EQ(Listing(dir.File("real")), (std::vector<std::string> { fs::path(target).filename().string() }));
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTable,
    ::testing::Values(
        LinkCase { "Absolute",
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

TEST(AtomicFile, LinkChainMiddleStaysALink)
{
    TTempDirectory dir;
    dir.Write("final.ini", "old");
    fs::create_symlink("final.ini", dir.File("middle.ini"));
    fs::create_symlink("middle.ini", dir.File("settings.ini"));
    ASSERT_TRUE(ReplaceFileText(dir.File("settings.ini"), "new"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("middle.ini"))));
    EXPECT_EQ(dir.Read("final.ini"), "new");
}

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
