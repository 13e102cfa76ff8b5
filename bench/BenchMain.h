#pragma once

#include <benchmark/benchmark.h>

// Google Benchmark's main, inside the Qt application the benchmarks need.
template <typename Application> int runBenchmarks(int argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
