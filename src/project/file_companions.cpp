/*
 * Derives the names of the files kept beside a project file and deletes those that a killed write
 * or import left behind. The names are built on companionstem, which also keeps them within the
 * file system's limit. Cleaning goes the other way in removeleftoversin: it takes a name found on
 * disk, works out which lock guards it, and deletes the file only when that lock is free. The
 * suffix tables and the name functions must therefore stay in step.
 */
#include "project/file_companions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/files/durable_files.h"
#include "platform/files/file_lock.h"

namespace gj::project {
namespace {

const QLatin1String kPrefix("~$");
// Room kept after a stem for the longest suffix: ".saving-journal".
constexpr int kSuffixRoom = 16;
const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};
const char* const kSavingSuffixes[] = {".saving", ".saving-journal", ".saving-wal", ".saving-shm"};
// A new project an import builds beside the file it becomes, held through
// the lock "<that file>.lock" while the import runs.
const char* const kImportingSuffixes[] = {".importing", ".importing-journal", ".importing-wal", ".importing-shm"};
const QLatin1String kImporting(".importing");

// Name limits are compared in encoded bytes, not characters: a Chinese character takes three bytes
// in UTF-8.
qsizetype encoded(const QString& s) { return QFile::encodeName(s).size(); }

// The longest start of `text` whose encoded form takes at most `bytes`,
// never splitting a character.
QString fitted(const QString& text, qsizetype bytes) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one step of two units, so the cut cannot fall between its
        // halves.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString next = out + text.mid(i, step);
        if (encoded(next) > bytes) break;
        out = next;
        i += step;
    }
    return out;
}

}  // namespace

QString companionstem(const QString& file) {
    const QFileInfo fi(file);
    const QString name = fi.fileName();
    // A file that already has the prefix gets no second one: the lock of "~$a.vxqd" is
    // "~$a.vxqd.lock".
    const QString whole = name.startsWith(kPrefix) ? name : kPrefix + name;
    const int limit = files::namelimit(fi.absolutePath());
    if (encoded(whole) + kSuffixRoom <= limit) return whole;
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    // With a limit of 255 the name keeps 255 - 16 - 2 - 1 - 8 = 228 bytes. The hash, taken over
    // the whole name, tells apart long names that share this start.
    const qsizetype room = limit - kSuffixRoom - encoded(kPrefix) - 1 - hash.size();
    return kPrefix + fitted(name, room) + QLatin1Char('~') + hash;
}

QString companionpath(const QString& file, const QString& suffix) {
    return QFileInfo(file).absoluteDir().filePath(companionstem(file) + QLatin1Char('.') + suffix);
}

QString locknameof(const QString& file) { return companionpath(file, QStringLiteral("lock")); }
QString savingnameof(const QString& file) { return companionpath(file, QStringLiteral("saving")); }

QStringList journalsof(const QString& database) {
    QStringList out;
    for (const char* s : kJournalSuffixes) out << database + QLatin1String(s);
    return out;
}

void removedatabasefile(const QString& database) {
    if (database.isEmpty()) return;
    QFile::remove(database);
    for (const QString& j : journalsof(database)) QFile::remove(j);
}

bool hasjournal(const QString& database) {
    for (const QString& j : journalsof(database))
        if (QFileInfo(j).isFile() && QFileInfo(j).size() > 0) return true;
    return false;
}

bool anyjournalfile(const QString& database) {
    for (const QString& j : journalsof(database))
        if (QFileInfo::exists(j)) return true;
    return false;
}

QStringList removeleftovers(const QString& file) {
    QStringList removed;
    const QString lock = locknameof(file);
    // A lock held by this program does not stop the cleaning, so a caller may take the lock first
    // and then clean.
    if (files::FileLock::isHeld(lock) && !files::FileLock::isHeldHere(lock)) return removed;
    const QString saving = savingnameof(file);
    for (const QString& f : QStringList{saving} + journalsof(saving))
        if (QFileInfo::exists(f) && QFile::remove(f)) removed << f;
    return removed;
}

QStringList removeleftoversin(const QString& folder) {
    QStringList removed;
    if (folder.isEmpty()) return removed;
    const QDir dir(folder);
    // Hidden and system entries are asked for by name, since QDir leaves them out otherwise.
    const QStringList names = dir.entryList({QStringLiteral("~$*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        QString lock;
        for (const char* s : kSavingSuffixes)
            if (name.endsWith(QLatin1String(s))) {
                // "~$a.vxqd.saving-wal" loses its suffix and is guarded by "~$a.vxqd.lock", the
                // name locknameof gives.
                lock = name.chopped(qsizetype(qstrlen(s))) + QStringLiteral(".lock");
                break;
            }
        for (const char* s : kImportingSuffixes)
            if (lock.isEmpty() && name.endsWith(QLatin1String(s))) {
                // The ".importing" part stays in this lock's name: "~$a.vxqd.importing-wal" is
                // guarded by "~$a.vxqd.importing.lock".
                lock = importinglockof(name.chopped(qsizetype(qstrlen(s))) + kImporting);
                break;
            }
        // A companion of another kind, such as an origin record or a lock, is left alone here.
        if (lock.isEmpty()) continue;
        // Unlike removeleftovers, this makes no exception for a lock held by this program, whose
        // own writes may be under way in the folder.
        if (files::FileLock::isHeld(dir.filePath(lock))) continue;
        if (QFile::remove(dir.filePath(name))) removed << dir.filePath(name);
    }
    // The locks of imports that were killed, once their files are gone.
    for (const QString& name : dir.entryList({QStringLiteral("~$*") + kImporting + QStringLiteral(".lock")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        if (files::FileLock::removeIfFree(dir.filePath(name))) removed << dir.filePath(name);
    return removed;
}

QString importinglockof(const QString& importing) { return importing + QStringLiteral(".lock"); }

}  // namespace gj::project
