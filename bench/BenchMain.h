// The entry point of a benchmark program over the library's controls: Qt's offscreen platform and
// the application, the benchmarks, then aFreeShared (for what the benchmarks kept alive), which
// must run while the application still exists.
#pragma once

#include "platform/plMessages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace xo::bench {

inline int RunOffscreenBenchmarks(int argc, char** argv, void (*aFreeShared)() = nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication::Initialize(argc, argv);
    Application();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (aFreeShared) aFreeShared();
    return 0;
}

} // namespace xo::bench
