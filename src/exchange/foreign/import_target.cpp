#include "exchange/foreign/import_target.h"

#include "project/file_companions.h"
#include "project/project_copy.h"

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

}  // namespace gj::exchange
