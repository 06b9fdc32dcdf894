// Seeds of the randomised tests. A run is reproducible by default, so that a red build can be
// repeated; XO_SEED=n repeats one seed, XO_RANDOM_SEEDS=1 draws a fresh seed per test to explore.
#pragma once

#include <cstdlib>
#include <random>

namespace xo::test {

inline unsigned TestSeed(unsigned aDefault = 20261213u) {
    if (const char* s = std::getenv("XO_SEED")) return unsigned(std::strtoul(s, nullptr, 10));
    if (std::getenv("XO_RANDOM_SEEDS")) return std::random_device{}();
    return aDefault;
}

} // namespace xo::test
