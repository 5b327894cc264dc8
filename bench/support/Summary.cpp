/*
 * Gathers figures in one map while the benchmarks run, then prints them sorted by name, not in the
 * order reported; a name reported again keeps only its latest figure.
 */
#include "Summary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

std::map<std::string, std::pair<double, std::string>>& Headlines()
{
    static std::map<std::string, std::pair<double, std::string>> headlines;
    return headlines;
}

} // namespace

void ReportHeadline(const std::string& name, double value, const std::string& unit)
{
    // A benchmark body runs several times while the library sizes its batch; the last,
    // largest run is the one that counts.
    Headlines()[name] = { value, unit };
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::FILE* out = nullptr;
    // With the variable unset or the open failing, out stays null and figures go to standard
    // output only.
    if (const char* path = std::getenv("LEAF_BENCH_SUMMARY"))
        out = std::fopen(path, "a");
    for (const auto& [name, figure] : Headlines()) {
        // Four significant digits: 1234.56 prints as 1235, 12345.6 as 1.235e+04.
        std::printf("%s: %.4g %s\n", name.c_str(), figure.first, figure.second.c_str());
        if (out)
            std::fprintf(out, "%s: %.4g %s\n", name.c_str(), figure.first, figure.second.c_str());
    }
    if (out)
        std::fclose(out);
    return 0;
}
