/*
 * Runs this same program as a child process and watches its life through a process descriptor.
 * Start stores the child's id and descriptor together, and Reap clears both, so one child is
 * handled at a time and Start belongs after Reap or Stop. Stop and the destructor leave no child
 * running or uncollected.
 */
#include "leafsaver/scenechild.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string OwnProgram()
{
    char path[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

int OpenProcessDescriptor(pid_t process)
{
    return int(::syscall(SYS_pidfd_open, process, 0));
}

} // namespace

TSceneChild::~TSceneChild()
{
    Stop();
}

bool TSceneChild::Start(uint32_t window, std::string& error)
{
    const std::string program = OwnProgram();
    if (program.empty()) {
        error = std::string("cannot find this program: ") + std::strerror(errno);
        return false;
    }
    char id[32];
    std::snprintf(id, sizeof id, "0x%x", unsigned(window));
    char* argv[] = { const_cast<char*>(program.c_str()), const_cast<char*>("--window-id"), id, nullptr };
    pid_t process = 0;
    // posix_spawn returns the error number itself, so the message uses that result and not errno.
    const int failed = ::posix_spawn(&process, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0) {
        error = std::string("cannot start the scene: ") + std::strerror(failed);
        return false;
    }
    const int descriptor = OpenProcessDescriptor(process);
    // A child that cannot be watched is killed and collected at once; the fields are not yet set,
    // so the object still counts as not running.
    if (descriptor < 0) {
        error = std::string("cannot watch the scene: ") + std::strerror(errno);
        ::kill(process, SIGKILL);
        ::waitpid(process, nullptr, 0);
        return false;
    }
    FProcess = process;
    FDescriptor = descriptor;
    return true;
}

std::string TSceneChild::Reap()
{
    if (FProcess <= 0)
        return "not running";
    int status = 0;
    pid_t ended;
    // Blocks until the child has ended, and starts again when a signal interrupts the wait.
    do
        ended = ::waitpid(FProcess, &status, 0);
    while (ended < 0 && errno == EINTR);
    // This plain text remains when waitpid fails and no status is known.
    std::string how = "ended";
    if (ended == FProcess) {
        if (WIFSIGNALED(status))
            how = "signal " + std::to_string(WTERMSIG(status));
        else if (WIFEXITED(status))
            how = "exit code " + std::to_string(WEXITSTATUS(status));
    }
    ::close(FDescriptor);
    FDescriptor = -1;
    FProcess = 0;
    return how;
}

void TSceneChild::Stop()
{
    if (FProcess <= 0)
        return;
    ::kill(FProcess, SIGTERM);
    pollfd ended { FDescriptor, POLLIN, 0 };
    // The child has 1000 ms to end after SIGTERM. A timeout or a failed poll leads to SIGKILL, so
    // that the blocking wait in Reap comes to an end.
    if (::poll(&ended, 1, 1000) <= 0)
        ::kill(FProcess, SIGKILL);
    Reap();
}
