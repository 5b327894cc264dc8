// Registry file speed: parsing a hand-kept registry file of 10,000 and 40,000 keys (three
// values each) and the password check's read of one flag from it (open the key, read its type,
// read the value: three reads of the whole file). Parsing must grow in proportion to the file;
// the figures at 10,000 and 40,000 keys show it (about four times, not sixteen). Headline
// figures are milliseconds of this thread's CPU time.
#include "Summary.h"
#include "platform/sys/Registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// This thread's CPU time: the machine is shared, and wall time mostly measures the neighbours.
double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string RegistryText(int keys)
{
    std::string text = "REGEDIT4\n";
    char line[128];
    for (int i = 0; i < keys; ++i) {
        std::snprintf(line, sizeof line, "\n[Software\\Vendor%d\\Product%d]\n", i % 97, i);
        text += line;
        text += "\"Name\"=\"leaf\"\n\"Count\"=dword:0000002a\n\"Data\"=hex:01,02,03\n";
    }
    text += "\n[Control Panel\\desktop]\n\"ScreenSaveUsePassword\"=dword:00000001\n";
    return text;
}

void BM_ParseRegistryFile(benchmark::State& state)
{
    const std::string text = RegistryText(int(state.range(0)));
    size_t found = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        TRegistryFile file = TRegistryFile::Parse(text);
        found += file.FindKey("control panel\\DESKTOP") != nullptr;
        benchmark::DoNotOptimize(file);
    }
    if (int64_t(found) != int64_t(state.iterations()))
        state.SkipWithError("the flag's key was not found");
    state.SetComplexityN(state.range(0));
    ReportHeadline("registry parse, " + std::to_string(state.range(0)) + " keys, CPU",
        1e3 * (ThreadSeconds() - start) / double(std::max<int64_t>(state.iterations(), 1)), "ms");
}

void BM_PasswordFlagRead(benchmark::State& state)
{
    const std::string path = (std::filesystem::temp_directory_path() / "leafbench-registry.reg").string();
    std::ofstream(path, std::ios::binary) << RegistryText(int(state.range(0)));
    for (auto _ : state) {
        TRegistry registry(path);
        bool inForce = registry.OpenKeyReadOnly("Control Panel\\desktop")
            && registry.GetDataType("ScreenSaveUsePassword") == TRegDataType::rdInteger
            && registry.ReadInteger("ScreenSaveUsePassword") != 0;
        if (!inForce)
            state.SkipWithError("the flag was not read");
    }
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_ParseRegistryFile)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PasswordFlagRead)->Arg(40000)->Unit(benchmark::kMillisecond);
