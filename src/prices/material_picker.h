#pragma once
// The material picker (Frmjg) as data: a quota library's material chapters
// (cjsyb) and the materials of one chapter, from which the quota library
// window takes materials for a quota item's composition. Only what the
// quota library window uses so far: opening a library, listing a chapter
// by its heading, and handing over the picked row.
#include <QList>
#include <QString>
#include <memory>

#include "libraries/quota_library_window.h"
#include "platform/grid/grid_data.h"

namespace gj::db {
class Database;
}

namespace gj::prices {

struct PickerChapter {
    QString sybid;
    QString text;
    int parent = -1;  // index in chapters(); -1 top level
};

class MaterialPicker {
public:
    MaterialPicker();
    ~MaterialPicker();

    // dkdek: opens the library (read only) and builds its material chapter
    // tree; false when the file is no quota library.
    bool dkdek(const QString& path);
    bool chaptersempty() const { return m_chapters.isEmpty(); }
    const QList<PickerChapter>& chapters() const { return m_chapters; }

    // xz(1, heading): lists the materials of the chapter with that heading,
    // codes in column 1.
    void xz(int kind, const QString& heading);
    grid::GridData& list() { return *m_list; }
    // Makes the first row whose code begins with code current; false none.
    bool selectcode(const QString& code);
    // The material of a list row.
    libraries::PickedMaterial picked(int row) const;

    // "定" while the picker serves the quota library window.
    QString tag;

private:
    std::unique_ptr<db::Database> m_db;
    QList<PickerChapter> m_chapters;
    std::unique_ptr<grid::GridData> m_list;
};

}  // namespace gj::prices
