#include "cornerhook/HookReporter.h"

#include "cornerhook/CornerHook.h"
#include "cornerhook/KeystrokeFlags.h"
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
// Pointer motion is reported at most once per interval: the first movement of a burst at once,
// the rest as one report when the interval has passed, so the last report always follows the
// last movement.
constexpr std::chrono::milliseconds MotionInterval { 20 };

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

    using Clock = std::chrono::steady_clock;
    bool MotionPending = false;
    Clock::time_point LastMotionReport {};

    void ReportMotion()
    {
        MotionPending = false;
        LastMotionReport = Clock::now();
        Report(WM_HOOKMOUSE, 0, 0);
    }
    // Motion held back that must be reported before anything else.
    void FlushMotion()
    {
        if (MotionPending)
            ReportMotion();
    }
    // Milliseconds left of the interval that follows the last motion report (0 when it is over).
    int QuietLeft() const
    {
        auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(LastMotionReport + MotionInterval - Clock::now());
        return int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    void OnMotion() { MotionPending = true; }
    // At the end of a batch of events: held-back motion is reported once its interval is over.
    void EndOfBatch()
    {
        if (MotionPending && QuietLeft() == 0)
            ReportMotion();
    }

    // A report that failed means the window has gone (its DestroyNotify may still be queued).
    void ForgetTargetIfLost()
    {
        if (ReportFailed.exchange(false)) {
            Target = 0;
            Searched = false;
        }
    }

    void HandleRaw(const XIRawEvent& raw)
    {
        if (raw.evtype == XI_RawMotion) {
            OnMotion();
            return;
        }
        // Keys keep their place after the motion before them.
        FlushMotion();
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
            if (XGetEventData(display, &event.xcookie)) {
                HandleRaw(*static_cast<const XIRawEvent*>(event.xcookie.data));
                XFreeEventData(display, &event.xcookie);
            }
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == Target) {
            Target = 0;
            Searched = false;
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

        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask {};
        mask.deviceid = XIAllMasterDevices;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
        XISelectEvents(display, loop->Connection->Root(), &mask, 1);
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
        // XPending flushes the reports made so far, and reads any errors they caused.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            loop.Handle(event);
            loop.ForgetTargetIfLost();
        }
        loop.EndOfBatch();
        // For the rest of the interval after a motion report the thread sleeps and lets events
        // gather on the connection, to take them in as one batch: a moving mouse wakes it at
        // most once per interval, and a key waits at most that long.
        const int quiet = loop.QuietLeft();
        pollfd fds[2] = { { FWake[0], POLLIN, 0 }, { loop.Connection->Fd(), POLLIN, 0 } };
        if (poll(fds, quiet > 0 ? 1 : 2, quiet > 0 ? quiet : -1) < 0)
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
