#pragma once
// The clocks the benchmarks time their runs with, and the middle of a run's
// figures they print.
#include <algorithm>
#include <chrono>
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

}  // namespace benchclock
