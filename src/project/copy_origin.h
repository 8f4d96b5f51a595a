#pragma once
// What a working copy was made from: the user's file and that file's
// stamp (size, modification time, identity) when the copy was made or the
// window last saved it. A working copy left by a crash is then taken up
// only when the user's file is still the one it came from; a file changed
// since (edited elsewhere, restored from a backup) is never overwritten by
// the old copy without asking. Kept beside the copy ("~$….vxqd.origin").
#include <QList>
#include <QString>
#include <optional>

namespace gj::project {

struct FileStamp {
    qint64 size = -1;
    qint64 mtimens = 0;  // nanoseconds since the epoch
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a file as it is now; none when it does not exist.
std::optional<FileStamp> stampof(const QString& path);

struct CopyOrigin {
    QString path;             // the user's file
    QList<FileStamp> stamps;  // each one the user's file may have (two while a save replaces it)
};

QString originpathof(const QString& workingcopy);
// Writes the record, synced unless `synced` is false (a record that only
// drops stamps of one written and synced before: whatever a crash leaves
// of it still names the stamps that matter); false when it cannot be
// written.
bool writecopyorigin(const QString& workingcopy, const CopyOrigin& origin, bool synced = true);
std::optional<CopyOrigin> readcopyorigin(const QString& workingcopy);
void removecopyorigin(const QString& workingcopy);

// Whether the user's file is still the one the record names: same path,
// and its present stamp is among the recorded ones.
bool originmatches(const CopyOrigin& origin, const QString& userfile);

}  // namespace gj::project
