// Pushing dirty rectangles of a full-HD window's backing bitmap to a private Xvfb through
// the backend's PushRect, as the stage does for every moved leaf: 1000 leaf-sized
// rectangles (72 × 72, the union of a leaf's old and new place) per iteration, and a round
// trip at the end so the server has drawn them all before the clock stops.
//
// The rectangles lie at random places, as leaves do. Once more, all at one place, as x11perf
// puts its square: then source and target stay in the caches, and the difference between the
// two runs is what the server's reads and writes across the screen cost.
//
// For comparison, the same server's own rate for ShmPutImage, measured by x11perf in the same
// run right after the MIT-SHM pushes: its nearest size is 100 × 100 (-shmput100), which moves
// 1.93 times the pixels of a 72 × 72 rectangle, so the summary gives both its rate of
// rectangles and its rate of pixels beside ours.
#include "XvfbServer.h"

#include "Summary.h"

#include "platform/gdi/Bitmap.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11Backend.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int LeafSize = 72;
constexpr int RectsPerIteration = 1000;

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT || message == WM_ERASEBKGND) {
        ValidateRect(window, nullptr);
        return 1;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// x11perf's rate for one test on the display of DISPLAY, in operations per second: the figure
// in "(  7060.0/sec)" of its result line.
std::optional<double> X11PerfRate(const std::string& test)
{
    const std::string command = "x11perf -repeat 1 -time 2 -" + test + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::optional<double> rate;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        const char* open = std::strchr(line, '(');
        double value = 0;
        if (open && std::strstr(open, "/sec)") && std::sscanf(open + 1, "%lf", &value) == 1)
            rate = value;
    }
    pclose(pipe);
    return rate;
}

enum class TPlaces { Random, One };

void PushRects(benchmark::State& state, bool shm, TPlaces places = TPlaces::Random)
{
    TXvfbServer server(ScreenWidth, ScreenHeight);
    auto backendOwner = std::make_unique<TX11Backend>();
    TX11Backend* backend = backendOwner.get();
    if (!shm)
        backend->Connection().DisableShm();
    UseWindowBackend(std::move(backendOwner));
    WNDCLASS wc;
    wc.lpszClassName = "TBenchWindow";
    wc.lpfnWndProc = PlainProc;
    RegisterClass(wc);
    HWND window = CreateWindowEx(0, "TBenchWindow", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, ScreenWidth, ScreenHeight, 0);
    const TBitmap* backing = GetBackingBitmap(window);
    TBitmap& pixels = const_cast<TBitmap&>(*backing);
    std::mt19937 random(20261214);
    for (int y = 0; y < pixels.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels.ScanLine(y));
        for (int x = 0; x < pixels.Width(); ++x)
            row[x] = random() & 0xFFFFFF;
    }
    std::vector<TRect> rects;
    std::uniform_int_distribution<int> px(0, ScreenWidth - LeafSize), py(0, ScreenHeight - LeafSize);
    for (int i = 0; i < RectsPerIteration; ++i)
        rects.push_back(places == TPlaces::One ? Bounds(100, 100, LeafSize, LeafSize)
                                               : Bounds(px(random), py(random), LeafSize, LeafSize));
    backend->ProcessPendingEvents();
    backend->Connection().Sync();

    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const TRect& r : rects)
            WindowBackend().PushRect(window, *backing, r);
        backend->Connection().Sync();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double pushed = double(state.iterations()) * RectsPerIteration;
    state.counters["rects/s"] = benchmark::Counter(pushed, benchmark::Counter::kIsRate);
    const std::string name = std::string("X11 leaf rectangles pushed, 1920x1080, ") + (shm ? "MIT-SHM" : "XPutImage")
        + (places == TPlaces::One ? ", all at one place" : "");
    if (seconds > 0)
        ReportHeadline(name, pushed / seconds, "rect/s");
    ShutdownWindowSystem();
    if (!shm || seconds <= 0)
        return;
    // The server's own rate, on the same server, now that our window is gone.
    if (std::optional<double> x11perf = X11PerfRate("shmput100")) {
        const double ours = pushed / seconds;
        const double oursPixels = ours * LeafSize * LeafSize, theirPixels = *x11perf * 100 * 100;
        state.counters["x11perf_shmput100/s"] = *x11perf;
        ReportHeadline(name + ": x11perf -shmput100 on the same server", *x11perf, "rect/s");
        ReportHeadline(name + ": pixels, ours", oursPixels / 1e6, "Mpixel/s");
        ReportHeadline(name + ": pixels, x11perf -shmput100", theirPixels / 1e6, "Mpixel/s");
        ReportHeadline(name + ": ours / x11perf rectangles (goal 0.5)", ours / *x11perf, "");
    } else {
        state.SkipWithError("x11perf did not report a rate");
    }
}

void BM_X11PushLeafRects(benchmark::State& state)
{
    PushRects(state, true);
}

void BM_X11PushLeafRectsOnePlace(benchmark::State& state)
{
    PushRects(state, true, TPlaces::One);
}

void BM_X11PushLeafRectsPlain(benchmark::State& state)
{
    PushRects(state, false);
}

BENCHMARK(BM_X11PushLeafRects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_X11PushLeafRectsOnePlace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_X11PushLeafRectsPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
