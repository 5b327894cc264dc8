// Peak resident memory of the real scene: the built leafsaver program, `leafsaver /s`, on a
// private Xvfb of 1920 × 1080, 3840 × 2160 and 7680 × 2160, followed through one cover →
// reveal cycle or until the time limit, then ended with a key through XTest. The peak is VmHWM
// of /proc/PID/status, in MB of 2^20 bytes; a screen picture is width × height × 4 bytes in the
// same unit, and the goal is 24 MB plus two and a half pictures.
//
// One leaf lands every few seconds at the pace the scene settles to, so a whole cycle takes
// about half an hour at 1920 × 1080 and hours at the larger sizes. Where libfaketime is
// installed the program's clocks therefore run LEAF_SCENE_MEMORY_SPEEDUP times as fast
// (default 40; 1 for real speed): the scene is the same, only sooner (the timers, the pace and
// the leaves' steps all follow the one clock), and the preloaded library's own few hundred
// kilobytes count in the peak. The limit per size is LEAF_SCENE_MEMORY_MINUTES of real time
// (default 12); the counters say how far the scene got (phase 0 covering, 1 revealing, 2 the
// cycle seen whole) and the summary line names the clock's speed and an incomplete cycle.
//
// The phases are read off the screen. The desktop is a plain magenta the leaves never show;
// the scene drops one leaf centred on each point of its drop grid, so covering has ended once
// (nearly) every grid point shows something else and that share has stopped growing. From then
// on the revealing lifts leaves and repaints their places: the number of grid points whose
// settled colour differs from the covered picture grows with every lift and stops growing once
// the reveal is over (the next covering drops leaves on points that already differ).
#include "XvfbServer.h"

#include "ProcessStats.h"
#include "Summary.h"

#include "leafsaver/scene/DropGrid.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr uint32_t Desktop = 0xFF00FF;
constexpr double FixedAllowanceMb = 24.0;
constexpr double PicturesAllowed = 2.5;
// Covering has ended when this share of the grid points is covered and has not grown for
// CoverQuiet; the reveal has ended when no grid point has changed for RevealQuiet.
constexpr double CoveredShare = 0.9;
constexpr auto CoverQuiet = 6s;
constexpr auto RevealQuiet = 10s;
constexpr auto SamplePeriod = 500ms;

std::chrono::seconds CycleLimit()
{
    const char* minutes = std::getenv("LEAF_SCENE_MEMORY_MINUTES");
    const int value = minutes ? std::atoi(minutes) : 0;
    return std::chrono::minutes(value > 0 ? value : 12);
}

// The preloadable libfaketime, or empty.
std::string FakeTimeLibrary()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", ignored)) {
        const auto candidate = entry.path() / "faketime" / "libfaketime.so.1";
        if (std::filesystem::exists(candidate, ignored))
            return candidate.string();
    }
    return {};
}

// How many times as fast the scene's clocks run: 1 without libfaketime.
int ClockSpeedup(const std::string& library)
{
    const char* text = std::getenv("LEAF_SCENE_MEMORY_SPEEDUP");
    const int value = text ? std::atoi(text) : 40;
    return library.empty() || value < 1 ? 1 : value;
}

// The colours of the screen at the scene's drop grid points, read one screen row at a time.
class TGridSampler {
public:
    TGridSampler(Display* dpy, int width, int height)
        : FDisplay(dpy)
        , FWidth(width)
    {
        for (const TPoint& p : DropGridPoints(width, height))
            if (p.X >= 0 && p.X < width && p.Y >= 0 && p.Y < height)
                FPoints.push_back(p);
        std::sort(
            FPoints.begin(), FPoints.end(), [](TPoint a, TPoint b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
    }

    size_t Count() const { return FPoints.size(); }

    std::vector<uint32_t> Sample() const
    {
        std::vector<uint32_t> colours;
        colours.reserve(FPoints.size());
        int row = -1;
        XImage* image = nullptr;
        for (const TPoint& p : FPoints) {
            if (p.Y != row) {
                if (image)
                    XDestroyImage(image);
                row = p.Y;
                image
                    = XGetImage(FDisplay, DefaultRootWindow(FDisplay), 0, row, unsigned(FWidth), 1, AllPlanes, ZPixmap);
            }
            colours.push_back(image ? uint32_t(XGetPixel(image, p.X, 0)) & 0xFFFFFF : 0);
        }
        if (image)
            XDestroyImage(image);
        return colours;
    }

private:
    Display* FDisplay;
    int FWidth;
    std::vector<TPoint> FPoints;
};

struct TCycle {
    int Phase = 0; // 0 covering, 1 revealing, 2 the cycle seen whole
    double CoveredShare = 0; // of the grid points, at the end
    bool Complete = false;
    double CoverSeconds = 0;
    double CycleSeconds = 0;
    size_t Revealed = 0; // grid points that changed in the reveal
};

// Follows the scene until one cover → reveal cycle has passed (or the program ended, or the
// limit passed).
TCycle FollowOneCycle(TXvfbServer& server, pid_t saver, const TGridSampler& grid)
{
    TCycle cycle;
    const auto start = TClock::now();
    enum { Covering, Revealing } phase = Covering;
    double bestShare = 0;
    auto lastGrowth = start;
    std::vector<uint32_t> covered;
    std::array<std::vector<uint32_t>, 3> recent;
    size_t sampleIndex = 0;
    size_t mostChanged = 0;
    const auto limit = CycleLimit();
    while (TClock::now() - start < limit && server.Poll(saver) == -1) {
        std::this_thread::sleep_for(SamplePeriod);
        const auto now = TClock::now();
        std::vector<uint32_t> colours = grid.Sample();
        if (phase == Covering) {
            const auto coveredPoints
                = std::count_if(colours.begin(), colours.end(), [](uint32_t c) { return c != Desktop; });
            const double share = double(coveredPoints) / double(std::max<size_t>(colours.size(), 1));
            cycle.CoveredShare = share;
            if (share > bestShare) {
                bestShare = share;
                lastGrowth = now;
            } else if (share >= CoveredShare && now - lastGrowth >= CoverQuiet) {
                phase = Revealing;
                cycle.Phase = 1;
                cycle.CoverSeconds = std::chrono::duration<double>(lastGrowth - start).count();
                covered = colours;
                lastGrowth = now;
            }
            continue;
        }
        // A point counts with its settled colour only: the same in the last three samples, so
        // that leaves flying over it are not taken for a change.
        recent[sampleIndex++ % recent.size()] = colours;
        if (sampleIndex < recent.size())
            continue;
        size_t changed = 0;
        for (size_t i = 0; i < colours.size(); ++i)
            if (recent[0][i] == recent[1][i] && recent[1][i] == recent[2][i] && recent[0][i] != covered[i])
                ++changed;
        if (changed > mostChanged) {
            mostChanged = changed;
            lastGrowth = now;
        } else if (mostChanged > 0 && now - lastGrowth >= RevealQuiet) {
            cycle.Complete = true;
            cycle.Phase = 2;
            cycle.Revealed = mostChanged;
            cycle.CycleSeconds = std::chrono::duration<double>(now - start).count();
            break;
        }
    }
    return cycle;
}

void PressKey(Display* dpy)
{
    const KeyCode space = XKeysymToKeycode(dpy, XK_space);
    XTestFakeKeyEvent(dpy, space, True, CurrentTime);
    XTestFakeKeyEvent(dpy, space, False, CurrentTime);
    XSync(dpy, False);
}

void SceneMemory(benchmark::State& state, int width, int height)
{
    const double pictureMb = double(width) * double(height) * 4.0 / double(1 << 20);
    const double goalMb = FixedAllowanceMb + PicturesAllowed * pictureMb;
    const auto winDir = std::filesystem::temp_directory_path() / ("scene-memory-" + std::to_string(getpid()));
    std::filesystem::create_directories(winDir);
    setenv("LEAFSAVER_WINDIR", winDir.c_str(), 1);
    for (auto _ : state) {
        TXvfbServer server(width, height);
        Display* dpy = XOpenDisplay(server.Name().c_str());
        if (!dpy) {
            state.SkipWithError("cannot open the private display");
            break;
        }
        XSetWindowBackground(dpy, DefaultRootWindow(dpy), Desktop);
        XClearWindow(dpy, DefaultRootWindow(dpy));
        XSync(dpy, False);
        TGridSampler grid(dpy, width, height);

        const std::string fakeTime = FakeTimeLibrary();
        const int speedup = ClockSpeedup(fakeTime);
        if (speedup > 1) {
            // "+0 xN": no offset, every clock N times as fast from the program's start.
            setenv("LD_PRELOAD", fakeTime.c_str(), 1);
            setenv("FAKETIME", ("+0 x" + std::to_string(speedup)).c_str(), 1);
        }
        const pid_t saver = server.Spawn({ LEAF_SAVER_PROGRAM, "/s" });
        unsetenv("LD_PRELOAD");
        unsetenv("FAKETIME");
        const TCycle cycle = FollowOneCycle(server, saver, grid);
        const bool running = server.Poll(saver) == -1;
        const double peakMb = ProcessStatusKb(saver, "VmHWM") / 1024.0;
        PressKey(dpy);
        const int status = server.Wait(saver, 10000);
        XCloseDisplay(dpy);
        if (!running) {
            state.SkipWithError("the scene ended on its own");
            break;
        }
        if (status != 0) {
            state.SkipWithError("the scene did not end cleanly on a key");
            break;
        }

        state.counters["peak_mb"] = peakMb;
        state.counters["goal_mb"] = goalMb;
        state.counters["picture_mb"] = pictureMb;
        state.counters["peak_pictures"] = peakMb / pictureMb;
        state.counters["pictures_over_24mb"] = (peakMb - FixedAllowanceMb) / pictureMb;
        state.counters["cycle_complete"] = cycle.Complete ? 1 : 0;
        state.counters["phase"] = cycle.Phase;
        state.counters["covered_share"] = cycle.CoveredShare;
        state.counters["cover_s"] = cycle.CoverSeconds;
        state.counters["cycle_s"] = cycle.CycleSeconds;
        state.counters["revealed_points"] = double(cycle.Revealed);
        state.counters["clock_speedup"] = speedup;
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string name = "scene.memory_" + size + "_peak" + (cycle.Complete ? "" : "_cycle_incomplete")
            + (speedup > 1 ? "_clock_x" + std::to_string(speedup) : "");
        ReportHeadline(name, peakMb, "MB");
    }
    std::filesystem::remove_all(winDir);
}

void BM_SceneMemory1920x1080(benchmark::State& state)
{
    SceneMemory(state, 1920, 1080);
}
void BM_SceneMemory3840x2160(benchmark::State& state)
{
    SceneMemory(state, 3840, 2160);
}
void BM_SceneMemory7680x2160(benchmark::State& state)
{
    SceneMemory(state, 7680, 2160);
}

// One cycle takes minutes at the larger sizes: one iteration each.
BENCHMARK(BM_SceneMemory1920x1080)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SceneMemory3840x2160)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SceneMemory7680x2160)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
