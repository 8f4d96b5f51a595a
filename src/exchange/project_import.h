#pragma once
// The import of items from another project file (the dialog Frmgcl,
// 导入工程数据) as far as it goes yet: loadgc opens the other file
// read-only in the side slot and reads its unit tree, which the dialog
// shows; taking units or items over is not built, and the dialog says so.
#include <QList>
#include <QString>

namespace gj::exchange {

inline const QString kImportNotBuilt =
    QStringLiteral("从其他工程文件导入数据的功能尚未提供，本工程未作改动。");

struct ImportUnit {
    qint64 stid = 0;
    QString syid;  // three characters a level
    QString name;
    int level() const { return int(syid.size()) / 3; }
};

// What the import dialog holds between showings (it is hidden, not
// unloaded, after use): its caption, its tag ("1" once it holds a file),
// the file and that file's units.
struct ImportSource {
    QString caption;
    QString tag;
    QString file;
    QList<ImportUnit> units;
};
ImportSource& importsource();

// Frmgcl.loadgc(file): the file is checked and opened read-only in the side
// slot, its units (gcgl, by syid) read, and the slot given back. False,
// with the refusal told, when the file is no readable project.
bool loadgc(const QString& file);

}  // namespace gj::exchange
