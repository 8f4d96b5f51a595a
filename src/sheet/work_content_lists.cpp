// The drop-down lists of an item sheet's code column: the work contents of
// a bill and the guide quotas (清单指引) of a work content, from the
// window's bill rule library and the guide table of its quota library.
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/grid_events.h"
#include "sheet/refresh_row.h"

namespace gj::sheet {

namespace {

// Null unless the bill library is open and the session has a project database, since billitem uses
// projectdb without checking it again.
db::Database* billlibrary(project::ProjectSession& s) {
    db::Database* d = s.libraries.billlibdb.get();
    return d && d->isOpen() && s.projectdb ? d : nullptr;
}

// The bill item (qdxm.xmid) of the library code of tjb row id.
QVariant billitem(project::ProjectSession& s, db::Database& bills, qint64 id) {
    const QVariant debh = s.projectdb->scalar(QStringLiteral("select debh from tjb where id=?"), {id});
    if (!debh.isValid()) return {};
    return bills.scalar(QStringLiteral("select xmid from qdxm where bh=?"), {debh.toString()});
}

}  // namespace

// Offers the work contents of the current row's bill item, with the cell's present text put first.
// A cell holding A and contents B and C gives "|A|B|C|".
void fillworkcontentlist(project::ProjectSession& session, int gridindex) {
    grid::GridData* g = session.window.mstj(gridindex);
    db::Database* bills = billlibrary(session);
    if (!g || !bills) return;
    const int row = g->currentRow();
    try {
        // The current row must itself lead to a bill item: its id gives the tjb code, and that
        // code the xmid. A row without an id is looked up as 0.
        const QVariant xmid = billitem(session, *bills, gridrowid(*g, row).value_or(0));
        if (!xmid.isValid()) return;
        QString list = QLatin1Char('|') + g->text(row, g->currentCol()) + QLatin1Char('|');
        for (db::Recordset rs = bills->query(QStringLiteral("select mc from gznr where xmid=?"), {xmid}); !rs.eof();
             rs.moveNext())
            list += rs.text(QStringLiteral("mc")) + QLatin1Char('|');
        // Set only after every record is read, so a database error on the way leaves the column's
        // earlier list standing.
        g->setColComboList(2, list);
    } catch (const db::DbError&) {
    }
}

// Goes from the content row up to its bill, from the bill's item and the content's name to nrid,
// then through the guides to quota codes. Any step that finds nothing returns early and leaves the
// column's list as it was.
void fillquotaguidelist(project::ProjectSession& session, int contentrow, int gridindex) {
    grid::GridData* g = session.window.mstj(gridindex);
    db::Database* bills = billlibrary(session);
    if (!g || !bills || contentrow < g->fixedRows() || contentrow >= g->rowCount()) return;
    const int parent = g->parentNode(contentrow);
    // Only a row directly under a 清单 row counts as a work content here.
    if (parent < 0 || g->text(parent, 3) != QStringLiteral("清单")) return;
    const QString guidetable = session.libraries.guidetable();
    db::Database* quotas = session.libraries.quotalibdb.get();
    if (guidetable.isEmpty() || !quotas || !quotas->isOpen()) return;
    try {
        const QVariant xmid = billitem(session, *bills, gridrowid(*g, parent).value_or(0));
        if (!xmid.isValid()) return;
        // Contents are found by name within one bill item, so the text in column 4 must equal
        // gznr.mc.
        const QVariant nrid = bills->scalar(QStringLiteral("select nrid from gznr where xmid=? and mc=?"),
                                            {xmid, g->text(contentrow, 4)});
        if (!nrid.isValid()) return;
        const QString version = session.libraries.billlibversion;
        // The library version decides both table and key: V3.0 guides hang on the bill item, the
        // others on the work content. An unlisted version falls back to zyxm.
        db::Recordset guides =
            version == QStringLiteral("V5.0")   ? bills->query(QStringLiteral("select * from zyxm2 where nrid=?"), {nrid})
            : version == QStringLiteral("V4.0") ? bills->query(QStringLiteral("select * from zyxm1 where nrid=?"), {nrid})
            : version == QStringLiteral("V3.0") ? bills->query(QStringLiteral("select * from newzyxm where xmid=?"), {xmid})
                                                : bills->query(QStringLiteral("select * from zyxm where nrid=?"), {nrid});
        // The table name is made from the library's integer key only.
        const QString byguide = QStringLiteral("select deh from %1 where zyid=?").arg(guidetable);
        QString list = QStringLiteral("|");
        QStringList listed;
        for (; !guides.eof(); guides.moveNext()) {
            // In V5.0 the guide table is keyed by the bill item, so several zyxm2 rows read the
            // same quotas again and the listed check drops the repeats.
            const QVariant zyid = version == QStringLiteral("V5.0") ? xmid : guides.field(QStringLiteral("zyid"));
            for (db::Recordset d = bills->query(byguide, {zyid}); !d.eof(); d.moveNext()) {
                // The guide table is read through the bill library and deb through the quota
                // library, so each code takes its own query instead of a join. Codes absent from
                // deb are skipped.
                db::Recordset q =
                    quotas->query(QStringLiteral("select deh, mc, dw from deb where deh=?"), {d.text(QStringLiteral("deh"))});
                if (q.eof()) continue;
                const QString deh = q.text(QStringLiteral("deh"));
                // A quota the guides name more than once is offered once.
                if (listed.contains(deh)) continue;
                listed << deh;
                list += deh + QLatin1Char('\t') + q.text(QStringLiteral("mc")) + QLatin1Char('\t') +
                        q.text(QStringLiteral("dw")) + QLatin1Char('|');
            }
        }
        // A length of 1 is just the opening bar, meaning no quota was found.
        if (list.size() > 1) g->setColComboList(2, list);
    } catch (const db::DbError&) {
    }
}

}  // namespace gj::sheet
