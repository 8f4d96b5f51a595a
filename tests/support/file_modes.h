#pragma once
// A file's mode as the kernel holds an ordinary user to it, also where the
// tests run as root: root passes over modes through two capabilities,
// CAP_DAC_OVERRIDE (read and write any file) and CAP_DAC_READ_SEARCH (read
// any file, enter any folder). Without them a file of mode 000 cannot be
// read and one of mode 0444 cannot be written, as for any user; a user who
// never had them loses nothing.
//
// HeldToFileModes: this thread, for the life of the object (the program's
// windows and their database reads and writes run on the test's thread).
// holdchildtofilemodes: a child process and what it runs (for
// QProcess::setChildProcessModifier: after fork, before exec).
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gj::test {

namespace detail {
inline constexpr unsigned kModeCaps = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

inline bool capabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}
inline bool setcapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}
}  // namespace detail

class HeldToFileModes {
public:
    HeldToFileModes() {
        if (!detail::capabilities(m_before)) return;
        __user_cap_data_struct now[2] = {m_before[0], m_before[1]};
        now[0].effective &= ~detail::kModeCaps;
        m_dropped = detail::setcapabilities(now);
    }
    ~HeldToFileModes() {
        if (m_dropped) detail::setcapabilities(m_before);
    }
    HeldToFileModes(const HeldToFileModes&) = delete;
    HeldToFileModes& operator=(const HeldToFileModes&) = delete;

private:
    __user_cap_data_struct m_before[2]{};
    bool m_dropped = false;
};

// Async-signal-safe: system calls only. Out of the bounding set, the two
// capabilities do not come back when the child runs a program as root.
inline void holdchildtofilemodes() {
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    __user_cap_data_struct data[2];
    if (!detail::capabilities(data)) return;
    data[0].effective &= ~detail::kModeCaps;
    data[0].permitted &= ~detail::kModeCaps;
    data[0].inheritable &= ~detail::kModeCaps;
    detail::setcapabilities(data);
}

}  // namespace gj::test
