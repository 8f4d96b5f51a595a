#pragma once
// The process's resident memory as the system counts it, for benchmarks
// that print what a run keeps and its peak.
#include <QByteArray>
#include <QFile>
#include <cstring>

namespace benchmemory {

// A line of /proc/self/status in kB: "VmRSS:" now, "VmHWM:" the peak since
// the mark was last reset.
inline long residentkb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Sets the peak back to what the process holds now.
inline void resetpeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace benchmemory
