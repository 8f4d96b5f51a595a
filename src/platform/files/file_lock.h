#pragma once
// An advisory lock on a small lock file (flock). Several instances of the
// program may share a folder, and a file another process has open can be
// deleted on Linux, so a file in use is marked by holding a lock on a file
// beside it. The lock is never taken on a database file itself: closing any
// descriptor of a database file would drop the locks SQLite keeps on it.
// The kernel drops the lock when the holder ends, also after a crash, so
// what a crashed instance held is free again.
#include <QByteArray>
#include <QString>

namespace gj::files {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock file `lockpath` without waiting, making it when it is
    // missing. False when another holder has it (another process, or
    // another FileLock of this one) or when the file cannot be made. A lock
    // already held is released first.
    bool acquire(const QString& lockpath);
    // Lets go. The lock file is removed first, while still held, so nobody
    // takes a file that is about to disappear; with removefile false it stays.
    void release(bool removefile = true);
    bool isLocked() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // Replaces what the lock file says (its owner, for instance).
    bool write(const QByteArray& content);

    // Whether some holder has the lock file now (this process included).
    static bool isHeld(const QString& lockpath);
    // Whether a FileLock of this process holds it.
    static bool isHeldHere(const QString& lockpath);
    // Removes a lock file nobody holds; false when it is held.
    static bool removeIfFree(const QString& lockpath);

private:
    int m_fd = -1;
    QString m_path;
};

}  // namespace gj::files
