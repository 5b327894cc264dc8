#include "leafsaver/saverlock.h"

#include "leafsaver/savermain.h"
#include "leafsaver/saverpassword.h"
#include "leafsaver/scenechild.h"
#include "platform/sys/SystemDirectories.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11LockBackend.h"
#include "platform/ui/x11/X11ScreenLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char* LockClassName = "LeafScreenLock";
constexpr UINT WM_ASKPASSWORD = WM_USER + 1;
constexpr UINT WM_SCENEENDED = WM_USER + 2;
// How often a scene that keeps ending is started again before the plain cover stays.
constexpr int MaxSceneStarts = 10;
// How often the lock looks whether the scene's window was made anew.
constexpr UINT SceneHostCheckMs = 100;

struct TLockState {
    TX11LockBackend* Backend = nullptr;
    TSceneChild Scene;
    HWND Window = 0;
    int SceneStarts = 0;
    uint64_t SceneHostGeneration = 0;
    bool Asking = false;
    bool Unlocked = false;
};

TLockState* Lock = nullptr;

void Note(const std::string& text)
{
    std::fprintf(stderr, "leafsaver: %s\n", text.c_str());
}

// The child's descriptor turns readable once, when it ends: the watch stops there, and the
// message names the child so that a later one is never taken for it.
void WatchScene()
{
    const int descriptor = Lock->Scene.Descriptor();
    const pid_t process = Lock->Scene.Process();
    Lock->Backend->WatchDescriptor(descriptor, [descriptor, process] {
        Lock->Backend->ForgetDescriptor(descriptor);
        PostMessage(Lock->Window, WM_SCENEENDED, WPARAM(process), 0);
    });
}

bool StartScene(std::string& error)
{
    TX11ScreenLock& screen = Lock->Backend->Lock();
    Lock->SceneHostGeneration = screen.SceneWindowGeneration();
    if (!Lock->Scene.Start(screen.SceneWindow(), error))
        return false;
    ++Lock->SceneStarts;
    WatchScene();
    return true;
}

void SceneEnded(pid_t process)
{
    if (Lock->Unlocked || !Lock->Scene.Running() || Lock->Scene.Process() != process)
        return;
    const std::string how = Lock->Scene.Reap();
    if (Lock->SceneStarts >= MaxSceneStarts) {
        Note("the scene ended (" + how + "); the screen stays locked under a plain cover");
        return;
    }
    Note("the scene ended (" + how + "); the screen stays locked, starting the scene again");
    std::string error;
    if (!StartScene(error))
        Note(error + "; the screen stays locked under a plain cover");
}

void Ask()
{
    if (Lock->Asking || Lock->Unlocked)
        return;
    Lock->Asking = true;
    const bool right = VerifyLockPassword(0);
    Lock->Asking = false;
    if (!right)
        return;
    Lock->Unlocked = true;
    PostQuitMessage(0);
}

// A scene whose window was made anew (its host was destroyed by another client) is started
// again in the new one.
void FollowSceneHost()
{
    TX11ScreenLock& screen = Lock->Backend->Lock();
    if (screen.SceneWindowGeneration() == Lock->SceneHostGeneration || Lock->Unlocked)
        return;
    if (Lock->Scene.Running()) {
        Lock->Backend->ForgetDescriptor(Lock->Scene.Descriptor());
        Lock->Scene.Stop();
    }
    std::string error;
    if (Lock->SceneStarts < MaxSceneStarts && !StartScene(error))
        Note(error + "; the screen stays locked under a plain cover");
    Lock->SceneHostGeneration = screen.SceneWindowGeneration();
}

LRESULT LockWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ASKPASSWORD:
        Ask();
        return 0;
    case WM_SCENEENDED:
        SceneEnded(pid_t(wParam));
        return 0;
    case WM_TIMER:
        FollowSceneHost();
        return 0;
    case WM_CLOSE:
        return 0; // only the password ends the lock
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// The per-user lock file, held (flock) for as long as the lock runs; -1 when it cannot be had,
// with another set when that is because another lock holds it.
int TakeInstanceLock(bool& another)
{
    another = false;
    const std::string path = ScreenLockFilePath();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Note("cannot open " + path + ": " + std::strerror(errno) + "; locking without the single-instance check");
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        another = errno == EWOULDBLOCK;
        if (!another)
            Note("cannot lock " + path + ": " + std::strerror(errno) + "; locking without the single-instance check");
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string ScreenLockFilePath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime && *runtime ? runtime : WindowsDirectory();
    return folder + "/leafsaver.lock";
}

int RunScreenLock()
{
    if (RunningUnderWayland()) {
        Note("cannot lock a Wayland session (WAYLAND_DISPLAY is set): an X11 program cannot hold its keyboard; "
             "use the desktop's own locker");
        return 2;
    }
    bool another = false;
    const int instance = TakeInstanceLock(another);
    if (another)
        return 0; // the screen is locked already

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        Note("cannot open display (DISPLAY is not set)");
        return 1;
    }
    std::string error;
    std::unique_ptr<TX11LockBackend> backend;
    try {
        backend = TX11LockBackend::Create(display ? display : "", SaverTitle, error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    if (!backend) {
        // A display that cannot be opened is said as every mode says it.
        Note(error.rfind("cannot open display", 0) == 0 ? error : "cannot lock the screen: " + error);
        return 1;
    }
    TLockState state;
    Lock = &state;
    state.Backend = backend.get();
    UseWindowBackend(std::move(backend));

    WNDCLASS wc;
    wc.lpfnWndProc = LockWndProc;
    wc.lpszClassName = LockClassName;
    RegisterClass(wc);
    state.Window = CreateWindowEx(0, LockClassName, "", WS_POPUP, 0, 0, 1, 1, 0);
    if (!state.Window) {
        Note("cannot lock the screen: no window");
        return 1;
    }
    if (!StartScene(error)) {
        Note("cannot lock the screen: " + error);
        return 1;
    }
    SetTimer(state.Window, 1, SceneHostCheckMs, nullptr);
    state.Backend->OnUserInput = [] {
        if (!Lock->Asking)
            PostMessage(Lock->Window, WM_ASKPASSWORD, 0, 0);
    };
    MSG msg;
    while (GetMessage(msg, 0, 0, 0) != 0) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    state.Unlocked = true;
    state.Backend->ForgetDescriptor(state.Scene.Descriptor());
    state.Scene.Stop();
    ShutdownWindowSystem(); // the covers and the grabs go now
    if (instance >= 0)
        ::close(instance);
    Lock = nullptr;
    return 0;
}
