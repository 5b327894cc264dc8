// Raster speed: the transparent draw of the largest leaf frame (224 × 217: the mask strip ANDed
// in, then the keyed image strip ORed in, onto a 32-bit bitmap), with the image strip held at
// 32 and at 8 bits, the same draw mirrored, and a full-screen 32-bit SRCCOPY. Figures are
// destination pixels per second of this thread's CPU time: the machines we measure on are shared,
// and wall time there mostly measures the neighbours.
#include "Summary.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <random>

namespace {

constexpr int FrameWidth = 224;
constexpr int FrameHeight = 217;
constexpr int StripWidth = 10085;
constexpr int FrameLeft = 5093; // not on a byte boundary of the mask strip

struct TStrips {
    TBitmap Image;
    TBitmap Mask;
};

// A strip with a frame whose pixels are partly transparent: keyed image black there, mask 1.
TStrips MakeStrips(TPixelFormat imageFormat)
{
    TStrips s { TBitmap(StripWidth, FrameHeight, imageFormat), TBitmap(StripWidth, FrameHeight, TPixelFormat::pf1bit) };
    std::mt19937 random(1);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = FrameLeft; x < FrameLeft + FrameWidth; ++x) {
            const bool transparent = (x - FrameLeft - FrameWidth / 2) * (x - FrameLeft - FrameWidth / 2)
                    + (y - FrameHeight / 2) * (y - FrameHeight / 2)
                > 100 * 100;
            s.Mask.SetPixel(x, y, transparent ? clWhite : clBlack);
            s.Image.SetPixel(
                x, y, transparent ? clBlack : RGB(uint8_t(150 + random() % 100), uint8_t(random() % 120), 20));
        }
    return s;
}

double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double MegapixelsPerSecond(int64_t pixels, double seconds)
{
    return double(pixels) / seconds / 1e6;
}

void TransparentDraw(benchmark::State& state, TPixelFormat imageFormat, bool mirrored, const char* headline)
{
    TStrips strips = MakeStrips(imageFormat);
    TBitmap scene(1920, 1080);
    scene.Canvas().BrushColor = clGreen;
    scene.Canvas().FillRect(Rect(0, 0, 1920, 1080));
    TCanvas& canvas = scene.Canvas();
    const TRect source = Bounds(FrameLeft, 0, FrameWidth, FrameHeight);
    const TRect dest
        = mirrored ? Rect(811 + FrameWidth, 403, 811, 403 + FrameHeight) : Bounds(811, 403, FrameWidth, FrameHeight);
    const double start = ThreadSeconds();
    for (auto _ : state) {
        canvas.CopyMode = SRCAND;
        canvas.CopyRect(dest, strips.Mask.Canvas(), source);
        canvas.CopyMode = SRCPAINT;
        canvas.CopyRect(dest, strips.Image.Canvas(), source);
        benchmark::DoNotOptimize(scene.ScanLine(500));
    }
    const double elapsed = ThreadSeconds() - start;
    const int64_t pixels = int64_t(state.iterations()) * FrameWidth * FrameHeight;
    state.counters["Mpixel/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
    if (headline)
        ReportHeadline(headline, MegapixelsPerSecond(pixels, elapsed), "Mpixel/s");
}

void BM_TransparentSprite32(benchmark::State& state)
{
    TransparentDraw(state, TPixelFormat::pf32bit, false, "gdi.transparent_sprite_draw_224x217");
}
void BM_TransparentSprite8(benchmark::State& state)
{
    TransparentDraw(state, TPixelFormat::pf8bit, false, "gdi.transparent_sprite_draw_224x217_8bit_strip");
}
void BM_TransparentSpriteMirrored32(benchmark::State& state)
{
    TransparentDraw(state, TPixelFormat::pf32bit, true, "gdi.transparent_sprite_draw_224x217_mirrored");
}

void BM_SrcCopyFullScreen(benchmark::State& state)
{
    TBitmap source(1920, 1080);
    TBitmap dest(1920, 1080);
    source.Canvas().BrushColor = clTeal;
    source.Canvas().FillRect(Rect(0, 0, 1920, 1080));
    const double start = ThreadSeconds();
    for (auto _ : state) {
        BitBlt(&dest.Canvas(), 0, 0, 1920, 1080, &source.Canvas(), 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(dest.ScanLine(1000));
    }
    const double elapsed = ThreadSeconds() - start;
    const int64_t pixels = int64_t(state.iterations()) * 1920 * 1080;
    state.counters["Mpixel/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
    ReportHeadline("gdi.srccopy_1920x1080", MegapixelsPerSecond(pixels, elapsed), "Mpixel/s");
}

} // namespace

BENCHMARK(BM_TransparentSprite32);
BENCHMARK(BM_TransparentSprite8);
BENCHMARK(BM_TransparentSpriteMirrored32);
BENCHMARK(BM_SrcCopyFullScreen);
