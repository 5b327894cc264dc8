// scenechild: the scene of a screen lock, run as a child process of the lock inside the lock's
// window ("--window-id"), so that whatever happens to it (a crash, a signal, a kill) changes
// nothing but the picture. The child gets no input and nothing it writes or does is read by
// the lock: only its life is watched, through a process descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

class TSceneChild {
public:
    TSceneChild() = default;
    ~TSceneChild();
    TSceneChild(const TSceneChild&) = delete;
    TSceneChild& operator=(const TSceneChild&) = delete;

    // Starts this program as the scene inside window. False (with the reason in error) when no
    // process could be made.
    bool Start(uint32_t window, std::string& error);
    // The descriptor that turns readable when the child has ended; -1 while none runs.
    int Descriptor() const { return FDescriptor; }
    bool Running() const { return FProcess > 0; }
    pid_t Process() const { return FProcess; }
    // Collects the ended child; returns how it ended, for the log ("exit code 0", "signal 9").
    std::string Reap();
    // Ends a running child (SIGTERM, then SIGKILL after a moment) and collects it.
    void Stop();

private:
    pid_t FProcess = 0;
    int FDescriptor = -1;
};
