#pragma once
// Files that keep company with a project file while the program works on
// it: its lock ("~$name.lock"), the file a write goes to before it is
// renamed over it ("~$name.saving") and, for a working copy, the record of
// the user's file it was made from ("~$…vxqd.origin"); SQLite adds
// "-journal" (and "-wal", "-shm") to a database it writes. Every one starts
// with "~$" and the project file's own name, so it says which project it
// belongs to; a name that would pass the file system's limit is shortened
// and given a hash of the whole name instead.
//
// Temporary files are removed by the next step that knows their folder and
// holds (or finds free) the project's lock: nobody is then writing them.
#include <QString>
#include <QStringList>

namespace gj::project {

// What every companion name of `file` starts with.
QString companionstem(const QString& file);
// companionstem + "." + suffix, in the file's folder.
QString companionpath(const QString& file, const QString& suffix);

// The lock a program holds on a project file while it works on it.
QString locknameof(const QString& file);
// The file a write of `file` goes to before it replaces it.
QString savingnameof(const QString& file);

// The files SQLite keeps beside a database while it writes it.
QStringList journalsof(const QString& database);
// Removes a database file with what SQLite may have left beside it.
void removedatabasefile(const QString& database);
// Whether a journal with content lies beside the database (one that may
// have to be rolled back), or any journal file at all.
bool hasjournal(const QString& database);
bool anyjournalfile(const QString& database);

// Removes the temporary files of `file` (a write killed part-way) unless a
// running program other than this one holds the file's lock. Returns the
// files removed.
QStringList removeleftovers(const QString& file);

// Removes, in `folder`, every temporary file of any project whose lock no
// running program holds: the files of killed writes, and the new projects
// of killed imports ("~$name.importing" with its journals and its lock).
QStringList removeleftoversin(const QString& folder);

// The lock an import holds on the new project it builds in `importing`
// while it runs, so that no other program's cleaning removes it.
QString importinglockof(const QString& importing);

}  // namespace gj::project
