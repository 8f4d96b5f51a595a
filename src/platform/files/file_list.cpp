/*
 * Keeps a folder, a pattern and the names that matched at the last reading. Setting the folder or
 * the pattern reads the folder at once; later changes on disk show after refresh(). file1() hands
 * out one list shared by its callers, so a path set by one is seen by the next.
 */
#include "platform/files/file_list.h"

#include <QDir>

namespace gj::files {

void FileList::setpath(const QString& folder) {
    m_path = folder;
    refresh();
}

void FileList::setpattern(const QString& pattern) {
    m_pattern = pattern.trimmed().isEmpty() ? QStringLiteral("*.*") : pattern.trimmed();
    refresh();
}

void FileList::refresh() {
    m_names.clear();
    // The old selection counted entries of the old list, so each reading drops it.
    m_index = -1;
    if (m_path.isEmpty()) return;
    const QDir dir(m_path);
    if (!dir.exists()) return;
    QStringList filters;
    for (const QString& p : m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString f = p.trimmed();
        // "*.*" is every file, also one without a point in its name.
        filters << (f == QLatin1String("*.*") ? QStringLiteral("*") : f);
    }
    m_names = dir.entryList(filters, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString FileList::name(int i) const { return i >= 0 && i < m_names.size() ? m_names.at(i) : QString(); }

QString FileList::filepath(int i) const {
    const QString n = name(i);
    return n.isEmpty() ? QString() : QDir(m_path).filePath(n);
}

void FileList::setlistindex(int i) { m_index = i >= 0 && i < m_names.size() ? i : -1; }

FileList& file1() {
    static FileList list;
    return list;
}

}  // namespace gj::files
