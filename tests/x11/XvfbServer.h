// A private X server for one test program: Xvfb on a display number it picks itself
// (-displayfd), optionally with openbox as window manager. Both are ended, and waited for,
// when the object dies. DISPLAY is set for the process and the programs it starts. The servers
// never inherit LD_PRELOAD (a test under pam_wrapper or a preloaded sanitizer keeps it to
// itself); programs started with Spawn get the whole environment.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class TXvfbServer {
public:
    // Starts Xvfb with one screen of the given size and depth 24; throws std::runtime_error
    // when it does not come up within a few seconds.
    explicit TXvfbServer(int width = 1024, int height = 768);
    ~TXvfbServer();
    TXvfbServer(const TXvfbServer&) = delete;
    TXvfbServer& operator=(const TXvfbServer&) = delete;

    const std::string& Name() const { return FName; }
    // The Xvfb process (for benchmarks that weigh the server's own work).
    pid_t ServerPid() const { return FServer; }

    // Starts openbox and waits until it manages the screen.
    void StartWindowManager();

    // Starts a program with DISPLAY set to this server; returns its process id.
    pid_t Spawn(const std::vector<std::string>& argv);
    // Waits for a spawned program; its exit status, or -1 when it had to be killed after the
    // timeout.
    int Wait(pid_t pid, int timeoutMs);
    // The exit status of a spawned program that has ended, -1 while it runs.
    int Poll(pid_t pid);

private:
    pid_t FServer = -1;
    pid_t FWindowManager = -1;
    std::string FName;
};

// Ends a process: SIGTERM, then SIGKILL if it has not gone within a second; always reaped.
void EndProcess(pid_t pid);
