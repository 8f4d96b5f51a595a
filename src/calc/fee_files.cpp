#include "calc/fee_files.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "sheet/detail_grids.h"

#include <QColor>

namespace gj::calc {

namespace {

const QString kFylist = QStringLiteral("fylist");

bool ready(const project::ProjectSession& s) { return s.projectdb && s.projectdb->isOpen() && s.curunit; }

}  // namespace

QString feefileid(double id) { return QString::number(id, 'g', 15); }

FeeFileLists feefilelists(db::Database& db, qint64 unit) {
    FeeFileLists out;
    out.summaries.append({QStringLiteral("默认取费"), QStringLiteral("0")});
    if (!db.hasTable(kFylist)) return out;
    try {
        for (db::Recordset rs = db.query(
                 QStringLiteral("SELECT id, mc FROM fylist WHERE lb <> -1 AND glid = ? ORDER BY id"), {unit});
             !rs.eof(); rs.moveNext())
            out.programs.append({rs.text(QStringLiteral("mc")), feefileid(rs.number(QStringLiteral("id")))});
        if (!out.programs.isEmpty()) {
            out.sheetdropdown = QStringLiteral("0\t不取费|");
            for (const FeeFileItem& p : out.programs)
                out.sheetdropdown += p.id + QLatin1Char('\t') + p.name + QLatin1Char('|');
        }
        for (db::Recordset rs = db.query(
                 QStringLiteral("SELECT id, mc FROM fylist WHERE lb = -1 AND glid = ? ORDER BY id"), {unit});
             !rs.eof(); rs.moveNext()) {
            const QString id = feefileid(rs.number(QStringLiteral("id")));
            if (id == QStringLiteral("0"))
                out.summaries.first().name = rs.text(QStringLiteral("mc"));
            else
                out.summaries.append({rs.text(QStringLiteral("mc")), id});
        }
    } catch (const db::DbError&) {
        // An unreadable list shows what could be read.
    }
    return out;
}

QString xszjb(project::ProjectSession& s, const QString& fy) {
    const QString notfound = QStringLiteral("没有找到子目取费文件");
    if (!ready(s)) return notfound;
    db::Database& d = *s.projectdb;
    const QString id = fy.trimmed() == QStringLiteral("0") ? QString::number(s.cursheet) : fy.trimmed();
    if (grid::GridData* g = s.window.mstj(6); g && d.hasTable(QStringLiteral("zjb"))) {
        g->setColCount(16);
        if (sheet::gridfromsql(d, *g,
                               QStringLiteral("SELECT mc1, mc, gs, note, fl1, fl2, fl3, fl4, je, dh, dh1, st, \"row\", "
                                              "LayerID, stid FROM zjb WHERE fy = ? AND glid = ? ORDER BY LayerID"),
                               1, {id, *s.curunit})) {
            const int first = g->fixedRows(), last = g->rowCount() - 1;
            if (last >= first) g->setBackColor(grid::CellRange{first, 5, last, 8}, QColor(255, 255, 200));
            g->setColHidden(13, true);
        }
    }
    bool numeric = false;
    const double number = id.toDouble(&numeric);  // a text that is no number names no file
    if (!numeric || !d.hasTable(kFylist)) return notfound;
    try {
        db::Recordset rs = d.query(QStringLiteral("SELECT mc FROM fylist WHERE id = ? AND glid = ?"),
                                   {number, *s.curunit});
        if (!rs.eof()) return rs.text(QStringLiteral("mc"));
    } catch (const db::DbError&) {
    }
    return notfound;
}

FeeFileLists loadfylist(project::ProjectSession& s) {
    if (!ready(s)) return {};
    FeeFileLists lists = feefilelists(*s.projectdb, *s.curunit);
    if (!lists.programs.isEmpty()) {
        for (int n : {1, 10})
            if (grid::GridData* g = s.window.mstj(n); g && g->colCount() > 6) g->setColComboList(6, lists.sheetdropdown);
        xszjb(s, QString::number(s.curfeefile));
    }
    return lists;
}

}  // namespace gj::calc
