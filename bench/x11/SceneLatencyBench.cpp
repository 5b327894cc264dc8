// How fast the real leafsaver starts and wakes, on a private Xvfb at 1920 × 1080 and
// 3840 × 2160, with no password set.
//
// Start: from the fork of `leafsaver /s` to the first full frame of the captured desktop on the
// screen. The root window first shows a known picture; a DAMAGE object on the root reports
// every drawing on the screen as raw rectangles. The frame counts as shown when, after the
// scene window's MapNotify, the damage received covers the whole screen and blocks of the
// screen read back with XGetImage hold the known picture (the captured desktop, not a cleared
// window). The program writes its own timestamps (LEAFSAVER_STARTUP_TRACE, see
// platform/core/StartupTrace.h), which split the time into: exec and libraries up to main,
// loading the stored form with its frame lists, keying the strips (counted only where it happens
// before the first frame, which is then inside the form's loading; the strips are normally keyed
// when the first leaf is drawn), capturing the desktop, the first push of the whole window until
// the server has drawn it, and the rest (window creation, map, painting the backing bitmap).
//
// Wake: once the scene has run for a moment, an XTest key press; from just before the press is
// sent to the UnmapNotify or DestroyNotify of the scene window, seen on the root's substructure
// from this second connection.
#include "XvfbServer.h"

#include "Summary.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Starts on a virtual machine vary by tens of milliseconds from run to run (page faults are
// costly there): 20 runs give a steadier median.
constexpr int Runs = 20;
constexpr int CheckBlock = 32;

uint32_t Pattern(int x, int y)
{
    return ((uint32_t(x) * 0x9E3779B1u) ^ (uint32_t(y) * 0x85EBCA77u) ^ uint32_t(x * y)) & 0xFFFFFF;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The root window shows the known picture from now on.
void PaintRoot(Display* dpy, int width, int height)
{
    const Window root = DefaultRootWindow(dpy);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = Pattern(x, y);
    Pixmap picture = XCreatePixmap(dpy, root, unsigned(width), unsigned(height), 24);
    XImage* image = XCreateImage(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), 24, ZPixmap, 0,
        reinterpret_cast<char*>(pixels.data()), unsigned(width), unsigned(height), 32, width * 4);
    GC gc = XCreateGC(dpy, picture, 0, nullptr);
    XPutImage(dpy, picture, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(dpy, gc);
    XSetWindowBackgroundPixmap(dpy, root, picture);
    XClearWindow(dpy, root);
    XFreePixmap(dpy, picture);
    XSync(dpy, False);
}

bool ScreenShowsPattern(Display* dpy, int width, int height)
{
    const Window root = DefaultRootWindow(dpy);
    const int far = CheckBlock + 8;
    const std::pair<int, int> corners[] = { { 8, 8 }, { width - far, 8 }, { 8, height - far },
        { width - far, height - far }, { width / 4, height / 3 } };
    for (auto [x0, y0] : corners) {
        XImage* image = XGetImage(dpy, root, x0, y0, CheckBlock, CheckBlock, AllPlanes, ZPixmap);
        if (!image)
            return false;
        bool same = true;
        for (int y = 0; y < CheckBlock && same; ++y)
            for (int x = 0; x < CheckBlock && same; ++x)
                same = (XGetPixel(image, x, y) & 0xFFFFFF) == Pattern(x0 + x, y0 + y);
        XDestroyImage(image);
        if (!same)
            return false;
    }
    return true;
}

// The program's own timestamps: marks (absolute, ns) and spans (durations added up, ns). Only
// what was written before the "full-push" mark counts: later spans (the strips keyed when the
// first leaf is drawn) are not part of the start.
struct TTrace {
    std::map<std::string, double> Marks;
    std::map<std::string, double> Spans;
};

TTrace ReadTrace(const std::string& path)
{
    TTrace trace;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, name;
        double ns = 0;
        if (!(fields >> kind >> name >> ns))
            continue;
        if (kind == "mark" && !trace.Marks.count(name))
            trace.Marks[name] = ns;
        else if (kind == "span" && !trace.Marks.count("full-push"))
            trace.Spans[name] += ns;
    }
    return trace;
}

struct TRun {
    double Total = 0;
    std::map<std::string, double> Parts;
    double Wake = 0;
};

class TSceneProbe {
public:
    TSceneProbe(TXvfbServer& server, int width, int height)
        : FServer(server)
        , FWidth(width)
        , FHeight(height)
    {
        FDisplay = XOpenDisplay(server.Name().c_str());
        if (!FDisplay)
            throw std::runtime_error("no display");
        int error = 0;
        if (!XDamageQueryExtension(FDisplay, &FDamageEvent, &error))
            throw std::runtime_error("no DAMAGE extension");
        PaintRoot(FDisplay, width, height);
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
        FShift = XKeysymToKeycode(FDisplay, XK_Shift_L);
        char pattern[] = "/tmp/scenelatency.XXXXXX";
        FDir = mkdtemp(pattern);
        setenv("LEAFSAVER_WINDIR", FDir.c_str(), 1);
        setenv("HOME", FDir.c_str(), 1);
    }

    ~TSceneProbe()
    {
        XCloseDisplay(FDisplay);
        std::error_code ignored;
        std::filesystem::remove_all(FDir, ignored);
    }

    // One start and wake; nullopt (with the reason in error) when something did not come.
    std::optional<TRun> Run(std::string& error)
    {
        const std::string tracePath = FDir + "/trace";
        std::filesystem::remove(tracePath);
        setenv("LEAFSAVER_STARTUP_TRACE", tracePath.c_str(), 1);
        Drain();
        Damage damage = XDamageCreate(FDisplay, DefaultRootWindow(FDisplay), XDamageReportRawRectangles);
        XSync(FDisplay, False);
        Drain();

        const Clock::time_point spawned = Clock::now();
        const double spawnedNs = double(std::chrono::nanoseconds(spawned.time_since_epoch()).count());
        const pid_t pid = FServer.Spawn({ LEAF_LEAFSAVER, "/s" });
        unsetenv("LEAFSAVER_STARTUP_TRACE");

        std::optional<Clock::time_point> shown = WaitForFirstFrame(error);
        XDamageDestroy(FDisplay, damage);
        XSync(FDisplay, False);
        std::optional<TRun> result;
        if (shown) {
            // Let the scene settle into its running state (grabs taken, leaves flying).
            WaitForGone(Clock::now() + 300ms);
            const Clock::time_point pressed = Clock::now();
            XTestFakeKeyEvent(FDisplay, FShift, True, CurrentTime);
            XFlush(FDisplay);
            std::optional<Clock::time_point> gone = WaitForGone(Clock::now() + 5s);
            XTestFakeKeyEvent(FDisplay, FShift, False, CurrentTime);
            XSync(FDisplay, False);
            if (!gone) {
                error = "the scene window stayed after a key press";
            } else {
                TRun run;
                run.Total = Ms(*shown - spawned);
                run.Wake = Ms(*gone - pressed);
                TTrace trace = ReadTrace(tracePath);
                if (!trace.Marks.count("main") || !trace.Marks.count("full-push") || !trace.Spans.count("form")
                    || !trace.Spans.count("capture")) {
                    error = "the program wrote no startup trace";
                } else {
                    const double shownNs = double(std::chrono::nanoseconds(shown->time_since_epoch()).count());
                    const double keying = trace.Spans["keying"] / 1e6;
                    auto& parts = run.Parts;
                    parts["1 exec and libraries up to main"] = (trace.Marks["main"] - spawnedNs) / 1e6;
                    parts["2 stored form and frame lists"] = trace.Spans["form"] / 1e6 - keying;
                    parts["3 keying the strips"] = keying;
                    parts["4 desktop capture"] = trace.Spans["capture"] / 1e6;
                    parts["5 first push until drawn"] = (shownNs - trace.Marks["full-push"]) / 1e6;
                    double known = 0;
                    for (const auto& [name, ms] : parts)
                        known += ms;
                    parts["6 rest: window, map, paint"] = run.Total - known;
                    result = run;
                }
            }
        }
        if (FServer.Wait(pid, 5000) < 0 && error.empty())
            error = "leafsaver did not end";
        return result;
    }

private:
    void Drain()
    {
        while (XPending(FDisplay)) {
            XEvent event;
            XNextEvent(FDisplay, &event);
        }
    }

    bool WaitForEvent(Clock::time_point deadline)
    {
        while (!XPending(FDisplay)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd fd { ConnectionNumber(FDisplay), POLLIN, 0 };
            poll(&fd, 1, int(left));
        }
        return true;
    }

    bool CoversScreen(Window window)
    {
        XWindowAttributes attrs {};
        return XGetWindowAttributes(FDisplay, window, &attrs) && attrs.x <= 0 && attrs.y <= 0 && attrs.width >= FWidth
            && attrs.height >= FHeight;
    }

    std::optional<Clock::time_point> WaitForFirstFrame(std::string& error)
    {
        const Clock::time_point deadline = Clock::now() + 10s;
        FScene = 0;
        bool mapped = false;
        Region drawn = XCreateRegion();
        std::optional<Clock::time_point> shown;
        while (!shown && WaitForEvent(deadline)) {
            XEvent event;
            XNextEvent(FDisplay, &event);
            const Clock::time_point now = Clock::now();
            if (event.type == MapNotify && !mapped && event.xmap.override_redirect && CoversScreen(event.xmap.window)) {
                FScene = event.xmap.window;
                mapped = true;
                XDestroyRegion(drawn);
                drawn = XCreateRegion();
            } else if (event.type == FDamageEvent + XDamageNotify && mapped) {
                const auto& e = reinterpret_cast<const XDamageNotifyEvent&>(event);
                XRectangle r { e.area.x, e.area.y, e.area.width, e.area.height };
                XUnionRectWithRegion(&r, drawn, drawn);
                if (XRectInRegion(drawn, 0, 0, unsigned(FWidth), unsigned(FHeight)) == RectangleIn
                    && ScreenShowsPattern(FDisplay, FWidth, FHeight))
                    shown = now;
            }
        }
        XDestroyRegion(drawn);
        if (!shown)
            error = !mapped ? "no scene window was mapped" : "the captured desktop was not shown in full";
        return shown;
    }

    std::optional<Clock::time_point> WaitForGone(Clock::time_point deadline)
    {
        while (WaitForEvent(deadline)) {
            XEvent event;
            XNextEvent(FDisplay, &event);
            if ((event.type == UnmapNotify && event.xunmap.window == FScene)
                || (event.type == DestroyNotify && event.xdestroywindow.window == FScene))
                return Clock::now();
        }
        return std::nullopt;
    }

    TXvfbServer& FServer;
    int FWidth;
    int FHeight;
    Display* FDisplay = nullptr;
    int FDamageEvent = 0;
    KeyCode FShift = 0;
    Window FScene = 0;
    std::string FDir;
};

void StartAndWake(benchmark::State& state, int width, int height, double startGoalMs)
{
    TXvfbServer server(width, height);
    TSceneProbe probe(server, width, height);
    std::vector<double> totals, wakes;
    std::map<std::string, std::vector<double>> parts;
    for (auto _ : state) {
        std::string error;
        std::optional<TRun> run = probe.Run(error);
        if (!run) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(run->Total / 1000.0);
        totals.push_back(run->Total);
        wakes.push_back(run->Wake);
        for (const auto& [name, ms] : run->Parts)
            parts[name].push_back(ms);
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    state.counters["start_ms"] = Median(totals);
    state.counters["start_worst_ms"] = *std::max_element(totals.begin(), totals.end());
    state.counters["wake_ms"] = Median(wakes);
    state.counters["wake_worst_ms"] = *std::max_element(wakes.begin(), wakes.end());
    ReportHeadline("Start to first full frame, " + size + ", median (goal " + std::to_string(int(startGoalMs)) + " ms)",
        Median(totals), "ms");
    ReportHeadline(
        "Start to first full frame, " + size + ", worst", *std::max_element(totals.begin(), totals.end()), "ms");
    for (const auto& [name, values] : parts)
        ReportHeadline("Start to first full frame, " + size + ", part " + name, Median(values), "ms");
    ReportHeadline("Wake, key press to scene window gone, " + size + ", median (goal 10 ms)", Median(wakes), "ms");
    ReportHeadline("Wake, key press to scene window gone, " + size + ", worst",
        *std::max_element(wakes.begin(), wakes.end()), "ms");
}

void BM_SceneStartWakeFullHd(benchmark::State& state)
{
    StartAndWake(state, 1920, 1080, 50);
}

void BM_SceneStartWake4k(benchmark::State& state)
{
    StartAndWake(state, 3840, 2160, 100);
}

BENCHMARK(BM_SceneStartWakeFullHd)->Iterations(Runs)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SceneStartWake4k)->Iterations(Runs)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
