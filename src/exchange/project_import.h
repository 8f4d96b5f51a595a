#pragma once
// Data taken from another project file, which is opened read-only in the
// side slot:
// - whole units (the dialog Frmdrxm, 导入工程项目): readunits gives the
//   other file's unit tree, importunits adds the ticked units to the
//   session's tree, filled from that file;
// - rows of its item sheets (the dialog Frmgcl, 导入工程数据): loadgc holds
//   the file open until closegc, importrows lists a unit's sheet rows and
//   importchosen pastes the chosen ones with everything under them into the
//   session's current sheet.
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "platform/db/table_source.h"

namespace gj::project {
class ProjectSession;
class SideSlot;
}  // namespace gj::project

namespace gj::exchange {

struct ImportUnit {
    qint64 stid = 0;
    QString syid;  // three characters a level
    QString name;
    double zj = 0;
    QString lb;  // the kind of a unit; empty for a grouping node
    int level() const { return int(syid.size()) / 3; }
};

// The unit tree of a project file, by syid; the file is opened read-only in
// the side slot only while it is read. Empty, with the refusal told, when
// the file is no readable project; empty, with `cancelled` set, when the
// user cancelled at the file's password.
QList<ImportUnit> readunits(const QString& file, bool* cancelled = nullptr);

// A node of the other file's tree as the user ticked it.
struct UnitPick {
    qint64 stid = 0;
    QString name;
    bool ticked = false;
    QList<UnitPick> children;
};
// Adds the ticked nodes to the session's unit tree, beside its selected
// node, the ticked tree rebuilt level by level: a ticked node with children
// in the other file becomes a grouping node and the ticked nodes below it
// go under it; a ticked node without children becomes a unit filled from
// `file`; the ticked nodes below an unticked one stand where it would have.
// A refusal of the tree is shown and that node (with what is below it)
// is passed over. When anything was ticked the selected unit is loaded
// again; with nothing ticked nothing is asked (not even a locked file's
// password) and 0 comes back. Returns the nodes added.
// The units go in as one: `watch` is told the rows copied out of the rows
// of every ticked unit, and answering true stops the import with the
// project, its tree and its current unit as they were (kImportStopped is
// told; 0 is returned).
int importunits(project::ProjectSession& session, const QString& file, const QList<UnitPick>& roots,
                const db::ReadWatch& watch = {});

// What the import dialog Frmgcl holds while it is open: its caption, its
// tag ("1" while it holds a file), the file open in the side slot, its
// units and the unit chosen.
struct ImportSource {
    ImportSource();
    ~ImportSource();
    ImportSource(ImportSource&&) noexcept;
    ImportSource& operator=(ImportSource&&) noexcept;
    QString caption;
    QString tag;
    QString file;
    QList<ImportUnit> units;
    qint64 unit = 0;
    std::unique_ptr<project::SideSlot> side;
};
ImportSource& importsource();

// Frmgcl.loadgc(file): the file is checked and opened read-only in the side
// slot, where it stays until closegc; its units are read and the first one
// with a kind is chosen. False, with the refusal told, when the file is no
// readable project.
bool loadgc(const QString& file);
// The dialog closes: the side slot is given back and the tag cleared.
void closegc();

struct ImportRow {
    QString deh, lb, mc, dw;
    double gcl = 0, dj = 0, hj = 0;
    qint64 id = 0;
    int lbid = 0;
};
// The rows of sheet `sheet` (1 or 10) of a unit of the file loadgc holds,
// in sheet order.
QList<ImportRow> importrows(qint64 unit, int sheet);

// The rows `ids` of the held file (with everything under them) pasted into
// the session's current item sheet at its cursor; `lastrow` is the last
// row of the dialog's list. Returns the rows written. `watch` is told the
// rows pasted out of all; answering true stops the import with the sheet
// as it was (kImportStopped is told; nullopt is returned).
std::optional<int> importchosen(project::ProjectSession& session, const QList<qint64>& ids, int lastrow,
                                const db::ReadWatch& watch = {});
QString importedmessage(int rows);

}  // namespace gj::exchange
