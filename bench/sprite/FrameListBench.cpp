// Frame-list speed: reading and keying a leaves-sized block (80 frames in a 10085 × 217 strip,
// 8 bits per pixel, transparent colour blue), writing it back, and drawing its largest frame
// transparently onto a 32-bit bitmap. Read figures are milliseconds of this thread's CPU time
// per block (the machine is shared; wall time mostly measures the neighbours).
#include "Summary.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Canvas.h"
#include "sprite/Sprframe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int StripWidth = 10085;
constexpr int StripHeight = 217;
constexpr uint8_t Blue = 252;
constexpr uint8_t White = 250;

double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct TFrameSpec {
    int Left;
    int Width;
    int Height;
};

// Eighty frames side by side, widths and heights spread like leaves (42 … 224 wide, 98 … 217
// high), filling the strip exactly.
std::vector<TFrameSpec> Layout()
{
    std::vector<TFrameSpec> frames;
    int left = 0;
    for (int i = 0; i < 80; ++i) {
        const int width = i == 79 ? StripWidth - left : 42 + (i * 53) % 183;
        frames.push_back({ left, width, 98 + (i * 37) % 120 });
        left += width;
    }
    return frames;
}

// The stored block: each frame a leaf-like ellipse of picture colours on the blue key.
std::vector<uint8_t> MakeLeavesBlock()
{
    const auto frames = Layout();
    TFrameList list(clBlue);
    TBitmap strip(StripWidth, StripHeight, TPixelFormat::pf8bit);
    std::vector<COLORREF> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = RGB(uint8_t(120 + i / 2), uint8_t(i % 97), uint8_t(i % 13));
    palette[Blue] = clBlue;
    palette[White] = clWhite;
    strip.SetPalette(palette);
    for (int y = 0; y < StripHeight; ++y)
        std::fill_n(strip.ScanLine(y), StripWidth, White);
    for (size_t n = 0; n < frames.size(); ++n) {
        const auto& f = frames[n];
        list.AddFrame("blad" + std::to_string(n / 16 + 1) + "_" + std::to_string(n % 16), f.Left, 0, f.Width, f.Height);
        const double cx = f.Width / 2.0, cy = f.Height / 2.0;
        for (int y = 0; y < f.Height; ++y)
            for (int x = 0; x < f.Width; ++x) {
                const double dx = (x - cx) / cx, dy = (y - cy) / cy;
                strip.ScanLine(y)[f.Left + x] = dx * dx + dy * dy < 0.9 ? uint8_t((x * 3 + y) % 240) : Blue;
            }
    }
    list.Bitmap().Assign(strip);
    list.KeyLoadedStrip();
    TMemoryStream stream;
    list.WriteData(stream);
    return stream.Bytes();
}

const std::vector<uint8_t>& LeavesBlock()
{
    static const std::vector<uint8_t> block = MakeLeavesBlock();
    return block;
}

void BM_ReadAndKeyLeaves(benchmark::State& state)
{
    const auto& block = LeavesBlock();
    double seconds = 0;
    int64_t reads = 0;
    for (auto _ : state) {
        TFrameList list(clBlue);
        const double start = ThreadSeconds();
        TBytesStream stream(block);
        list.ReadData(stream);
        benchmark::DoNotOptimize(list.Bitmap().ScanLine(0));
        seconds += ThreadSeconds() - start; // freeing the list is not part of reading it
        ++reads;
    }
    ReportHeadline("sprite.read_and_key_80_frames_10085x217", seconds / double(reads) * 1e3, "ms");
}
BENCHMARK(BM_ReadAndKeyLeaves)->Unit(benchmark::kMillisecond);

void BM_WriteLeaves(benchmark::State& state)
{
    TBytesStream input(LeavesBlock());
    TFrameList list(clBlue);
    list.ReadData(input);
    for (auto _ : state) {
        TMemoryStream stream;
        list.WriteData(stream);
        benchmark::DoNotOptimize(stream.Bytes().data());
    }
}
BENCHMARK(BM_WriteLeaves)->Unit(benchmark::kMillisecond);

void BM_PlotLargestTransparent(benchmark::State& state)
{
    TBytesStream input(LeavesBlock());
    TFrameList list(clBlue);
    list.ReadData(input);
    int largest = 0;
    for (int i = 1; i < list.Count(); ++i)
        if (list.Frames(i).Width() * list.Frames(i).Height()
            > list.Frames(largest).Width() * list.Frames(largest).Height())
            largest = i;
    TFrame& frame = list.Frames(largest);
    TBitmap target(640, 480);
    const TReal48 one(1.0L);
    double seconds = 0;
    int64_t draws = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        frame.PlotEx(target.Canvas(), 100, 100, false, false, true, one);
        seconds += ThreadSeconds() - start;
        ++draws;
    }
    state.counters["pixels"] = frame.Width() * frame.Height();
    ReportHeadline("sprite.plot_transparent_largest_frame", double(draws) / seconds, "draws/s");
}
BENCHMARK(BM_PlotLargestTransparent);

} // namespace
