#include "exchange/foreign/import_target.h"

#include <QFileInfo>

#include "platform/db/recordset.h"
#include "project/file_companions.h"
#include "project/project_copy.h"
#include "project/project_session.h"
#include "project/window_slots.h"

namespace gj::exchange {

QString importingnameof(const QString& target) { return project::companionpath(target, QStringLiteral("importing")); }

NewProjectFile::NewProjectFile(const QString& templatefile, const QString& target)
    : m_target(target), m_temp(importingnameof(target)) {
    // What a killed import left goes first.
    project::removedatabasefile(m_temp);
    project::copyprojectfile(templatefile, m_temp);
    m_db = std::make_unique<db::Database>();
    try {
        m_db->open(m_temp, db::OpenMode::ReadWrite);
    } catch (...) {
        m_db.reset();
        project::removedatabasefile(m_temp);
        throw;
    }
}

NewProjectFile::~NewProjectFile() {
    if (m_db) m_db->close();
    if (!m_placed) project::removedatabasefile(m_temp);
}

void NewProjectFile::place() {
    m_db->close();
    try {
        project::copyprojectfile(m_temp, m_target);
    } catch (...) {
        project::removedatabasefile(m_temp);
        throw;
    }
    m_placed = true;
    project::removedatabasefile(m_temp);
}

std::optional<qint64> firstunit(db::Database& d) {
    for (db::Recordset rs = d.query(QStringLiteral("SELECT stid, lb FROM gcgl ORDER BY syid")); !rs.eof(); rs.moveNext())
        if (!rs.text(QStringLiteral("lb")).trimmed().isEmpty()) return qint64(rs.number(QStringLiteral("stid")));
    return std::nullopt;
}

bool openinawindow(const QString& path) {
    const QString target = QFileInfo(path).absoluteFilePath();
    project::WindowSlots& windows = project::windowslots();
    for (int i = 0; i < project::WindowSlots::kSlotCount; ++i) {
        const project::ProjectSession* s = windows.session(i);
        if (s && !s->projectpath.isEmpty() && QFileInfo(s->projectpath).absoluteFilePath() == target) return true;
    }
    return false;
}

}  // namespace gj::exchange
