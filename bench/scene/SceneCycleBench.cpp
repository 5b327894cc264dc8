// One whole cover → reveal → cover cycle of the scene at 1920 × 1080 on the headless screen,
// driven by the virtual clock as fast as it goes: CPU seconds spent per minute of scene time,
// and the process's peak memory.
#include "Summary.h"

#include "leafsaver/fMain.h"
#include "platform/forms/Application.h"
#include "platform/sys/Random.h"
#include "platform/ui/headless/HeadlessBackend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// CPU time summed over all threads of the process, so work the scene does off the main thread
// counts too. Only the difference between two calls is used.
double ProcessSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double PeakMegabytes()
{
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a later
    // reading includes every earlier peak of this process.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_SceneCycle1920x1080(benchmark::State& state)
{
    const auto winDir = std::filesystem::temp_directory_path() / ("scene-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(winDir);
    setenv("LEAFSAVER_WINDIR", winDir.c_str(), 1);
    double cpuPerMinute = 0;
    for (auto _ : state) {
        auto backend = std::make_unique<THeadlessBackend>(1920, 1080);
        // Taken before the move below, which leaves the unique_ptr empty; the loop needs it to
        // advance the clock.
        THeadlessBackend* screen = backend.get();
        UseWindowBackend(std::move(backend));
        ResetApplication();
        state.counters["peak_mb_before_scene"] = PeakMegabytes();
        FirstShowPending = true;
        RandSeed = 1920;
        auto* form = Application->CreateForm<TfrmMain>();
        form->Show();
        state.counters["peak_mb_after_show"] = PeakMegabytes();

        // Starts after Show, so the cost of setting up the form stays out of the CPU figure.
        const double start = ProcessSeconds();
        uint64_t sceneMs = 0;
        enum { FirstCover, Reveal, SecondCover, Done } phase = FirstCover;
        // The cap is 7,200,000 ms, or 72,000 steps of 100 ms, so a scene that never completes its
        // cycle still ends the loop.
        while (phase != Done && sceneMs < 7'200'000) {
            screen->Advance(100);
            sceneMs += 100;
            // At most one phase change per step, each tested on the state after the advance.
            if (phase == FirstCover && !form->Covering)
                phase = Reveal;
            else if (phase == Reveal && form->Covering)
                phase = SecondCover;
            else if (phase == SecondCover && form->PosList->Count() == 0 && form->FlyingCount() == 0)
                phase = Done;
        }
        const double cpu = ProcessSeconds() - start;
        if (phase != Done)
            state.SkipWithError("the cycle did not finish within two hours of scene time");
        // For example, 45 CPU seconds over 5,400,000 ms (90 scene minutes) gives 0.5.
        cpuPerMinute = cpu / (double(sceneMs) / 60000.0);
        state.counters["scene_minutes"] = double(sceneMs) / 60000.0;
        state.counters["cpu_s_per_scene_min"] = cpuPerMinute;
        ResetApplication();
        ShutdownWindowSystem();
    }
    // With an error_code, a failed clean-up does not throw and lose the figures.
    std::error_code ec;
    std::filesystem::remove_all(winDir, ec);
    ReportHeadline("scene.cycle_1920x1080_cpu_per_scene_minute", cpuPerMinute, "CPU s/min");
    ReportHeadline("scene.cycle_1920x1080_peak_memory", PeakMegabytes(), "MB");
}
// A single iteration, as cpuPerMinute is overwritten on each pass, not averaged.
BENCHMARK(BM_SceneCycle1920x1080)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
