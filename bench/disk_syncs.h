#pragma once
// Counts the process's calls to fsync and fdatasync, by the file they sync:
// this header defines both functions, so SQLite's calls (and the program's
// own) come here and go on to the C library's. Include it in one source
// file of a benchmark program only.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace gj::bench {

struct DiskSyncs {
    std::atomic<long> total{0};
    std::mutex mutex;
    std::map<std::string, long> byfile;  // the synced file's name (a folder's too)

    void count(int fd) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char target[4096];
        const ssize_t n = readlink(link, target, sizeof target - 1);
        std::string name = n > 0 ? std::string(target, size_t(n)) : std::string("?");
        if (const size_t slash = name.rfind('/'); slash != std::string::npos && slash + 1 < name.size())
            name = name.substr(slash + 1);
        ++total;
        std::lock_guard<std::mutex> lock(mutex);
        ++byfile[name];
    }
    // Syncs of files whose name holds `part` (a database and its journals).
    long of(const std::string& part) {
        std::lock_guard<std::mutex> lock(mutex);
        long sum = 0;
        for (const auto& [name, n] : byfile)
            if (name.find(part) != std::string::npos) sum += n;
        return sum;
    }
};

inline DiskSyncs& disksyncs() {
    static DiskSyncs counts;
    return counts;
}

}  // namespace gj::bench

extern "C" int fdatasync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    gj::bench::disksyncs().count(fd);
    return real(fd);
}

extern "C" int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    gj::bench::disksyncs().count(fd);
    return real(fd);
}
