// How fast the real leafsaver covers the screen, and how much memory it takes, when its
// registry file is 100 MB of keys, against a small registry file, on a private Xvfb at
// 1920 × 1080. Both files turn the password on (the small one by its flag; the large one
// because a file larger than a settings file may be cannot be read, which counts as a password
// in force), so both starts take the same road: the screen lock, with the scene as its child.
//
// Start: from the fork of `leafsaver /s` to the moment the drawing reported by a DAMAGE object
// on the root, after the lock's covers were mapped, covers the whole screen. Memory: the lock
// process's peak resident size (VmHWM) half a second after that (the file is read by the lock,
// not by its scene). The runs of the two files alternate, so that the machine's load falls on
// both alike. The lock and its scene are killed after each run (no password is typed).
#include "XvfbServer.h"

#include "ProcessStats.h"
#include "Summary.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Runs = 10;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A registry file of the given size: keys of three values each, as a hand-kept file has them,
// the password flag on at the end.
void WriteRegistry(const std::string& path, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out << "REGEDIT4\n";
    char line[160];
    size_t written = 9;
    for (int i = 0; written < size; ++i) {
        const int n = std::snprintf(line, sizeof line,
            "\n[Software\\Vendor%d\\Product%d]\n\"Name\"=\"leaf\"\n\"Count\"=dword:0000002a\n\"Data\"=hex:01,02,03\n",
            i % 97, i);
        out.write(line, n);
        written += size_t(n);
    }
    out << "\n[Control Panel\\desktop]\n\"ScreenSaveUsePassword\"=dword:00000001\n";
}

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    std::vector<pid_t> children;
    pid_t child = 0;
    while (in >> child)
        children.push_back(child);
    return children;
}

struct TRun {
    double StartMs = 0;
    double PeakMb = 0;
};

class TCoverProbe {
public:
    explicit TCoverProbe(TXvfbServer& server)
        : FServer(server)
    {
        FDisplay = XOpenDisplay(server.Name().c_str());
        if (!FDisplay)
            throw std::runtime_error("no display");
        int error = 0;
        if (!XDamageQueryExtension(FDisplay, &FDamageEvent, &error))
            throw std::runtime_error("no DAMAGE extension");
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
    }
    ~TCoverProbe() { XCloseDisplay(FDisplay); }

    std::optional<TRun> Run(const std::string& windowsDirectory, std::string& error)
    {
        setenv("LEAFSAVER_WINDIR", windowsDirectory.c_str(), 1);
        Drain();
        Damage damage = XDamageCreate(FDisplay, DefaultRootWindow(FDisplay), XDamageReportRawRectangles);
        XSync(FDisplay, False);
        Drain();
        const Clock::time_point spawned = Clock::now();
        const pid_t pid = FServer.Spawn({ LEAF_LEAFSAVER, "/s" });
        std::optional<Clock::time_point> covered = WaitForCover(error);
        XDamageDestroy(FDisplay, damage);
        XSync(FDisplay, False);
        std::optional<TRun> run;
        if (covered) {
            std::this_thread::sleep_for(500ms);
            run = TRun { std::chrono::duration<double, std::milli>(*covered - spawned).count(),
                ProcessStatusKb(pid, "VmHWM") / 1024.0 };
        }
        // The scene first, then the lock that would start it again.
        for (pid_t scene : ChildrenOf(pid))
            ::kill(scene, SIGKILL);
        ::kill(pid, SIGKILL);
        FServer.Wait(pid, 5000);
        return run;
    }

private:
    void Drain()
    {
        while (XPending(FDisplay)) {
            XEvent event;
            XNextEvent(FDisplay, &event);
        }
    }

    std::optional<Clock::time_point> WaitForCover(std::string& error)
    {
        const Clock::time_point deadline = Clock::now() + 60s;
        bool mapped = false;
        Region drawn = XCreateRegion();
        std::optional<Clock::time_point> covered;
        while (!covered) {
            while (!XPending(FDisplay)) {
                const auto left
                    = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) {
                    XDestroyRegion(drawn);
                    error = mapped ? "the screen was never covered" : "no scene window was mapped";
                    return std::nullopt;
                }
                pollfd fd { ConnectionNumber(FDisplay), POLLIN, 0 };
                poll(&fd, 1, int(left));
            }
            XEvent event;
            XNextEvent(FDisplay, &event);
            XWindowAttributes a {};
            if (event.type == MapNotify && !mapped && event.xmap.override_redirect
                && XGetWindowAttributes(FDisplay, event.xmap.window, &a) && a.width >= Width && a.height >= Height) {
                mapped = true;
            } else if (event.type == FDamageEvent + XDamageNotify && mapped) {
                const auto& e = reinterpret_cast<const XDamageNotifyEvent&>(event);
                XRectangle r { e.area.x, e.area.y, e.area.width, e.area.height };
                XUnionRectWithRegion(&r, drawn, drawn);
                if (XRectInRegion(drawn, 0, 0, Width, Height) == RectangleIn)
                    covered = Clock::now();
            }
        }
        XDestroyRegion(drawn);
        return covered;
    }

    TXvfbServer& FServer;
    Display* FDisplay = nullptr;
    int FDamageEvent = 0;
};

void BM_CoverWithHugeRegistry(benchmark::State& state)
{
    TXvfbServer server(Width, Height);
    TCoverProbe probe(server);
    char pattern[] = "/tmp/hugeregistry.XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string small = root + "/small";
    const std::string huge = root + "/huge";
    std::filesystem::create_directories(small);
    std::filesystem::create_directories(huge);
    setenv("HOME", root.c_str(), 1);
    WriteRegistry(small + "/registry.reg", 0);
    WriteRegistry(huge + "/registry.reg", size_t(100) << 20);
    std::vector<double> smallStarts, hugeStarts, smallPeaks, hugePeaks;
    for (auto _ : state) {
        std::string error;
        const std::optional<TRun> a = probe.Run(small, error);
        const std::optional<TRun> b = a ? probe.Run(huge, error) : std::nullopt;
        if (!a || !b) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(b->StartMs / 1000.0);
        smallStarts.push_back(a->StartMs);
        hugeStarts.push_back(b->StartMs);
        smallPeaks.push_back(a->PeakMb);
        hugePeaks.push_back(b->PeakMb);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    unsetenv("LEAFSAVER_WINDIR");
    if (hugeStarts.empty())
        return;
    state.counters["small_start_ms"] = Median(smallStarts);
    state.counters["huge_start_ms"] = Median(hugeStarts);
    state.counters["huge_peak_mb"] = *std::max_element(hugePeaks.begin(), hugePeaks.end());
    ReportHeadline("Cover 1920x1080, small registry.reg, median", Median(smallStarts), "ms");
    ReportHeadline("Cover 1920x1080, 100 MB registry.reg, median", Median(hugeStarts), "ms");
    ReportHeadline(
        "Peak memory, small registry.reg, largest", *std::max_element(smallPeaks.begin(), smallPeaks.end()), "MB");
    ReportHeadline("Peak memory, 100 MB registry.reg, largest (goal 50 MB)",
        *std::max_element(hugePeaks.begin(), hugePeaks.end()), "MB");
}

BENCHMARK(BM_CoverWithHugeRegistry)->Iterations(Runs)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
