/* Loaded into the project process (LD_PRELOAD) by a test: writes every
 * fsync, fdatasync and rename the program makes, in order, one a line, to
 * the file named by GUJIA_SYNC_LOG ("fsync PATH", "rename TO"), then does
 * what was asked. The test reads from it whether a file is on the disk
 * before it replaces another, and the folder after. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void record(const char* what, const char* path) {
    const char* log = getenv("GUJIA_SYNC_LOG");
    if (!log) return;
    int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[PATH_MAX + 32];
    int n = snprintf(line, sizeof line, "%s %s\n", what, path);
    if (n > 0) (void)!write(fd, line, (size_t)n);
    close(fd);
}

static void recordfd(const char* what, int fd) {
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 0) return;
    path[n] = 0;
    record(what, path);
}

/* Calls the C library's own fsync or fdatasync, then records it. */
static int synced(const char* name, int fd) {
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, name);
    int rc = real(fd);
    recordfd("fsync", fd);
    return rc;
}

int fsync(int fd) { return synced("fsync", fd); }
int fdatasync(int fd) { return synced("fdatasync", fd); }

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    int rc = real(from, to);
    if (rc == 0) record("rename", to);
    return rc;
}
