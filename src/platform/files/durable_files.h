#pragma once
// Small file-system steps that make a replaced file survive a crash or a
// power loss: a file is written under another name, synced, renamed over
// the target, and the folder is synced so the rename itself is on disk.
#include <QString>

namespace gj::files {

// The longest file name (in bytes of its encoded form) the folder's file
// system takes.
int namelimit(const QString& folder);
// Whether the path's own name and the whole path fit the file system.
bool namefits(const QString& path);

// Flushes a file, or the entries of a folder, to the disk. False on failure.
bool syncfile(const QString& path);
bool syncfolder(const QString& folder);

// Renames `from` over `to` in one step and syncs the folder; an empty
// result on success, the system's reason otherwise.
QString replacefile(const QString& from, const QString& to);

// Gives `to` the permission bits of `from`, and its group where the system
// allows it. False when the permission bits could not be set.
bool copyattributes(const QString& from, const QString& to);

// Whether a file may not be replaced: it carries no write permission at
// all, or this process may not write it.
bool isreadonlyfile(const QString& path);

// Makes a new empty file that did not exist before; false when one exists
// or it cannot be made (the file is never opened for anybody else's use).
bool createexclusive(const QString& path);

// Copies the bytes of one file into another that already exists (empty),
// then syncs it. False on failure.
bool copybytes(const QString& from, const QString& to);

// Keeps a file under a second name `to` (a file of that name goes first):
// a hard link where the file system has them, else a synced copy. The file
// itself stays where it is. False when neither could be made.
bool keepas(const QString& from, const QString& to);

}  // namespace gj::files
