#include "cornerhook/HookReporter.h"

#include "cornerhook/CornerHook.h"
#include "cornerhook/KeystrokeFlags.h"
#include "cornerhook/MotionPacer.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/x11/X11Display.h"
#include "platform/ui/x11/X11FindWindow.h"
#include "platform/ui/x11/X11Keys.h"
#include "platform/ui/x11/X11Messenger.h"

#include <X11/XKBlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds SearchInterval { 100 };

// Xlib has one error handler per process. The program's own handler stays in charge of the
// program's connections; errors on the hook's connection go to the handler of the hook's copy
// of the window layer, which serves its error traps.
Display* HookConnection = nullptr;
XErrorHandler ProgramErrorHandler = nullptr;
XErrorHandler HookErrorHandler = nullptr;
// Set by the hook thread's own error handling when a report could not be delivered.
std::atomic<bool> ReportFailed { false };

int ChainedErrorHandler(Display* display, XErrorEvent* error)
{
    // Reports go out without a round trip; one to a window that has just gone fails here.
    if (display == HookConnection && error->request_code == X_SendEvent) {
        ReportFailed = true;
        return 0;
    }
    if (display == HookConnection && HookErrorHandler)
        return HookErrorHandler(display, error);
    if (ProgramErrorHandler)
        return ProgramErrorHandler(display, error);
    return 0;
}

void GiveBackErrorHandler()
{
    XErrorHandler current = XSetErrorHandler(ProgramErrorHandler);
    // Someone installed a handler after ours: that one stays.
    if (current != ChainedErrorHandler)
        XSetErrorHandler(current);
    HookConnection = nullptr;
    HookErrorHandler = nullptr;
    ProgramErrorHandler = nullptr;
}

} // namespace

struct THookReporter::TLoop {
    std::unique_ptr<TX11Display> Connection;
    std::unique_ptr<TX11Messenger> Messenger;
    int XInputOpcode = 0;
    Window Target = 0;
    std::chrono::steady_clock::time_point LastSearch {};
    bool Searched = false;
    TKeystrokeFlags Keys;

    ~TLoop()
    {
        Messenger.reset();
        Connection.reset();
    }

    void FindTarget()
    {
        auto now = std::chrono::steady_clock::now();
        if (Searched && now - LastSearch < SearchInterval)
            return;
        Searched = true;
        LastSearch = now;
        Target = FindX11Window(*Connection, std::string(StarterClassName), std::string(StarterWindowName));
        if (!Target)
            return;
        // Learn when the window goes, whoever handles X errors by then.
        TX11ErrorTrap trap(Connection->Handle());
        XSelectInput(Connection->Handle(), Target, StructureNotifyMask);
        if (trap.Failed())
            Target = 0;
    }

    void Report(uint32_t message, uint32_t wParam, uint32_t lParam)
    {
        if (!Target)
            FindTarget();
        if (Target)
            Messenger->PostUnchecked(Target, message, wParam, lParam);
    }

    using Clock = TMotionPacer::Clock;
    TMotionPacer Pacer;

    TMotionPacer::TSpot Pointer() const
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(Connection->Handle(), Connection->Root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return { rootX, rootY };
    }

    void SelectEvents(bool motion)
    {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (motion)
            XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask {};
        mask.deviceid = XIAllMasterDevices;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
        XISelectEvents(Connection->Handle(), Connection->Root(), &mask, 1);
    }

    void LearnScreen()
    {
        XWindowAttributes root {};
        if (XGetWindowAttributes(Connection->Handle(), Connection->Root(), &root))
            Pacer.SetScreen(root.width, root.height);
    }

    // A movement while no watch runs: reported at once; the movements after it are not
    // taken in, the pointer is watched instead.
    void OnMotion()
    {
        if (Pacer.Watching())
            return; // sent before the server stopped sending movements
        Pacer.Started(Clock::now(), Pointer());
        Report(WM_HOOKMOUSE, 0, 0);
        SelectEvents(false);
    }
    // A tick that is due looks at the pointer. It comes before the keys that gathered since
    // the last one are taken in, so motion is reported before them.
    void TickIfDue()
    {
        auto due = Pacer.NextTick();
        if (!due || Clock::now() < *due)
            return;
        const TMotionPacer::TSpot seen = Pointer();
        if (Pacer.Tick(Clock::now(), seen)) {
            Report(WM_HOOKMOUSE, 0, 0);
            return;
        }
        // The pointer rests: movements are taken in again. One made between the look and
        // the server's taking the new selection would be lost, so look once more after it.
        SelectEvents(true);
        if (const TMotionPacer::TSpot now = Pointer(); now != seen) {
            Pacer.Started(Clock::now(), now);
            Report(WM_HOOKMOUSE, 0, 0);
            SelectEvents(false);
        }
    }
    // Milliseconds until the next tick; -1 while no watch runs.
    int TickLeft() const
    {
        auto due = Pacer.NextTick();
        if (!due)
            return -1;
        // Rounded up: a wake before the tick would only find it not yet due.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
        return int(std::max<decltype(left)>(0, left));
    }

    // A report that failed means the window has gone (its DestroyNotify may still be queued).
    void ForgetTargetIfLost()
    {
        if (ReportFailed.exchange(false)) {
            Target = 0;
            Searched = false;
        }
    }

    void HandleRawKey(const XIRawEvent& raw)
    {
        auto keyCode = unsigned(raw.detail);
        KeySym sym = XkbKeycodeToKeysym(Connection->Handle(), KeyCode(keyCode), 0, 0);
        uint32_t virtualKey = VirtualKeyFromKeySym(sym);
        if (raw.evtype == XI_RawKeyPress) {
            uint32_t flags = Keys.KeyDown(keyCode, virtualKey);
            if (virtualKey)
                Report(WM_HOOKKEYDOWN, virtualKey, flags);
        } else if (raw.evtype == XI_RawKeyRelease) {
            uint32_t flags = Keys.KeyUp(keyCode, virtualKey);
            if (virtualKey)
                Report(WM_HOOKKEYUP, virtualKey, flags);
        }
    }

    void Handle(XEvent& event)
    {
        Display* display = Connection->Handle();
        if (event.type == GenericEvent && event.xcookie.extension == XInputOpcode) {
            // A motion needs nothing but its kind: its data is not decoded.
            if (event.xcookie.evtype == XI_RawMotion) {
                OnMotion();
                return;
            }
            if (XGetEventData(display, &event.xcookie)) {
                HandleRawKey(*static_cast<const XIRawEvent*>(event.xcookie.data));
                XFreeEventData(display, &event.xcookie);
            }
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == Target) {
            Target = 0;
            Searched = false;
        } else if (event.type == ConfigureNotify && event.xconfigure.window == Connection->Root()) {
            Pacer.SetScreen(event.xconfigure.width, event.xconfigure.height);
        } else if (event.type == MappingNotify) {
            // The key codes now stand for other keys.
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == ClientMessage) {
            Messenger->HandleEvent(event.xclient);
        }
    }
};

THookReporter::THookReporter() = default;

THookReporter::~THookReporter()
{
    Stop();
}

void THookReporter::Start()
{
    if (Running())
        return;
    if (pipe2(FWake, O_CLOEXEC) != 0)
        throw Exception("Cannot make the hook's wake-up pipe");

    auto loop = std::make_unique<TLoop>();
    ProgramErrorHandler = XSetErrorHandler(ChainedErrorHandler);
    try {
        loop->Connection = std::make_unique<TX11Display>();
        // Opening the connection put the hook's copy of the window layer's handler in place.
        HookErrorHandler = XSetErrorHandler(ChainedErrorHandler);
        HookConnection = loop->Connection->Handle();

        Display* display = loop->Connection->Handle();
        int event = 0, error = 0;
        if (!XQueryExtension(display, "XInputExtension", &loop->XInputOpcode, &event, &error))
            throw Exception("The X server has no XInput extension");
        int major = 2, minor = 2;
        if (XIQueryVersion(display, &major, &minor) != Success || major < 2)
            throw Exception("The X server does not offer XInput 2");

        loop->SelectEvents(true);
        // The size of the screen (its corners matter), also after it changes.
        XSelectInput(display, loop->Connection->Root(), StructureNotifyMask);
        loop->LearnScreen();
        loop->Messenger = std::make_unique<TX11Messenger>(*loop->Connection);
        loop->Connection->Sync();
    } catch (...) {
        loop.reset();
        GiveBackErrorHandler();
        close(FWake[0]);
        close(FWake[1]);
        FWake[0] = FWake[1] = -1;
        throw;
    }
    FLoop = std::move(loop);
    FThread = std::thread([this] { Run(*FLoop); });
}

void THookReporter::Run(TLoop& loop)
{
    Display* display = loop.Connection->Handle();
    for (;;) {
        loop.TickIfDue();
        // XPending flushes the reports made so far, and reads any errors they caused.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            loop.Handle(event);
            loop.ForgetTargetIfLost();
        }
        // While the pointer is watched the thread sleeps until the next tick and lets events
        // gather on the connection, to take them in as one batch: a moving mouse wakes it once
        // per tick, and a key waits at most that long.
        const int tick = loop.TickLeft();
        pollfd fds[2] = { { FWake[0], POLLIN, 0 }, { loop.Connection->Fd(), POLLIN, 0 } };
        if (poll(fds, tick >= 0 ? 1 : 2, tick) < 0)
            continue;
        if (fds[0].revents)
            return;
        if (fds[1].revents & (POLLERR | POLLHUP)) {
            // The server went away; nothing more will come.
            return;
        }
    }
}

void THookReporter::Stop()
{
    if (!Running())
        return;
    char wake = 1;
    while (write(FWake[1], &wake, 1) < 0 && errno == EINTR) { }
    FThread.join();
    FLoop.reset();
    GiveBackErrorHandler();
    close(FWake[0]);
    close(FWake[1]);
    FWake[0] = FWake[1] = -1;
}
