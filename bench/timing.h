// A tiny timing helper for the benchmark programs: the best of a few runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <limits>

template <class F>
double bestSeconds(int runs, F&& f) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}
