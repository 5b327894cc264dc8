// Starting programs: the replaceable launcher, the real spawner with arguments passed
// without a shell, and the window system's error codes.
#include "tests/sys/TempDirectory.h"

#include "platform/sys/WinExec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

// Waits (at most a generous while) for a file that a started program writes.
bool WaitForFile(const std::string& path)
{
    // 3000 rounds of 10 ms give up after about 30 seconds, so a program that never writes fails
    // the test instead of hanging it.
    for (int i = 0; i < 3000; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void MakeExecutable(const std::string& path)
{
    // Files made by TTempDirectory::Write have no execute permission.
    chmod(path.c_str(), 0755);
}

TEST(WinExec, InstalledLauncherReceivesTheParsedCommand)
{
    std::vector<TWinExecCommand> seen;
    const TWinExecLauncher previous = SetWinExecLauncher([&](const TWinExecCommand& command) {
        seen.push_back(command);
        return 42u;
    });
    EXPECT_EQ(WinExec("\"/opt/my savers/leafsaver\" /s", 5), 42u);
    // The launcher holds a reference to the local vector, so it must be replaced before this test
    // returns.
    SetWinExecLauncher(previous);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].CommandLine, "\"/opt/my savers/leafsaver\" /s");
    EXPECT_EQ(seen[0].Program, "/opt/my savers/leafsaver");
    EXPECT_EQ(seen[0].Arguments, (std::vector<std::string> { "/s" }));
    EXPECT_EQ(seen[0].Show, 5);
}

TEST(WinExec, StartsBinTrueAndReapsIt)
{
    int pid = 0;
    // By the WinExec convention a result above 31 means success and lower values are error codes.
    EXPECT_GT(SpawnProgram(TWinExecCommand { "/bin/true", "/bin/true", {}, 5 }, &pid), 31u);
    EXPECT_GT(pid, 0);
    EXPECT_GT(WinExec("/bin/true", 5), 31u);
    EXPECT_GT(WinExec("true --ignored", 5), 31u) << "bare names are found on the PATH";
    // Returns how many started programs are still running. They end in their own time, so it is
    // called until none is left.
    size_t running = ReapStartedPrograms();
    for (int i = 0; i < 3000 && running > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running = ReapStartedPrograms();
    }
    EXPECT_EQ(running, 0u);
    // Once a child is reaped, its parent can no longer wait for it, and waitpid gives -1.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1) << "already reaped";
}

TEST(WinExec, ArgumentsReachTheProgramWithoutAShell)
{
    TTempDirectory dir;
    std::filesystem::create_directory(dir.File("my savers"));
    const std::string script = dir.File("my savers/fake saver");
    const std::string out = dir.File("args.txt");
    // The script prints one argument per line into a side file and renames it when done.
    // WaitForFile looks only for the name, so writing args.txt directly could let the test read it
    // half full.
    dir.Write("my savers/fake saver", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" '" + out + "'\n");
    MakeExecutable(script);
    // Unquoted, with spaces in the path, as system.ini may hold it.
    EXPECT_GT(WinExec(script + " /s \"a b\" c;touch${IFS}x $(id) `id`", 5), 31u);
    ASSERT_TRUE(WaitForFile(out));
    // Double quotes group a and b into one argument and are dropped; the semicolon, dollar signs
    // and backquotes arrive as plain characters.
    EXPECT_EQ(dir.Read("args.txt"), "/s\na b\nc;touch${IFS}x\n$(id)\n`id`\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("my savers/x")));
}

TEST(WinExec, FailuresGiveTheWindowSystemErrorCodes)
{
    TTempDirectory dir;
    dir.Write("plain", "not a program");
    // Executable, but neither a binary the system knows nor a script, so it gets past the
    // permission check and fails on its format.
    dir.Write("garbage", "\x7f\x01\x02 garbage");
    MakeExecutable(dir.File("garbage"));
    struct TCase {
        std::string Line;
        uint32_t Code;
    };
    // A missing last part of the path means file not found, while a missing folder, or a plain
    // file used as one, means path not found.
    const TCase cases[] = {
        { " /s", WINEXEC_FILE_NOT_FOUND },
        { "", WINEXEC_FILE_NOT_FOUND },
        { "leafsaver-no-such-program-xyz /s", WINEXEC_FILE_NOT_FOUND },
        { dir.File("missing") + " /s", WINEXEC_FILE_NOT_FOUND },
        { dir.File("no/such/folder/saver") + " /s", WINEXEC_PATH_NOT_FOUND },
        { dir.File("plain/saver"), WINEXEC_PATH_NOT_FOUND },
        { dir.File("plain") + " /s", WINEXEC_ACCESS_DENIED },
        { dir.File("garbage") + " /s", WINEXEC_BAD_FORMAT },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinExec(c.Line, 5), c.Code) << c.Line;
}

} // namespace
