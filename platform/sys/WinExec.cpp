/*
 * Splits a command line and hands the result to the installed launcher, or to SpawnProgram when
 * none is installed. Process ids of started children stay in the list behind Started() until
 * ReapStartedPrograms collects their exit status. SpawnProgram does this before each start, so
 * ended children don't pile up as zombies while programs keep being started.
 */
#include "platform/sys/WinExec.h"

#include "platform/sys/CommandLine.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

TWinExecLauncher& Launcher()
{
    static TWinExecLauncher launcher;
    return launcher;
}

std::vector<pid_t>& Started()
{
    static std::vector<pid_t> started;
    return started;
}

bool IsProgramFile(const std::string& path)
{
    struct stat info { };
    // Directories often carry the execute bit too, so the regular-file test is what rules them
    // out.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

uint32_t ErrorCode(int error, const std::string& program)
{
    switch (error) {
    case ENOENT: {
        // ENOENT doesn't tell which part is missing: /opt/none/tool gives 3 when /opt/none is no
        // directory and 2 when it is; a bare name gives 2.
        const std::filesystem::path path(program);
        std::error_code ignored;
        if (program.find('/') != std::string::npos && path.has_parent_path()
            && !std::filesystem::is_directory(path.parent_path(), ignored))
            return WINEXEC_PATH_NOT_FOUND;
        return WINEXEC_FILE_NOT_FOUND;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return WINEXEC_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return WINEXEC_ACCESS_DENIED;
    case ENOEXEC:
    case EISDIR:
    case ELIBBAD:
        return WINEXEC_BAD_FORMAT;
    default:
        return WINEXEC_OUT_OF_RESOURCES;
    }
}

// posix_spawn's own objects, released however the call ends.
struct TSpawnSetup {
    posix_spawn_file_actions_t Actions {};
    posix_spawnattr_t Attributes {};
    TSpawnSetup()
    {
        posix_spawn_file_actions_init(&Actions);
        posix_spawnattr_init(&Attributes);
    }
    ~TSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;
};

} // namespace

uint32_t SpawnProgram(const TWinExecCommand& command, int* pid)
{
    ReapStartedPrograms();
    if (command.Program.empty())
        return WINEXEC_FILE_NOT_FOUND;

    TSpawnSetup setup;
    posix_spawn_file_actions_addclosefrom_np(&setup.Actions, 3);
    // A signal mask and ignored signals would pass through exec to the child, so it starts with
    // nothing blocked and these signals at their defaults.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : { SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&setup.Attributes, &noSignals);
    posix_spawnattr_setsigdefault(&setup.Attributes, &defaults);
    posix_spawnattr_setpgroup(&setup.Attributes, 0);
    // The attributes set above take effect only with their flags; process group 0 means a new
    // group numbered by the child's own id.
    posix_spawnattr_setflags(
        &setup.Attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP));

    // The pointers borrow the strings of command, which outlive the call, and the list must end in
    // a null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.Program.c_str()));
    for (const auto& argument : command.Arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int error
        = posix_spawnp(&child, command.Program.c_str(), &setup.Actions, &setup.Attributes, argv.data(), environ);
    if (error != 0)
        return ErrorCode(error, command.Program);
    Started().push_back(child);
    if (pid)
        *pid = child;
    return WINEXEC_STARTED;
}

size_t ReapStartedPrograms()
{
    auto& started = Started();
    // Each id is waited for by itself, so other children of the process keep their status. ECHILD
    // means there is nothing left to collect, so the id is dropped too.
    std::erase_if(started, [](pid_t child) {
        int status = 0;
        const pid_t result = ::waitpid(child, &status, WNOHANG);
        return result == child || (result < 0 && errno == ECHILD);
    });
    return started.size();
}

uint32_t WinExec(const std::string& commandLine, int show)
{
    const TCommandLine parsed = ParseCommandLine(commandLine, IsProgramFile);
    TWinExecCommand command { commandLine, parsed.Program, parsed.Arguments, show };
    if (const TWinExecLauncher& launcher = Launcher())
        return launcher(command);
    return SpawnProgram(command);
}

TWinExecLauncher SetWinExecLauncher(TWinExecLauncher launcher)
{
    TWinExecLauncher previous = std::move(Launcher());
    Launcher() = std::move(launcher);
    return previous;
}
