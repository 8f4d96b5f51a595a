// Sheets that complete a list from the unit's summaries: the measures list
// (the measures sheet's items, then the 总价措施 lines of the measure
// tables) and the amounts of the project summary by kind of works.
#include <QStringList>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "platform/numbers/numbers.h"
#include "project/project_session.h"
#include "reports/base_words.h"
#include "reports/sheets/report_sheets.h"
#include "reports/sheets/sheet_buffer.h"

namespace gj::reports {

namespace sb = sheetbuffer;

namespace {

// A line of a measure table: a row that is neither a total row nor the
// head of rows below it, with a name.
struct FeeLine {
    QString layer, code, name, unit, base, formula;
    QVariant quantity, price, rate, amount;
};

std::vector<FeeLine> feelines(db::Database& db, const QString& table, qint64 unit) {
    std::vector<FeeLine> all;
    const bool coded = table == QStringLiteral("csxmb");
    db::Recordset rs =
        db.query(QStringLiteral("SELECT LayerID, %1, mc, dw, gcl, dj, gs, gs1, fl, je FROM %2 "
                                "WHERE syid = ? AND coalesce(hj, 0) = 0 ORDER BY LayerID, id, rowid")
                     .arg(coded ? QStringLiteral("deh") : QStringLiteral("''"), db.quotedTable(table)),
                 {unit});
    for (; !rs.eof(); rs.moveNext()) {
        FeeLine l;
        l.layer = rs.text(QStringLiteral("LayerID"));
        l.code = rs.field(1).toString();
        l.name = rs.text(QStringLiteral("mc"));
        l.unit = rs.text(QStringLiteral("dw"));
        l.formula = rs.text(QStringLiteral("gs"));
        l.base = rs.text(QStringLiteral("gs1")).trimmed();
        l.quantity = rs.field(QStringLiteral("gcl"));
        l.price = rs.field(QStringLiteral("dj"));
        l.rate = rs.field(QStringLiteral("fl"));
        l.amount = rs.field(QStringLiteral("je"));
        if (!l.name.trimmed().isEmpty()) all.push_back(std::move(l));
    }
    // A row with rows below it only sums them.
    std::vector<FeeLine> out;
    for (const FeeLine& l : all) {
        bool head = false;
        for (const FeeLine& other : all)
            if (!l.layer.isEmpty() && other.layer.size() > l.layer.size() && other.layer.startsWith(l.layer))
                head = true;
        if (!head) out.push_back(l);
    }
    return out;
}

}  // namespace

void sheetmeasurelines(project::ProjectSession& session, grid::GridData& buffer) {
    if (!session.projectdb || !session.projectdb->isOpen() || !session.curunit) return;
    db::Database& db = *session.projectdb;
    const int codecol = sb::column(buffer, QStringLiteral("项目编码"));
    const int namecol = sb::column(buffer, QStringLiteral("项目名称"));
    const int unitcol = sb::column(buffer, QStringLiteral("计量单位"));
    const int quantitycol = sb::column(buffer, QStringLiteral("工程量"));
    const int pricecol = sb::column(buffer, QStringLiteral("综合单价"));
    const int basecol = sb::column(buffer, QStringLiteral("计算基础"));
    const int ratecol = sb::column(buffer, QStringLiteral("费率"));
    const int amountcol = sb::column(buffer, QStringLiteral("合价"));
    const int kindcol = sb::column(buffer, QStringLiteral("类别"));
    if (namecol == 0 || amountcol == 0) return;
    std::vector<FeeLine> lines;
    BaseWords names(db, *session.curunit);
    for (const QString& table : {QStringLiteral("csxmb"), QStringLiteral("qtcsf")}) try {
            names.uselines(table);
            for (FeeLine& l : feelines(db, table, *session.curunit)) {
                l.base = names.base(l.base, l.formula);
                lines.push_back(std::move(l));
            }
        } catch (const db::DbError&) {
            // A project without the table has no such lines.
        }
    if (lines.empty()) return;
    // The lines priced by a base and a rate under a heading of their own.
    const int heading = buffer.appendRow();
    sb::settext(buffer, heading, namecol, QStringLiteral("总价措施项目"));
    sb::settext(buffer, heading, kindcol, QStringLiteral("分部"));
    for (const FeeLine& l : lines) {
        const int r = buffer.appendRow();
        sb::settext(buffer, r, codecol, l.code);
        sb::settext(buffer, r, namecol, l.name);
        sb::settext(buffer, r, unitcol, l.unit);
        // A line priced by quantity and unit price, not by a rate, shows them.
        if (sb::valuenumber(l.rate) == 0 && sb::valuenumber(l.price) != 0) {
            sb::settext(buffer, r, quantitycol, sb::valuetext(l.quantity));
            sb::settext(buffer, r, pricecol, sb::valuetext(l.price));
        }
        sb::settext(buffer, r, basecol, l.base);
        sb::settext(buffer, r, ratecol, sb::valuetext(l.rate));
        sb::settext(buffer, r, amountcol, sb::valuetext(l.amount));
        sb::settext(buffer, r, kindcol, QStringLiteral("费用"));
    }
}

void sheetprojectsummary(project::ProjectSession& session, grid::GridData& buffer) {
    if (!session.projectdb || !session.projectdb->isOpen()) return;
    db::Database& db = *session.projectdb;
    const int codecol = sb::column(buffer, QStringLiteral("syid"));
    const int cols[] = {sb::column(buffer, QStringLiteral("建筑工程费")),
                        sb::column(buffer, QStringLiteral("安装工程费")),
                        sb::column(buffer, QStringLiteral("设备购置费"))};
    const int othercol = sb::column(buffer, QStringLiteral("其他费"));
    const int totalcol = sb::column(buffer, QStringLiteral("合计"));
    if (codecol == 0 || totalcol == 0) return;
    // Each unit project (a row with none below it): its total, and its
    // building, installation and equipment parts as the last total row of
    // its project summary splits them.
    struct Unit {
        QString code;
        double total = 0;
        double parts[3] = {0, 0, 0};
    };
    std::vector<Unit> units;
    try {
        db::Recordset rs = db.query(QStringLiteral(
            "SELECT stid, syid, zj FROM gcgl AS g WHERE NOT EXISTS (SELECT 1 FROM gcgl AS c WHERE "
            "length(c.syid) > length(g.syid) AND substr(c.syid, 1, length(g.syid)) = g.syid) ORDER BY syid"));
        for (; !rs.eof(); rs.moveNext()) {
            Unit u;
            u.code = rs.text(QStringLiteral("syid"));
            u.total = sb::valuenumber(rs.field(QStringLiteral("zj")));
            db::Recordset split = db.query(
                QStringLiteral(
                    "SELECT jzf, azf, sbf FROM xmb WHERE glid = ? AND (coalesce(hj, 0) <> 0 OR lb = '合计') "
                    "ORDER BY coalesce(hj, 0) <> 0 DESC, LayerID DESC LIMIT 1"),
                {rs.field(QStringLiteral("stid"))});
            if (!split.eof())
                for (int k = 0; k < 3; ++k) u.parts[k] = sb::valuenumber(split.field(k));
            units.push_back(u);
        }
    } catch (const db::DbError&) {
        return;
    }
    // A row sums the units at and below it; what its parts leave of its
    // total is other cost.
    for (int r = 1; r < buffer.rowCount(); ++r) {
        const QString code = sb::text(buffer, r, codecol);
        if (code.isEmpty()) continue;
        double total = 0, parts[3] = {0, 0, 0};
        for (const Unit& u : units) {
            if (!u.code.startsWith(code)) continue;
            total += u.total;
            for (int k = 0; k < 3; ++k) parts[k] += u.parts[k];
        }
        double other = total;
        for (int k = 0; k < 3; ++k) {
            parts[k] = num::roundHalfEven(parts[k], 2);
            other -= parts[k];
            sb::setnumber(buffer, r, cols[k], parts[k]);
        }
        sb::setnumber(buffer, r, othercol, num::roundHalfEven(other, 2));
        sb::setnumber(buffer, r, totalcol, num::roundHalfEven(total, 2));
    }
}

}  // namespace gj::reports
