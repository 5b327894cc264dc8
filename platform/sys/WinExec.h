// Starting a program from a command line, as the window system's WinExec does: the line is
// split by the window system's rules (CommandLine.h) and the program is started directly with
// posix_spawnp, never through a shell, in its own process group, with no descriptor of ours
// but standard input, output and error. The result is greater than 31 on success, else one of
// the window system's error codes. Programs that have ended are reaped at the next call.
// The launcher can be replaced, so that tests see the command instead of a started program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr uint32_t WINEXEC_OUT_OF_RESOURCES = 0;
inline constexpr uint32_t WINEXEC_FILE_NOT_FOUND = 2; // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t WINEXEC_PATH_NOT_FOUND = 3; // ERROR_PATH_NOT_FOUND
inline constexpr uint32_t WINEXEC_ACCESS_DENIED = 5; // ERROR_ACCESS_DENIED
inline constexpr uint32_t WINEXEC_BAD_FORMAT = 11; // ERROR_BAD_FORMAT
inline constexpr uint32_t WINEXEC_STARTED = 33;

struct TWinExecCommand {
    std::string CommandLine;
    std::string Program;
    std::vector<std::string> Arguments;
    int Show = 0;
};

using TWinExecLauncher = std::function<uint32_t(const TWinExecCommand&)>;

uint32_t WinExec(const std::string& commandLine, int show);

// Installs launcher (an empty function restores the real one); returns the previous one.
TWinExecLauncher SetWinExecLauncher(TWinExecLauncher launcher);

// The real launcher. The process id of the started program goes to pid when it is given.
uint32_t SpawnProgram(const TWinExecCommand& command, int* pid = nullptr);

// Reaps started programs that have ended; returns how many are still running.
size_t ReapStartedPrograms();
