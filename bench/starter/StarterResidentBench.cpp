// What the starter costs while it sits in the tray all day: the real saverstarter (with its
// CornerHook) on a private Xvfb with trayer, while XTest injects 10,000 pointer movements and
// 2,000 key transitions (a Shift press or release after every fifth movement), away from the
// start corner so nothing starts. Measured: the CPU time of the starter and of the X server
// over the injection (all threads, from /proc/<pid>/task/*/schedstat), per 1,000 movements,
// and the starter's resident memory afterwards. Paced like a 1000 Hz mouse in the middle of
// the screen, as a burst there, and paced near a corner (the top right one, not the start
// corner), where the hook looks at the pointer more often.
#include "XvfbServer.h"

#include "ProcessStats.h"
#include "Summary.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int Movements = 10000;
constexpr int MovesPerKey = 5; // 2,000 key transitions

bool StarterWindowExists(Display* dpy)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XClassHint hint {};
        if (XGetClassHint(dpy, children[i], &hint)) {
            found = std::string(hint.res_class) == "TfrmStartScreensaver";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children)
        XFree(children);
    return found;
}

struct TArea {
    int Left, Top, Right, Bottom;
};
constexpr TArea Middle { 100, 100, 900, 650 };
constexpr TArea NearTopRightCorner { 920, 4, 1016, 100 };

void ResidentStarter(benchmark::State& state, bool paced, TArea area, const std::string& how)
{
    TXvfbServer server(1024, 768);
    char pattern[] = "/tmp/starterbench.XXXXXX";
    const std::string dir = mkdtemp(pattern);
    // A harmless screensaver, should a corner ever be reached.
    std::ofstream(dir + "/system.ini") << "[boot]\nSCRNSAVE.EXE=/bin/true\n";
    setenv("LEAFSAVER_WINDIR", dir.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    pid_t tray = server.Spawn({ "trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "60",
        "--heighttype", "pixel", "--height", "24", "--SetDockType", "false", "--SetPartialStrut", "false" });
    pid_t starter = server.Spawn({ LEAF_SAVERSTARTER });
    Display* dpy = XOpenDisplay(server.Name().c_str());
    if (!dpy) {
        state.SkipWithError("no display");
        return;
    }
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!StarterWindowExists(dpy) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(1s); // the hook's thread finds the window
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> px(area.Left, area.Right), py(area.Top, area.Bottom);

    double starterNs = 0, serverNs = 0;
    for (auto _ : state) {
        const double starterBefore = ProcessCpuNs(starter), serverBefore = ProcessCpuNs(server.ServerPid());
        auto next = std::chrono::steady_clock::now();
        bool down = false;
        for (int i = 1; i <= Movements; ++i) {
            XTestFakeMotionEvent(dpy, -1, px(random), py(random), CurrentTime);
            if (i % MovesPerKey == 0) {
                down = !down;
                XTestFakeKeyEvent(dpy, shift, down, CurrentTime);
            }
            if (paced) {
                XFlush(dpy);
                next += 1ms;
                std::this_thread::sleep_until(next);
            } else if (i % 100 == 0) {
                XSync(dpy, False);
            }
        }
        XSync(dpy, False);
        // Let the starter take in what is still on its way.
        std::this_thread::sleep_for(300ms);
        starterNs += ProcessCpuNs(starter) - starterBefore;
        serverNs += ProcessCpuNs(server.ServerPid()) - serverBefore;
    }
    const double thousands = double(state.iterations()) * Movements / 1000.0;
    const double starterMs = starterNs / 1e6 / thousands, serverMs = serverNs / 1e6 / thousands;
    const double rssMb = ProcessStatusKb(starter, "VmRSS") / 1024.0,
                 peakMb = ProcessStatusKb(starter, "VmHWM") / 1024.0;
    state.counters["starter_ms_per_1000_moves"] = starterMs;
    state.counters["xserver_ms_per_1000_moves"] = serverMs;
    state.counters["starter_rss_MB"] = rssMb;
    state.counters["starter_peak_MB"] = peakMb;
    ReportHeadline("Starter CPU per 1000 pointer movements (" + how + ")", starterMs, "ms");
    ReportHeadline("X server CPU per 1000 pointer movements (" + how + ")", serverMs, "ms");
    ReportHeadline("Starter resident memory (" + how + ")", rssMb, "MB");

    XCloseDisplay(dpy);
    EndProcess(starter);
    EndProcess(tray);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void BM_StarterResidentPaced(benchmark::State& state)
{
    ResidentStarter(state, true, Middle, "1000 Hz");
}

void BM_StarterResidentBurst(benchmark::State& state)
{
    ResidentStarter(state, false, Middle, "burst");
}

void BM_StarterResidentNearCorner(benchmark::State& state)
{
    ResidentStarter(state, true, NearTopRightCorner, "1000 Hz, near a corner");
}

BENCHMARK(BM_StarterResidentPaced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StarterResidentBurst)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StarterResidentNearCorner)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
