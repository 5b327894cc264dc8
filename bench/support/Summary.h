// Headline figures of the benchmarks. A benchmark records a figure with ReportHeadline;
// the shared main prints every figure once after all benchmarks ran, as "name: value unit",
// and appends them to the file named by LEAF_BENCH_SUMMARY (the `make bench` summary).
#pragma once

#include <string>

void ReportHeadline(const std::string& name, double value, const std::string& unit);
