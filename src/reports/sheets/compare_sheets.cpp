// Comparison sheets: the project summary of every unit (or every fee
// summary of the unit or the project) side by side, one slot of columns
// each.
#include <QStringList>
#include <vector>

#include "calc/fee_files.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "reports/engine/report.h"
#include "reports/sheets/report_sheets.h"
#include "reports/sheets/sheet_buffer.h"

namespace gj::reports {

namespace sb = sheetbuffer;

namespace {

constexpr int kSlots = 8;

// The first row of a summary line matched by name (and base, when the line
// has one and a row carries it), read from `sql` with the key values first.
db::Recordset summaryline(db::Database& db, const QString& sql, QVariantList keys, const QString& name,
                          const QString& base) {
    if (!base.isEmpty()) {
        QVariantList params = keys;
        params << name << base;
        db::Recordset rs = db.query(sql + QStringLiteral(" AND gs = ? ORDER BY id"), params);
        if (!rs.eof()) return rs;
    }
    keys << name;
    return db.query(sql + QStringLiteral(" ORDER BY id"), keys);
}

// What the status band says of the units or fee files that found no slot.
QString leftout(const QString& what, const QStringList& names) {
    if (names.isEmpty()) return {};
    return QStringLiteral("只能并列%1个%2，未列出：%3").arg(kSlots).arg(what, names.join(QStringLiteral("、")));
}

void totals(grid::GridData& buffer, const int (&amounts)[kSlots + 1], int totalcol) {
    for (int r = 1; r < buffer.rowCount(); ++r) {
        double sum = 0;
        for (int k = 1; k <= kSlots; ++k) sum += sb::number(buffer, r, amounts[k]);
        sb::setnumber(buffer, r, totalcol, sum);
    }
}

}  // namespace

QString sheetcostcompare(project::ProjectSession& session, grid::GridData& buffer, Report& report) {
    if (!session.projectdb || !session.projectdb->isOpen()) return {};
    db::Database& db = *session.projectdb;
    const double divisor = report.title().contains(QStringLiteral("万元")) ? 10000.0 : 1.0;
    const int namecol = sb::column(buffer, QStringLiteral("名称"));
    const int basecol = sb::column(buffer, QStringLiteral("计算基数"));
    const int totalcol = sb::column(buffer, QStringLiteral("金额"));
    int amounts[kSlots + 1] = {};
    for (int k = 1; k <= kSlots; ++k) amounts[k] = sb::column(buffer, QStringLiteral("金额%1").arg(k));
    // The ratio rows (各项费用比例): each unit's, and the whole's, is the
    // 100 % its project summary shows, not a sum. The index rows (单位投资,
    // a unit's total over its own size) add up to nothing: over several
    // units the whole's is left empty (one unit's is the project's).
    std::vector<bool> ratio(size_t(buffer.rowCount()), false);
    std::vector<bool> index(size_t(buffer.rowCount()), false);

    QStringList missed;
    int k = 1;
    try {
        for (db::Recordset node = db.query(QStringLiteral("SELECT stid, mc FROM gcgl ORDER BY syid")); !node.eof();
             node.moveNext()) {
            const QVariant unit = node.field(QStringLiteral("stid"));
            // A unit takes a slot only when its project summary has a positive subtotal.
            if (db.query(QStringLiteral("SELECT je FROM xmb WHERE je > 0 AND hj <> 0 AND glid = ?"), {unit}).eof())
                continue;
            const QString unitname = node.text(QStringLiteral("mc"));
            if (k > kSlots) {
                missed << unitname;
                continue;
            }
            const QString slot = QStringLiteral("金额%1").arg(k);
            if (ColumnDef* col = report.column(slot)) {
                col->title = unitname;
                col->visible = true;
            }
            for (int r = 1; r < buffer.rowCount(); ++r) {
                db::Recordset line =
                    summaryline(db, QStringLiteral("SELECT je, lb FROM xmb WHERE glid = ? AND mc = ?"),
                                {unit}, sb::text(buffer, r, namecol), sb::text(buffer, r, basecol));
                if (line.eof()) continue;
                if (line.text(QStringLiteral("lb")) == QStringLiteral("比例")) {
                    ratio[size_t(r)] = true;
                    sb::setnumber(buffer, r, amounts[k], 100);
                } else if (!line.isNull(QStringLiteral("je"))) {
                    if (line.text(QStringLiteral("lb")) == QStringLiteral("指标")) index[size_t(r)] = true;
                    sb::setnumber(buffer, r, amounts[k], sb::valuenumber(line.field(0)) / divisor);
                }
            }
            ++k;
        }
    } catch (const db::DbError&) {
        // A damaged summary leaves the slots filled so far.
    }
    for (int unused = k; unused <= kSlots; ++unused)
        if (ColumnDef* col = report.column(QStringLiteral("金额%1").arg(unused))) col->visible = false;
    totals(buffer, amounts, totalcol);
    for (int r = 1; r < buffer.rowCount(); ++r) {
        if (ratio[size_t(r)]) sb::setnumber(buffer, r, totalcol, 100);
        if (index[size_t(r)] && k > 2) sb::settext(buffer, r, totalcol, QString());
    }
    return leftout(QStringLiteral("单位工程"), missed);
}

QString sheetfeecompare(project::ProjectSession& session, grid::GridData& buffer, Report& report) {
    if (!session.projectdb || !session.projectdb->isOpen()) return {};
    db::Database& db = *session.projectdb;
    const int namecol = sb::column(buffer, QStringLiteral("名称"));
    const int basecol = sb::column(buffer, QStringLiteral("计算基数"));
    const int totalcol = sb::column(buffer, QStringLiteral("合计"));
    int amounts[kSlots + 1] = {};
    int rates[kSlots + 1] = {};
    for (int k = 1; k <= kSlots; ++k) {
        amounts[k] = sb::column(buffer, QStringLiteral("金额%1").arg(k));
        rates[k] = sb::column(buffer, QStringLiteral("费率%1").arg(k));
    }

    // A "项目" report compares the fee summaries of every unit, any other
    // those of the current unit: each unit's default summary (默认取费, or
    // the name it was given) and its own summary files, as its fee summary
    // tab lists them.
    const bool wholeproject = report.title().contains(QStringLiteral("项目")) || !session.curunit;
    QStringList missed;
    int k = 1;
    try {
        QList<qint64> units;
        if (wholeproject)
            for (db::Recordset rs = db.query(QStringLiteral("SELECT DISTINCT glid FROM hzb ORDER BY glid"));
                 !rs.eof(); rs.moveNext())
                units << rs.field(0).toLongLong();
        else
            units << *session.curunit;
        for (const qint64 unit : units)
            for (const calc::FeeFileItem& summary : calc::feefilelists(db, unit).summaries) {
                const QVariant file = summary.id.toDouble();
                if (db.query(QStringLiteral(
                                 "SELECT je FROM hzb WHERE je > 0 AND hj <> 0 AND syid = ? AND glid = ?"),
                             {file, unit})
                        .eof())
                    continue;
                if (k > kSlots) {
                    missed << summary.name;
                    continue;
                }
                const QString cell = QStringLiteral("项目名称%1").arg(k);
                report.settitletext(cell, summary.name);
                report.settitlevisible(cell, true);
                for (int r = 1; r < buffer.rowCount(); ++r) {
                    db::Recordset line = summaryline(
                        db, QStringLiteral("SELECT fl, je FROM hzb WHERE syid = ? AND glid = ? AND mc = ?"),
                        {file, unit}, sb::text(buffer, r, namecol), sb::text(buffer, r, basecol));
                    if (line.eof()) continue;
                    sb::settext(buffer, r, rates[k], sb::valuetext(line.field(0)));
                    sb::settext(buffer, r, amounts[k], sb::valuetext(line.field(1)));
                }
                ++k;
            }
    } catch (const db::DbError&) {
        // A damaged summary leaves the slots filled so far.
    }
    for (int unused = k; unused <= kSlots; ++unused)
        report.settitlevisible(QStringLiteral("项目名称%1").arg(unused), false);
    totals(buffer, amounts, totalcol);
    return leftout(QStringLiteral("取费文件"), missed);
}

}  // namespace gj::reports
