#pragma once
// What the benchmarks share: the wall time of one piece of work and the
// "--runs N" argument.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

// Milliseconds `work` took on the steady clock.
inline double MillisecondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The N of "--runs N" (at least 1), or `fallback` without it.
inline int RunsFromArguments(int argc, char** argv, int fallback) {
    int runs = fallback;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    return runs;
}
