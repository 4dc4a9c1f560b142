// The one main of the host benchmarks; each benchmark file registers its own.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
