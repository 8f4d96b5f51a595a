#pragma once
// The one way a project file is written: into its temporary companion
// beside the target ("~$name.saving", see file_companions.h), checked,
// given the target's permission bits, synced, renamed over the target and
// the folder synced. The target is never deleted first and is never
// replaced when it is read-only, so a failure leaves it exactly as it was;
// a write that is killed part-way leaves only its temporary file, which
// the next write of the same file removes.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/database.h"
#include "project/project_error.h"

namespace gj::project {

// A failed copy or write: the file it concerns, the reason in the
// program's words and the engine's own detail (English, may name
// temporary files), which goes only into the message box's details.
class CopyError : public ProjectError {
public:
    CopyError(const QString& file, const QString& why, const QString& detail = {});
    const QString& file() const { return m_file; }
    const QString& why() const { return m_why; }
    // The message with another lead: lead + file, then the reason.
    QString textwith(const QString& lead) const;
    // The same failure told of the user's file `file` with another lead.
    // Its detail names that file and the reason in the user's words: the
    // engine's own words name the program's files (a temporary file, a
    // working copy in the program folder), not the one the user chose.
    ProjectError retold(const QString& lead, const QString& file) const;

private:
    QString m_file, m_why;
};

// The reason a database write of a copy failed, in the user's words.
QString writefailure(const db::DbError& e);
// The detail of a failure told of the user's file: the file and the reason,
// in the user's words.
QString userfiledetail(const QString& file, const QString& why);

// Texts of the reasons a write fails, placed after the file they name.
inline const QString kReadOnlyTarget = QStringLiteral("文件是只读的，不能替换。");
inline const QString kNameTooLong = QStringLiteral("文件名太长，文件系统不能保存。");

// Copies the project database file `from` to `to`. A rollback journal left
// beside `from` by a crash is rolled back in a copy taken with it, so the
// copy holds the last committed state and `from` stays untouched. Throws
// CopyError naming the file on any failure.
void copyprojectfile(const QString& from, const QString& to);
// The check of a file that goes on after its copy is made (see
// copyprojectfilechecking). The file stays locked for reading, so no
// other program can change it, until the check is over.
class SourceCheck {
public:
    struct State;
    explicit SourceCheck(std::unique_ptr<State> state);
    ~SourceCheck();  // waits for the check
    SourceCheck(const SourceCheck&) = delete;
    SourceCheck& operator=(const SourceCheck&) = delete;
    // Whether the file is sound (see filesound); waits for the check.
    bool sound();

private:
    std::unique_ptr<State> m_state;
    std::optional<bool> m_sound;
};

// copyprojectfile(from, to) for a copy that is read while its source is
// still checked: a compact source, copied as its bytes, is checked on
// other threads after the call returns (one processor of two is left to
// the caller). Before the caller shows, tells or writes anything it read
// from `to`, it asks sound(); on false it removes `to` and makes it again
// with copyprojectfile, which compacts a source that fails only in what a
// copy does not carry or tells why the source is refused. Any other
// source is copied and checked whole first: nullptr then.
std::unique_ptr<SourceCheck> copyprojectfilechecking(const QString& from, const QString& to);
// The same from a database this program holds open (the working copy of a
// window): what has been committed is copied, compacted. `beforereplace`
// runs with the finished, synced temporary file just before it replaces
// the target (the save records its stamp then).
void copyprojectfile(db::Database& from, const QString& to,
                     const std::function<void(const QString& temp)>& beforereplace = {});
// The same, not compacted (a save while the window stays open): what has
// been committed, copied as it is under a read lock. The copy is only
// checked to open as a project: the working copy it is made of was
// checked whole when it was made. No transaction may be open.
void saveprojectfile(db::Database& from, const QString& to,
                     const std::function<void(const QString& temp)>& beforereplace = {});
// A plain copy of the bytes of a database this program holds open and
// that has no transaction open: the fallback when compacting fails.
void copyprojectbytes(db::Database& from, const QString& to);

// A file copied by copyprojectfile(from, to) or copyprojectfilechecking
// whose check passed is not checked again in this run of the program
// while it stays the same file with the same size and the same times of
// change (of its content and of its entry): making several projects from
// the shipped template in one session checks the template once. Only a
// file that had stood unchanged for `settled` milliseconds before it was
// checked is remembered (3000 unless set; file times are coarse, and a
// file written again within the same tick would keep its times); tests
// shorten it.
void setcheckedfilesettle(int settled);

// Whether a file is sound as far as the program relies on it: every page
// and row, and every index holding what its table holds. Runs on a few
// threads, each with a read-only connection of its own.
bool filesound(const QString& path);

// Rolls back a rollback journal that a crash left beside a database this
// program owns (a working copy under its lock): SQLite does so when the
// file is opened for writing. False when the file cannot be opened so.
bool rollbackjournal(const QString& database);

// Whether `to` may be written as a project file: its folder exists, its
// name fits the file system and it is not read-only. The reason (after the
// file name) when it may not; empty when it may.
QString targetproblem(const QString& to);

}  // namespace gj::project
