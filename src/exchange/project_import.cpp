#include "exchange/project_import.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <new>

#include "calc/load_services.h"
#include "exchange/foreign/import_report.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/messages.h"
#include "platform/ui/out_of_memory.h"
#include "project/password.h"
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

// How far the copy of the ticked units has come: the rows of the units
// already copied and those of the unit being copied, out of the rows of
// every ticked unit (counted in the other file beforehand).
struct UnitsProgress {
    const db::ReadWatch& watch;
    QHash<qint64, qint64> rows;  // rows of each unit of the other file
    qint64 total = 0;
    qint64 done = 0;
    // Asked between units; throws db::ReadStopped when a stop was asked.
    void between() const {
        if (watch && watch(done, total)) throw db::ReadStopped();
    }
    // The watch the copy of one unit is told its rows through.
    db::ReadWatch within() {
        if (!watch) return {};
        return [this](qint64 unitdone, qint64) { return watch(done + unitdone, total); };
    }
};

void countrows(const QString& file, const QList<UnitPick>& nodes, UnitsProgress& progress) {
    if (!progress.watch) return;
    try {
        db::Database other;
        other.open(file, db::OpenMode::ReadOnly);
        for (db::Recordset rs = other.query(QStringLiteral("SELECT glid, count(*) FROM tjb GROUP BY glid")); !rs.eof();
             rs.moveNext())
            progress.rows.insert(rs.field(0).toLongLong(), rs.field(1).toLongLong());
    } catch (const db::DbError&) {
        // The copy tells what is wrong with the file; the bar counts units.
    }
    const std::function<void(const QList<UnitPick>&)> add = [&](const QList<UnitPick>& picks) {
        for (const UnitPick& n : picks) {
            if (n.ticked && n.children.isEmpty()) progress.total += qMax<qint64>(progress.rows.value(n.stid), 1);
            add(n.children);
        }
    };
    add(nodes);
}

void place(project::ProjectSession& s, const QString& file, const QList<UnitPick>& nodes, Place& at,
           QList<qint64>& units, int& added, bool& ticked, UnitsProgress& progress) {
    project::UnitTree& tree = s.window.unittree;
    for (const UnitPick& n : nodes) {
        if (!n.ticked) {
            place(s, file, n.children, at, units, added, ticked, progress);
            continue;
        }
        ticked = true;
        const bool group = !n.children.isEmpty();
        if (at.anchor >= 0) tree.select(at.anchor);
        progress.between();
        const std::optional<qint64> id =
            group ? project::addprojectnode(s, at.kind, n.name, QString(), std::nullopt, 1)
                  : project::addprojectnode(s, at.kind, n.name, file, n.stid, 1, progress.within());
        if (!group) progress.done += qMax<qint64>(progress.rows.value(n.stid), 1);
        if (!id) continue;  // the refusal was shown
        ++added;
        if (!group) units << *id;
        const int handle = tree.find(QStringLiteral("i") + QString::number(*id));
        // The next node follows it as its last sibling (beside an empty
        // unit a unit with a source file would go under it).
        at = Place{handle, 1};
        if (group) {
            Place inner{handle, 4};
            place(s, file, n.children, inner, units, added, ticked, progress);
        }
    }
}

}  // namespace

QList<ImportUnit> readunits(const QString& file, bool* cancelled) {
    if (cancelled) *cancelled = false;
    try {
        project::SideSlot side = project::windowslots().openside(file);
        // A locked project shows nothing of itself without its password.
        if (project::checkprojectpassword(side.db(), false) == project::PasswordCheck::Cancelled) {
            if (cancelled) *cancelled = true;
            return {};
        }
        return unitsof(side.db());
    } catch (const project::ProjectError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
    } catch (const std::bad_alloc&) {
        ui::tell(ui::outofmemoryreading(file, ui::kProjectUnchanged), ui::Style::Exclamation);
    }
    return {};
}

int importunits(project::ProjectSession& s, const QString& file, const QList<UnitPick>& roots,
                const db::ReadWatch& watch) {
    if (!s.projectdb || !s.projectdb->isOpen()) return 0;
    // Nothing ticked: nothing to add, and nothing to ask.
    const std::function<bool(const QList<UnitPick>&)> anyticked = [&](const QList<UnitPick>& picks) {
        for (const UnitPick& n : picks)
            if (n.ticked || anyticked(n.children)) return true;
        return false;
    };
    if (!anyticked(roots)) return 0;
    project::UnitTree& tree = s.window.unittree;
    // What a stop puts back besides the database: the tree's nodes and
    // selection, and the current unit.
    const QList<int> nodes = tree.collection();
    const int selected = tree.selected();
    const std::optional<qint64> unit = s.curunit;
    // A locked project asks for its password before any node is added (once,
    // not once for every unit copied from it): a cancel adds nothing.
    const project::PasswordsGiven given;
    try {
        db::Database other;
        other.open(file, db::OpenMode::ReadOnly);
        if (project::checkprojectpassword(other, false) == project::PasswordCheck::Cancelled) return 0;
    } catch (const db::DbError& e) {
        ui::tell(e.message(), ui::Style::Exclamation);
        return 0;
    }
    UnitsProgress progress{watch, {}, 0, 0};
    countrows(file, roots, progress);
    Place at{tree.isEmpty() ? -1 : selected, 2};
    QList<qint64> units;  // the units added with their data
    int added = 0;
    bool ticked = false;
    // What a stop, or memory running out, puts back besides the database.
    const auto takeback = [&] {
        const QSet<int> kept(nodes.cbegin(), nodes.cend());
        for (int handle : tree.collection())
            if (!kept.contains(handle)) tree.remove(handle);
        tree.select(selected);
        s.curunit = unit;
    };
    try {
        // The units go in as one: a stop takes every one of them back.
        db::Transaction tx(*s.projectdb);
        place(s, file, roots, at, units, added, ticked, progress);
        progress.between();
        tx.commit();
    } catch (const db::ReadStopped&) {
        takeback();
        ui::tell(kImportStopped, ui::Style::Information);
        return 0;
    } catch (const std::bad_alloc&) {
        takeback();
        ui::tell(ui::outofmemoryreading(file, ui::kProjectUnchanged), ui::Style::Exclamation);
        return 0;
    }
    if (ticked) project::loadxm(s);
    if (!units.isEmpty()) {
        // Each unit's fee tables as the other file last stored them need not
        // be what its rows give: every unit added works its own out, and the
        // nodes above them total what they hold.
        calc::bringunitsuptodate(s, true, units);
        try {
            project::rolluptree(*s.projectdb);
        } catch (const db::DbError& e) {
            ui::tellfailure(e);
        }
    }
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
        // A locked project lists and gives nothing without its password.
        if (project::checkprojectpassword(s.side->db(), false) == project::PasswordCheck::Cancelled) {
            s.side.reset();
            return false;
        }
        s.units = unitsof(s.side->db());
    } catch (const project::ProjectError& e) {
        s.side.reset();
        ui::tellfailure(e);
        return false;
    } catch (const db::DbError& e) {
        s.side.reset();
        ui::tellfailure(e);
        return false;
    } catch (const std::bad_alloc&) {
        s.side.reset();
        ui::tell(ui::outofmemoryreading(file, ui::kProjectUnchanged), ui::Style::Exclamation);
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

std::optional<int> importchosen(project::ProjectSession& session, const QList<qint64>& ids, int lastrow,
                                const db::ReadWatch& watch) {
    ImportSource& s = importsource();
    if (!s.side || ids.isEmpty()) return 0;
    const int sheet = session.curgrid == 1 || session.curgrid == 10 || session.curgrid == 19 ? session.curgrid
                                                                                              : session.cursheet;
    sheet::copyfromside(s.side->db(), sheet, lastrow, ids);
    const sheet::RowsPasted pasted = sheet::pasterows(session, watch);
    sheet::clearcopybuffer();
    if (pasted.stopped) {
        ui::tell(kImportStopped, ui::Style::Information);
        return std::nullopt;
    }
    return pasted.rows;
}

QString importedmessage(int rows) {
    return QStringLiteral("共成功导入子目！计[") + QString::number(rows) + QStringLiteral("]条");
}

}  // namespace gj::exchange
