// The total budget sheet: shares and indexes of the query's rows, then the
// heading rows of the unit (building works with their installation
// partners) put before them.
#include <QStringList>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_session.h"
#include "reports/builders/builder_helpers.h"
#include "reports/engine/report.h"
#include "reports/field_positions.h"
#include "reports/sheets/report_sheets.h"
#include "reports/sheets/sheet_buffer.h"

namespace gj::reports {

namespace sb = sheetbuffer;

namespace {

struct BudgetColumns {
    int number, name, kind, building, installation, equipment, other, total, index, share;
};

// A report parameter read as a number (a missing one or a text: 0).
double parameter(const Report& report, const QString& name) {
    if (!report.hasparameter(name)) return 0;
    if (report.parameterisnumber(name)) return report.parameternumber(name);
    return sb::valuenumber(report.parametertext(name).trimmed());
}

// Multiplies (or divides) a cell that holds a number; other cells stay.
void scale(grid::GridData& buffer, int row, int col, double factor) {
    double v = 0;
    if (sb::isnumber(buffer, row, col, &v)) sb::setnumber(buffer, row, col, v * factor);
}

}  // namespace

void sheettotalbudget(project::ProjectSession& session, grid::GridData& buffer, Report& report,
                      const FieldPositions& positions) {
    const QString title = report.title();
    const BudgetColumns col{positions.at(QStringLiteral("序号")),       positions.at(QStringLiteral("名称")),
                            positions.at(QStringLiteral("类别")),       positions.at(QStringLiteral("建筑工程费")),
                            positions.at(QStringLiteral("安装工程费")), positions.at(QStringLiteral("设备购置费")),
                            positions.at(QStringLiteral("其他费")),     positions.at(QStringLiteral("合价")),
                            positions.at(QStringLiteral("经济指标")),   positions.at(QStringLiteral("比例"))};
    const double S = title.contains(QStringLiteral("万元")) ? 10000.0 : 1.0;
    const bool staticinvestment = title.contains(QStringLiteral("静态"));
    const double T = parameter(report, staticinvestment ? QStringLiteral("JTZZJ") : QStringLiteral("XZZJ"));
    const double area = parameter(report, QStringLiteral("JZMJ"));
    const bool indexinwan = title.contains(QStringLiteral("单位投资万元"));

    // Phase 1: the query's rows. Below a 比例 or 指标 row of a 静态 report
    // the rows get no share.
    bool noshare = false;
    for (int r = 1; r < buffer.rowCount(); ++r) {
        const QString kind = sb::text(buffer, r, col.kind);
        if (kind == QStringLiteral("比例") || kind == QStringLiteral("指标")) {
            if (staticinvestment) noshare = true;
            for (int c : {col.building, col.installation, col.equipment, col.other}) scale(buffer, r, c, S);
            if (kind == QStringLiteral("比例")) {
                sb::setnumber(buffer, r, col.total, 100);
            } else if (title.contains(QStringLiteral("指标万元"))) {
                for (int c : {col.total, col.building, col.installation, col.equipment, col.other})
                    scale(buffer, r, c, 1.0 / S);
            } else {
                scale(buffer, r, col.total, S);
            }
            continue;
        }
        double total = 0;
        if (!sb::isnumber(buffer, r, col.total, &total)) continue;
        if (!noshare && T != 0) sb::setnumber(buffer, r, col.share, 100 * (total * S) / T);
        if (area != 0) sb::setnumber(buffer, r, col.index, indexinwan ? total / area : total * S / area);
    }

    // Phase 2: the heading rows of sheet 1, each with its partner of the
    // same name on sheet 10.
    if (!session.curunit || !session.projectdb || !session.projectdb->isOpen()) return;
    db::Database& db = *session.projectdb;
    const qint64 unit = *session.curunit;
    const int lo = session.optionflags[29] != 0 ? 0 : -1;  // 总预算表不显示总体工程
    const int hi = title.contains(QStringLiteral("显示单项")) ? 1 : 2;
    try {
        int j = 0;
        for (db::Recordset heading = db.query(
                 QStringLiteral("SELECT mc, hj, gcl, sbf FROM tjb WHERE lbid <= ? AND lbid > ? AND bg = 1 AND delb <= 2 "
                                "AND lb <> '清单' AND glid = ? ORDER BY syid"),
                 {hi, lo, unit});
             !heading.eof(); heading.moveNext(), ++j) {
            const int row = buffer.insertRows(j + 1);
            const QString fullname = heading.text(QStringLiteral("mc"));
            db::Recordset partner = db.query(
                QStringLiteral("SELECT hj, gcl, sbf FROM tjb WHERE lbid <= ? AND lbid > 0 AND bg = 10 AND mc = ? "
                               "AND glid = ? ORDER BY syid"),
                {hi, fullname, unit});
            if (partner.eof() && j == 0)
                partner = db.query(QStringLiteral("SELECT hj, gcl, sbf FROM tjb WHERE lbid <= ? AND lbid = 1 AND bg = 10 "
                                                  "AND glid = ? ORDER BY syid"),
                                   {hi, unit});
            const double h1 = heading.number(QStringLiteral("hj"));
            const double s1 = heading.number(QStringLiteral("gcl")) * heading.number(QStringLiteral("sbf"));
            double h2 = 0, s2 = 0;
            if (!partner.eof()) {
                h2 = partner.number(QStringLiteral("hj"));
                s2 = partner.number(QStringLiteral("gcl")) * partner.number(QStringLiteral("sbf"));
            }
            // "一、建筑工程" → 一 and 建筑工程; a blank goes first wherever it stands.
            const QStringList separators{QStringLiteral(" "), QStringLiteral("、"), QStringLiteral(")"),
                                         QStringLiteral("）")};
            const NumberPrefix split = splitnumberprefix(fullname, separators);
            bool separated = false;
            for (const QString& sep : separators) separated = separated || fullname.contains(sep);
            sb::settext(buffer, row, col.number, split.prefix);
            sb::settext(buffer, row, col.name, separated ? split.name.trimmed() : split.name);
            if (col.total == 0) continue;
            const double G = h1 + h2 + s1 + s2;
            sb::setnumber(buffer, row, col.total, G / S);
            if (T != 0) sb::setnumber(buffer, row, col.share, 100 * G / T);
            if (area != 0) sb::setnumber(buffer, row, col.index, indexinwan ? G / area / 10000 : G / area);
            sb::setnumber(buffer, row, col.building, h1 / S);
            sb::setnumber(buffer, row, col.installation, h2 / S);
            sb::setnumber(buffer, row, col.equipment, (s1 + s2) / S);
        }
    } catch (const db::DbError&) {
        // A damaged row table leaves the headings written so far.
    }
}

}  // namespace gj::reports
