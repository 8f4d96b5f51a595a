#pragma once
// A file list box as data (File1 of the open-file dialog): a folder and a
// pattern, and after refresh the names of the folder's files that match,
// in name order. The open-file dialog shows one; every part of the program
// may use the program's one list (file1()) as a file lister, whether or not
// the dialog is shown.
#include <QString>
#include <QStringList>

namespace gj::files {

class FileList {
public:
    // The folder listed; an empty or missing folder lists nothing.
    QString path() const { return m_path; }
    void setpath(const QString& folder);
    // Patterns separated by ";" ("*.vxjf", "*.tkq;*.qfmd"), matched without
    // case; empty means "*.*".
    QString pattern() const { return m_pattern; }
    void setpattern(const QString& pattern);
    // Reads the folder again.
    void refresh();

    int count() const { return int(m_names.size()); }
    // The name of entry i (no folder); empty outside 0 … count() - 1.
    QString name(int i) const;
    const QStringList& names() const { return m_names; }
    // The full path of entry i.
    QString filepath(int i) const;

    // The entry selected (-1 for none).
    int listindex() const { return m_index; }
    void setlistindex(int i);

private:
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    QStringList m_names;
    int m_index = -1;
};

// The program's one file list, File1 of the open-file dialog.
FileList& file1();

}  // namespace gj::files
