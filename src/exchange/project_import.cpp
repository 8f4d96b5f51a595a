#include "exchange/project_import.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/messages.h"
#include "project/project_error.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "project/unit_tree.h"
#include "project/window_slots.h"
#include "sheet/row_clipboard.h"

namespace gj::exchange {
namespace {

QList<ImportUnit> unitsof(db::Database& d) {
    QList<ImportUnit> units;
    for (db::Recordset rs = d.query(QStringLiteral("SELECT stid, syid, mc, zj, lb FROM gcgl ORDER BY syid, stid"));
         !rs.eof(); rs.moveNext())
        units.append({rs.field(0).toLongLong(), rs.field(1).toString(), rs.field(2).toString(), rs.field(3).toDouble(),
                      rs.field(4).toString()});
    return units;
}

// Where the next node goes: beside or under a node of the session's tree.
struct Place {
    int anchor = -1;  // tree handle
    int kind = 2;     // 2 beside it, 4 under it
};

void place(project::ProjectSession& s, const QString& file, const QList<UnitPick>& nodes, Place& at, int& added,
           bool& ticked) {
    project::UnitTree& tree = s.window.unittree;
    for (const UnitPick& n : nodes) {
        if (!n.ticked) {
            place(s, file, n.children, at, added, ticked);
            continue;
        }
        ticked = true;
        const bool group = !n.children.isEmpty();
        if (at.anchor >= 0) tree.select(at.anchor);
        const std::optional<qint64> id =
            group ? project::addprojectnode(s, at.kind, n.name, QString(), std::nullopt, 1)
                  : project::addprojectnode(s, at.kind, n.name, file, n.stid, 1);
        if (!id) continue;  // the refusal was shown
        ++added;
        const int handle = tree.find(QStringLiteral("i") + QString::number(*id));
        // The next node follows it as its last sibling (beside an empty
        // unit a unit with a source file would go under it).
        at = Place{handle, 1};
        if (group) {
            Place inner{handle, 4};
            place(s, file, n.children, inner, added, ticked);
        }
    }
}

}  // namespace

QList<ImportUnit> readunits(const QString& file) {
    try {
        project::SideSlot side = project::windowslots().openside(file);
        return unitsof(side.db());
    } catch (const project::ProjectError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
    }
    return {};
}

int importunits(project::ProjectSession& s, const QString& file, const QList<UnitPick>& roots) {
    if (!s.projectdb || !s.projectdb->isOpen()) return 0;
    Place at{s.window.unittree.isEmpty() ? -1 : s.window.unittree.selected(), 2};
    int added = 0;
    bool ticked = false;
    place(s, file, roots, at, added, ticked);
    if (ticked) project::loadxm(s);
    return added;
}

ImportSource::ImportSource() = default;
ImportSource::~ImportSource() = default;
ImportSource::ImportSource(ImportSource&&) noexcept = default;
ImportSource& ImportSource::operator=(ImportSource&&) noexcept = default;

ImportSource& importsource() {
    static ImportSource source;
    return source;
}

bool loadgc(const QString& file) {
    closegc();
    ImportSource& s = importsource();
    try {
        s.side.reset(new project::SideSlot(project::windowslots().openside(file)));
        s.units = unitsof(s.side->db());
    } catch (const project::ProjectError& e) {
        s.side.reset();
        ui::tellfailure(e);
        return false;
    } catch (const db::DbError& e) {
        s.side.reset();
        ui::tellfailure(e);
        return false;
    }
    s.file = file;
    s.unit = 0;
    for (const ImportUnit& u : s.units)
        if (!u.lb.trimmed().isEmpty()) {
            s.unit = u.stid;
            break;
        }
    return true;
}

void closegc() {
    ImportSource& s = importsource();
    s.side.reset();
    s.tag.clear();
    s.file.clear();
    s.units.clear();
    s.unit = 0;
}

QList<ImportRow> importrows(qint64 unit, int sheet) {
    QList<ImportRow> rows;
    ImportSource& s = importsource();
    if (!s.side) return rows;
    try {
        for (db::Recordset rs = s.side->db().query(
                 QStringLiteral("SELECT deh, lb, mc, dw, gcl, dj, hj, id, lbid FROM tjb WHERE bg = ? AND glid = ? "
                                "ORDER BY syid, id1"),
                 {sheet, unit});
             !rs.eof(); rs.moveNext())
            rows.append({rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString(), rs.field(3).toString(),
                         rs.field(4).toDouble(), rs.field(5).toDouble(), rs.field(6).toDouble(),
                         rs.field(7).toLongLong(), rs.field(8).toInt()});
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
    }
    return rows;
}

int importchosen(project::ProjectSession& session, const QList<qint64>& ids, int lastrow) {
    ImportSource& s = importsource();
    if (!s.side || ids.isEmpty()) return 0;
    const int sheet = session.curgrid == 1 || session.curgrid == 10 || session.curgrid == 19 ? session.curgrid
                                                                                              : session.cursheet;
    sheet::copyfromside(s.side->db(), sheet, lastrow, ids);
    const sheet::RowsPasted pasted = sheet::pasterows(session);
    sheet::clearcopybuffer();
    return pasted.rows;
}

QString importedmessage(int rows) {
    return QStringLiteral("共成功导入子目！计[") + QString::number(rows) + QStringLiteral("]条");
}

}  // namespace gj::exchange
