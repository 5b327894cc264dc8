#include "XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The servers run quietly and without the test's preloads (the sanitizer runtime, pam_wrapper);
// the programs under test get the test's whole environment and keep their output.
enum class TChildKind { Server, Program };

// The environment for a child: the process's own, less LD_PRELOAD for a server. Built before
// the fork, so the child only execs.
std::vector<char*> ChildEnvironment(TChildKind kind)
{
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (kind == TChildKind::Program || std::strncmp(*entry, "LD_PRELOAD=", 11) != 0)
            env.push_back(*entry);
    env.push_back(nullptr);
    return env;
}

// fork and exec rather than posix_spawn: the child asks to be killed when the test process
// dies, so a test ended by a timeout or a crash leaves no server behind.
pid_t SpawnProgram(const std::vector<std::string>& argv, TChildKind kind)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env = ChildEnvironment(kind);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start " + argv[0]);
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        if (kind == TChildKind::Server) {
            // The servers' chatter would bury the test output.
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        execvpe(args[0], args.data(), env.data());
        _exit(127);
    }
    return pid;
}

bool WindowManagerRunning(Display* dpy)
{
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(
                     dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace

void EndProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TXvfbServer::TXvfbServer(int width, int height)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The write end stays open across exec so that Xvfb can report its display number.
    fcntl(fds[1], F_SETFD, 0);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    FServer = SpawnProgram(
        { "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset" },
        TChildKind::Server);
    close(fds[1]);
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p { fds[0], POLLIN, 0 };
        if (poll(&p, 1, 100) > 0) {
            char buffer[16];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, size_t(n));
            if (number.find('\n') != std::string::npos)
                break;
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty()) {
        EndProcess(FServer);
        throw std::runtime_error("Xvfb did not start");
    }
    FName = ":" + number;
    setenv("DISPLAY", FName.c_str(), 1);
}

TXvfbServer::~TXvfbServer()
{
    EndProcess(FWindowManager);
    EndProcess(FServer);
}

void TXvfbServer::StartWindowManager()
{
    FWindowManager = SpawnProgram({ "openbox", "--sm-disable" }, TChildKind::Server);
    Display* dpy = XOpenDisplay(FName.c_str());
    if (!dpy)
        throw std::runtime_error("cannot open " + FName);
    bool up = false;
    for (int i = 0; i < 500 && !up; ++i) {
        up = WindowManagerRunning(dpy);
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // openbox announces itself before it manages windows, and a window mapped in between
    // stays unmanaged: map a probe until it is put into a frame.
    if (up) {
        Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(dpy, probe, StructureNotifyMask);
        up = false;
        XEvent event;
        for (int attempt = 0; attempt < 50 && !up; ++attempt) {
            XMapWindow(dpy, probe);
            XFlush(dpy);
            for (int i = 0; i < 20 && !up; ++i) {
                up = XCheckTypedWindowEvent(dpy, probe, ReparentNotify, &event);
                if (!up)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!up) {
                XUnmapWindow(dpy, probe);
                XSync(dpy, False);
            }
        }
        XDestroyWindow(dpy, probe);
        XSync(dpy, False);
    }
    XCloseDisplay(dpy);
    if (!up)
        throw std::runtime_error("openbox did not start");
}

pid_t TXvfbServer::Spawn(const std::vector<std::string>& argv)
{
    return SpawnProgram(argv, TChildKind::Program);
}

int TXvfbServer::Wait(pid_t pid, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EndProcess(pid);
    return -1;
}

int TXvfbServer::Poll(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
