// Pushing dirty rectangles of a full-HD window's backing bitmap to a private Xvfb through
// the backend's PushRect, as the stage does for every moved leaf: 1000 leaf-sized
// rectangles (72 × 72, the union of a leaf's old and new place) per iteration, and a round
// trip at the end so the server has drawn them all before the clock stops.
#include "XvfbServer.h"

#include "Summary.h"

#include "platform/gdi/Bitmap.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/x11/X11Backend.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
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

void PushRects(benchmark::State& state, bool shm)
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
        rects.push_back(Bounds(px(random), py(random), LeafSize, LeafSize));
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
    if (seconds > 0)
        ReportHeadline(
            shm ? "X11 leaf rectangles pushed, 1920x1080, MIT-SHM" : "X11 leaf rectangles pushed, 1920x1080, XPutImage",
            pushed / seconds, "rect/s");
    ShutdownWindowSystem();
}

void BM_X11PushLeafRects(benchmark::State& state)
{
    PushRects(state, true);
}

void BM_X11PushLeafRectsPlain(benchmark::State& state)
{
    PushRects(state, false);
}

BENCHMARK(BM_X11PushLeafRects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_X11PushLeafRectsPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
