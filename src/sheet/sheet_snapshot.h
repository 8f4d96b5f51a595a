#pragma once
// The rows of one item sheet of a unit kept as they stood, so that a
// command that replaced them (an import) can be taken back as one step:
// every tjb row of the sheet (its top row too) and every detail record
// keyed by their ids (kDetailTables), with their own ids and stids.
//
// Promises:
// - taken inside the caller's transaction, before the rows change;
// - put back in one transaction: the sheet's rows as they are now go with
//   their detail records, the kept rows return under their own ids (no id
//   or stid is ever given to another row, so none is taken), the sheet is
//   rolled up and laid out again; a failure changes nothing and is told;
// - the project's price list (cjb) and mix contents (cjphb) keep what the
//   rows of the project still use; a resource only the rows taken away used
//   (whatever the command, or a resource summary built while they stood,
//   added or changed of it: a new code, a main-material mark, a name or
//   price) is put back as it was before the command, or goes when the
//   price list did not hold it;
// - a row of the unit's other sheets that the sheet order put under a 单项
//   row taken away (tjb.fbid) stands under the one it stood under before,
//   or none when it came later;
// - then the unit is brought up to date from the rows put back (loadjs
//   full): its totals, variables, fee tables, fee and project summaries
//   are those the rows give, the figures they had before the command.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace gj::db {
class Database;
}
namespace gj::project {
class ProjectSession;
}

namespace gj::sheet {

struct SheetSnapshot {
    qint64 unit = 0;
    int sheet = 0;      // 1, 10 or 19 (tjb.bg)
    int shownrows = 0;  // the rows the sheet showed under its top row
    QString caption;    // the sheet's tab caption (分部分项 …)
    QString command;    // what replaced the rows (导入 …)
    struct Table {
        QString name;
        QStringList columns;
        QList<QVariantList> rows;
    };
    QList<Table> tables;     // tjb first, then the detail tables
    QList<Table> pricelist;  // the whole of cjb and cjphb
    Table enclosing;         // id and fbid of the unit's rows of the other sheets
};

// The caption of the tab that shows sheet 1, 10 or 19 in the window, as the
// project names it (选项页), else its usual name.
QString sheetcaption(const project::ProjectSession& session, int sheet);

// The sheet `sheet` of the session's current unit as it stands; shownrows
// from its grid. Throws db::DbError.
SheetSnapshot takesheetsnapshot(project::ProjectSession& session, int sheet, const QString& command);

// Puts the kept rows back as the sheet's rows (see above). False when it
// failed (told; nothing changed).
bool restoresheetsnapshot(project::ProjectSession& session, const SheetSnapshot& snapshot);

inline const QString kRestoreFailed = QStringLiteral("未能恢复本表原来的数据，本表未作修改。");

}  // namespace gj::sheet
