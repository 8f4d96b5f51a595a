#pragma once
// The clocks the benchmarks time their runs with, and the middle of a run's
// figures they print.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace benchclock {

// Wall-clock seconds since t0.
inline double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The process's CPU time in seconds, which a loaded machine stretches less
// and which leaves out the waits on a busy disk.
inline double cpuseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The middle figure (the upper of the two middle ones of an even count).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The lines of an import of `rows` rows timed against its floor in the same
// run: the middle seconds of each, their middle ratio and the milliseconds
// per 1,000 rows, which stay flat as the rows grow when the import is linear.
inline void printagainstfloor(const char* name, int rows, const std::vector<double>& imports,
                              const std::vector<double>& floors, const std::vector<double>& ratios) {
    std::printf("metric %s_import %.3f s\n", name, median(imports));
    std::printf("metric %s_floor %.3f s\n", name, median(floors));
    std::printf("metric %s_ratio %.2f x\n", name, median(ratios));
    std::printf("metric %s_per_1000_rows %.1f ms\n", name, median(imports) * 1e6 / rows);
    std::fflush(stdout);
}

}  // namespace benchclock
