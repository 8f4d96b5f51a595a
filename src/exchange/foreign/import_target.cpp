/*
 * Prepares the place a foreign import writes to and answers the questions that come before it:
 * which path, whether it may be replaced, and which unit receives the rows. For a new project the
 * caller first obtains a path, then constructs the file object, writes through its database,
 * commits, and calls place() last. Leaving out place() discards the work.
 */
#include "exchange/foreign/import_target.h"

#include <QDir>
#include <QFileInfo>

#include "platform/common/shared_procedures.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/ui/messages.h"
#include "project/file_companions.h"
#include "project/project_copy.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::exchange {

QString importingnameof(const QString& target) { return project::companionpath(target, QStringLiteral("importing")); }

NewProjectFile::NewProjectFile(const QString& templatefile, const QString& target)
    : m_target(target), m_temp(importingnameof(target)) {
    // Held while the import runs: the start-up cleaning of another program
    // removes only what a killed import left.
    if (!m_lock.acquire(project::importinglockof(m_temp)))
        throw project::CopyError(target, QStringLiteral("另一个程序正在导入这个工程，请稍后再试。"));
    // What a killed import left goes first.
    project::removedatabasefile(m_temp);
    project::copyprojectfile(templatefile, m_temp);
    m_db = std::make_unique<db::Database>();
    // A constructor that throws gets no destructor call, so the temporary file has to be removed
    // here. The database object goes first, so that nothing holds the file when it is deleted.
    try {
        m_db->open(m_temp, db::OpenMode::ReadWrite);
    } catch (...) {
        m_db.reset();
        project::removedatabasefile(m_temp);
        throw;
    }
}

// The body runs before the members are destroyed, so the lock is still held while the temporary
// file is removed.
NewProjectFile::~NewProjectFile() {
    if (m_db) m_db->close();
    if (!m_placed) project::removedatabasefile(m_temp);
}

void NewProjectFile::place() {
    // The database has to be closed before its file is copied, so db() is of no use after this
    // call.
    m_db->close();
    try {
        project::copyprojectfile(m_temp, m_target);
    } catch (...) {
        project::removedatabasefile(m_temp);
        throw;
    }
    // Set only once the copy has succeeded.
    m_placed = true;
    project::removedatabasefile(m_temp);
}

std::optional<qint64> firstunit(db::Database& d) {
    // Rows with a blank lb are passed over, so the result may not be the first row by syid.
    for (db::Recordset rs = d.query(QStringLiteral("SELECT stid, lb FROM gcgl ORDER BY syid")); !rs.eof(); rs.moveNext())
        if (!rs.text(QStringLiteral("lb")).trimmed().isEmpty()) return qint64(rs.number(QStringLiteral("stid")));
    return std::nullopt;
}

bool openinawindow(const QString& path) {
    const QString target = QFileInfo(path).absoluteFilePath();
    project::WindowSlots& windows = project::windowslots();
    for (int i = 0; i < project::WindowSlots::kSlotCount; ++i) {
        // A slot may have no session, and a session may have no project path; neither can match.
        const project::ProjectSession* s = windows.session(i);
        if (s && !s->projectpath.isEmpty() && QFileInfo(s->projectpath).absoluteFilePath() == target) return true;
    }
    return false;
}

std::optional<QString> newprojectpath(const QString& programfolder, const QString& file) {
    const QString title = common::filetitle(file);
    const auto path = files::ProgramFolder::fileIn(QDir(programfolder).filePath(QStringLiteral("我的工程文件")),
                                                   title + QStringLiteral(".vxqd"));
    // An empty title is refused too, since it would give a file named by its extension alone.
    if (title.isEmpty() || !path) {
        ui::tell(QStringLiteral("造价文件[%1]的文件名不能作为工程名，未导入。").arg(QDir::toNativeSeparators(file)),
                 ui::Style::Exclamation);
        return std::nullopt;
    }
    if (!common::fileexists(*path)) return path;
    if (ui::ask(QStringLiteral("生成[") + title + QStringLiteral("]工程文件已存在!是否替换?"), ui::Style::QuestionExclamation) !=
        ui::Answer::Yes)
        return std::nullopt;
    // Asked only after the user agreed to replace, and only for a file that exists, so a fresh
    // name is returned without either question.
    if (openinawindow(*path)) {
        ui::tell(QStringLiteral("工程文件[%1]已在窗口中打开，不能替换，请先关闭它。").arg(QDir::toNativeSeparators(*path)),
                 ui::Style::Exclamation);
        return std::nullopt;
    }
    return path;
}

}  // namespace gj::exchange
