#pragma once
// Where an import of another program's file writes, and how it ends. Every
// such import writes in one transaction on its target, so an import that
// ends early (a refusal, a file without what it needs, a database failure)
// rolls back and leaves the target exactly as it was.
//
// A new project is built in a temporary file beside the file it will
// become ("~$name.importing"), made from the template, and is put in place
// of that file only after its transaction committed — through the program's
// one way of writing a project file (project::copyprojectfile), which
// replaces the target in one rename. Until then a file of that name stays
// untouched; an import killed part-way leaves only the temporary file (and
// the lock the import held on it), which the program's next start, or the
// next import of the same name, removes.
#include <QString>
#include <memory>
#include <optional>

#include "platform/db/database.h"
#include "platform/files/file_lock.h"

namespace gj::exchange {

class NewProjectFile {
public:
    // Copies `templatefile` into the temporary file beside `target` and
    // opens it for writing. Throws project::CopyError or db::DbError.
    NewProjectFile(const QString& templatefile, const QString& target);
    // A file not put in place is closed and removed.
    ~NewProjectFile();
    NewProjectFile(const NewProjectFile&) = delete;
    NewProjectFile& operator=(const NewProjectFile&) = delete;

    db::Database& db() { return *m_db; }
    const QString& target() const { return m_target; }
    const QString& temporary() const { return m_temp; }

    // Closes the database and writes it over the target. Throws
    // project::CopyError; the temporary file is removed either way.
    void place();

private:
    QString m_target;
    QString m_temp;
    files::FileLock m_lock;
    std::unique_ptr<db::Database> m_db;
    bool m_placed = false;
};

// The temporary file a new project is built in.
QString importingnameof(const QString& target);

// The unit an import into a new project writes to: the project's first
// unit by code (the first gcgl row with a kind); nullopt when it has none.
std::optional<qint64> firstunit(db::Database& d);
// Whether a window of this program works on the file (an import never
// replaces such a file).
bool openinawindow(const QString& path);

// The project file a new-project import of `file` makes: the file's title
// with the extension .vxqd in 我的工程文件 of the program folder. An
// existing file of that name is replaced only after "生成[…]工程文件已存在!
// 是否替换?" (Yes), never while a window works on it; nullopt when the
// import ends here (told, or answered No).
std::optional<QString> newprojectpath(const QString& programfolder, const QString& file);

}  // namespace gj::exchange
