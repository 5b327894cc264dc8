// lockguard: keeps a locked screen locked when the scene process dies. With a password in force
// the scene starts a guard, this program again with the internal switch GuardSwitch and the
// read end of a pipe. The scene writes UnlockedWord into the pipe only after the password was
// right. The guard opens its own display connection and makes a full-screen window at once,
// unmapped; when the pipe closes without the word (the scene was killed or crashed), it covers
// the screen, takes the keyboard and pointer and asks for the password through the same
// provider path as the scene, ending only when it is right. After the word it ends quietly.
#pragma once

#include <memory>
#include <sys/types.h>

inline constexpr const char* GuardSwitch = "--lock-guard";
inline constexpr const char* UnlockedWord = "unlocked";
inline constexpr const char* GuardTitle = "Tarnwick Autumn - locked";

// The scene's side: the running guard and its pipe.
class TLockGuard {
public:
    // Starts the guard; null (and a line on stderr) when it could not be started.
    static std::unique_ptr<TLockGuard> Start();
    ~TLockGuard();
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

    // Tells the guard that the password was right and waits for it to end.
    void ReportUnlocked();
    pid_t Process() const { return FProcess; }

private:
    TLockGuard(pid_t process, int pipe);
    pid_t FProcess;
    int FPipe;
};

// The guard's side: runs until the scene unlocked or the password was given here; the exit
// code is 0 then, 1 when the guard cannot work (no display).
int RunLockGuard(int pipe);
