#include "leafsaver/lockguard.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The descriptor the guard finds its end of the pipe on.
constexpr int GuardPipeDescriptor = 3;

std::string OwnProgram()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

} // namespace

TLockGuard::TLockGuard(pid_t process, int pipe)
    : FProcess(process)
    , FPipe(pipe)
{
}

std::unique_ptr<TLockGuard> TLockGuard::Start()
{
    std::string program = OwnProgram();
    int ends[2];
    if (program.empty() || ::pipe2(ends, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "leafsaver: cannot start the lock guard: %s\n", std::strerror(errno));
        return nullptr;
    }
    // A pipe whose reader is gone must not kill the scene when it reports.
    std::signal(SIGPIPE, SIG_IGN);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], GuardPipeDescriptor);
    // Its own session: a signal to the scene's process group (Ctrl+C in a terminal) spares it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string descriptor = std::to_string(GuardPipeDescriptor);
    char* argv[] = { program.data(), const_cast<char*>(GuardSwitch), descriptor.data(), nullptr };
    pid_t process = 0;
    const int error = ::posix_spawn(&process, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (error != 0) {
        ::close(ends[1]);
        std::fprintf(stderr, "leafsaver: cannot start the lock guard: %s\n", std::strerror(error));
        return nullptr;
    }
    return std::unique_ptr<TLockGuard>(new TLockGuard(process, ends[1]));
}

TLockGuard::~TLockGuard()
{
    if (FPipe >= 0)
        ::close(FPipe);
}

void TLockGuard::ReportUnlocked()
{
    if (FPipe < 0)
        return;
    const size_t length = std::strlen(UnlockedWord);
    const bool told = ::write(FPipe, UnlockedWord, length) == ssize_t(length);
    ::close(FPipe);
    FPipe = -1;
    if (!told)
        return;
    // The guard ends at once; waiting for it leaves no process behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t ended = ::waitpid(FProcess, &status, WNOHANG);
        if (ended == FProcess || (ended < 0 && errno != EINTR))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "leafsaver: the lock guard did not end after the unlock\n");
}
