/*
 * Works on the per-period quantities in tjb and turns the period amounts of gcxx into chart data.
 * A period name is first looked up with periodcolumn, and the quoted name it returns goes into the
 * SQL. The tree of rows follows from their order by syid on a sheet (bg) and their level lbid;
 * rowsunder reads it forwards, divisionof backwards. setperiodquantity and adjustperiod use these
 * to spread a share over a whole 分部, each in one transaction.
 */
#include "tools/progress/progress_quantities.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "tools/progress/progress_file.h"

namespace gj::tools {

namespace {

const QString kTable = QStringLiteral("tjb");

// The period columns of the quantity table, quoted.
QStringList periodcolumns(db::Database& progress) {
    QStringList out;
    const QList<db::ColumnInfo> cols = progress.columns(kTable);
    // Periods are told from fixed fields by position alone, so kProgressFixedFields has to match
    // the columns that divideperiods creates.
    for (int i = int(kProgressFixedFields.size()); i < cols.size(); ++i) out << db::quoteIdentifier(cols[i].name);
    return out;
}

// The ids of the rows under row `id`: after it on its sheet (by syid), up
// to the next row at its level or above.
QVariantList rowsunder(db::Database& progress, qint64 id) {
    QVariantList out;
    db::Recordset head = progress.query(QStringLiteral("SELECT bg, syid, lbid FROM tjb WHERE id = ?"), {id});
    if (head.eof()) return out;
    const double level = head.number(QStringLiteral("lbid"));
    for (db::Recordset rs = progress.query(QStringLiteral("SELECT id, lbid FROM tjb WHERE bg = ? AND syid > ? "
                                                          "ORDER BY syid"),
                                           {head.field(QStringLiteral("bg")), head.field(QStringLiteral("syid"))});
         !rs.eof(); rs.moveNext()) {
        // With levels 1, 2, 3, 1 on a sheet, the first row has the next two under it, and the
        // second 1 ends the search.
        if (rs.number(QStringLiteral("lbid")) <= level) break;
        out << rs.field(QStringLiteral("id"));
    }
    return out;
}

// The 分部 row `id` stands in: itself, or its nearest ancestor of that kind
// (before it on its sheet, at a level above); nullopt without one.
std::optional<qint64> divisionof(db::Database& progress, qint64 id) {
    db::Recordset row = progress.query(QStringLiteral("SELECT bg, syid, lbid, lb FROM tjb WHERE id = ?"), {id});
    if (row.eof()) return std::nullopt;
    if (row.text(QStringLiteral("lb")).trimmed() == QStringLiteral("分部")) return id;
    double level = row.number(QStringLiteral("lbid"));
    for (db::Recordset rs = progress.query(QStringLiteral("SELECT id, lbid, lb FROM tjb WHERE bg = ? AND syid < ? "
                                                          "ORDER BY syid DESC"),
                                           {row.field(QStringLiteral("bg")), row.field(QStringLiteral("syid"))});
         !rs.eof() && level > 0; rs.moveNext()) {
        // Walking back, a row is an ancestor only if its level is below the lowest one reached so
        // far. For a row at level 3 preceded by levels 1, 2, 3, 2, 3, these are the nearer 2 and
        // the 1; the other rows belong to neighbouring branches.
        if (rs.number(QStringLiteral("lbid")) >= level) continue;
        if (rs.text(QStringLiteral("lb")).trimmed() == QStringLiteral("分部"))
            return rs.field(QStringLiteral("id")).toLongLong();
        level = rs.number(QStringLiteral("lbid"));
    }
    return std::nullopt;
}

// total × `factor` into the period column `col` of the rows `ids`.
void share(db::Database& progress, const QString& col, const QVariantList& ids, double factor) {
    // The product is taken from each row's own gcl; a row whose gcl is NULL gets NULL.
    for (const QVariant& id : ids)
        progress.execute(QStringLiteral("UPDATE tjb SET %1 = gcl * ? WHERE id = ?").arg(col), {factor, id});
}

}  // namespace

QString progressgridsql(int mode) {
    return mode == 0 ? QStringLiteral("SELECT * FROM tjb WHERE lbid < 2 ORDER BY bg, syid")
                     : QStringLiteral("SELECT * FROM tjb ORDER BY bg, syid");
}

std::optional<QString> periodcolumn(db::Database& progress, const QString& period) {
    if (period.isEmpty() || !progress.hasTable(kTable)) return std::nullopt;
    const QList<db::ColumnInfo> cols = progress.columns(kTable);
    // Starting after the fixed fields keeps a period name such as gcl from reaching a project
    // column. Case is ignored, as SQLite does for column names, and the table's own spelling is
    // returned.
    for (int i = int(kProgressFixedFields.size()); i < cols.size(); ++i)
        if (cols[i].name.compare(period, Qt::CaseInsensitive) == 0) return db::quoteIdentifier(cols[i].name);
    return std::nullopt;
}

bool setperiodquantity(db::Database& progress, qint64 id, const QString& period, const QString& text) {
    const std::optional<QString> col = periodcolumn(progress, period);
    if (!col) return false;
    QVariant value;
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> n = num::numberOf(text.trimmed());
        if (!n) return false;
        value = *n;
    }
    db::Recordset row = progress.query(QStringLiteral("SELECT lb FROM tjb WHERE id = ?"), {id});
    if (row.eof()) return false;
    const bool division = row.text(QStringLiteral("lb")).trimmed() == QStringLiteral("分部");
    db::Transaction tx(progress);
    progress.execute(QStringLiteral("UPDATE tjb SET %1 = ? WHERE id = ?").arg(*col), {value, id});
    // On a 分部 the number is a share, not a quantity: 0.3 stays in its own cell, and the rows under
    // it get 0.3 × their gcl in place of what they had. Clearing the 分部 leaves the rows under it
    // alone.
    if (division && !value.isNull()) share(progress, *col, rowsunder(progress, id), value.toDouble());
    tx.commit();
    return true;
}

QMap<qint64, double> adjustperiod(db::Database& progress, const QList<qint64>& ids, const QString& period,
                                  double factor, bool bychapter) {
    QMap<qint64, double> shown;
    const std::optional<QString> col = periodcolumn(progress, period);
    if (!col) return shown;
    // The leading 0 lets each column be added as " + …", and ifnull keeps one empty period from
    // turning the whole sum into NULL.
    QString periodsum = QStringLiteral("0");
    for (const QString& c : periodcolumns(progress)) periodsum += QStringLiteral(" + ifnull(%1, 0)").arg(c);
    db::Transaction tx(progress);
    for (const qint64 id : ids) {
        db::Recordset row = progress.query(
            QStringLiteral("SELECT lbid, lb, ifnull(gcl, 0) AS total, %1 AS done FROM tjb WHERE id = ?")
                .arg(periodsum),
            {id});
        if (row.eof()) continue;
        if (row.number(QStringLiteral("lbid")) <= 0) continue;
        if (row.text(QStringLiteral("lb")).trimmed() == QStringLiteral("费用")) continue;
        const double total = row.number(QStringLiteral("total"));
        // The row is written only if the sum stays below its quantity. With a total of 100 and 60
        // already in the period columns, a factor of 0.3 passes (90 < 100) and 0.4 does not (100
        // is not below 100). The chosen period's present value is part of the 60.
        if (!(factor * total + row.number(QStringLiteral("done")) < total)) continue;
        if (bychapter) {
            // The test above looks at the chosen row alone, while the share goes to its 分部 and the
            // rows under that. Without a 分部 the row itself takes that place.
            const qint64 division = divisionof(progress, id).value_or(id);
            share(progress, *col, QVariantList{division} + rowsunder(progress, division), factor);
        } else
            progress.execute(QStringLiteral("UPDATE tjb SET %1 = ? WHERE id = ?").arg(*col), {factor * total, id});
        shown.insert(id, factor * total);
    }
    tx.commit();
    return shown;
}

QStringList periodlabels(const QStringList& names) {
    QStringList out;
    QString lastyear;
    bool first = true;
    const QString year = QStringLiteral("年");
    for (const QString& name : names) {
        const int at = int(name.indexOf(year));
        if (at < 0) {
            out << name;
        } else {
            const QString y = name.left(at);
            // The year is shown only where it changes: 10年11月, 10年12月, 11年1月 become 10年11月, 12月,
            // 11年1月.
            if (first || y != lastyear) {
                out << name;
                lastyear = y;
            } else {
                out << name.mid(at + 1);
            }
        }
        first = false;
    }
    return out;
}

ProgressChart progresschart(db::Database& progress, bool bycost) {
    ProgressChart chart;
    struct Field {
        QString name;
        QString sql;
    };
    const QList<Field> fields =
        bycost ? QList<Field>{{QStringLiteral("计划收入"), QStringLiteral("jd")},
                              {QStringLiteral("实际收入"), QStringLiteral("gq")},
                              {QStringLiteral("计划成本"), QStringLiteral("jhcb")},
                              {QStringLiteral("实际成本"), QStringLiteral("sjcb")},
                              {QStringLiteral("工程利润"), QStringLiteral("ifnull(gq, 0) - ifnull(sjcb, 0)")}}
               : QList<Field>{{QStringLiteral("计划"), QStringLiteral("jd")},
                              {QStringLiteral("实际"), QStringLiteral("gq")},
                              {QStringLiteral("收款"), QStringLiteral("fk")},
                              {QStringLiteral("未收"), QStringLiteral("sk")}};
    QString select = QStringLiteral("SELECT mc, zj");
    for (int i = 0; i < fields.size(); ++i)
        select += QStringLiteral(", ifnull(%1, 0) AS v%2").arg(fields[i].sql).arg(i);
    select += QStringLiteral(" FROM gcxx ORDER BY syid, rowid");
    for (const Field& f : fields) chart.series.append({f.name, {}});
    QList<double> running(fields.size(), 0.0);
    QStringList names;
    bool first = true;
    for (db::Recordset rs = progress.query(select); !rs.eof(); rs.moveNext()) {
        // divideperiods writes the same project total into each zj, so the first row serves for
        // the maximum.
        if (first) chart.maximum = rs.number(QStringLiteral("zj"));
        first = false;
        names << rs.text(QStringLiteral("mc"));
        for (int i = 0; i < fields.size(); ++i) {
            const double v = rs.number(QStringLiteral("v%1").arg(i));
            running[i] += v;
            // The points are running totals. The first series gets one in each period, the others
            // only where the period has an amount: a gq of 100, 0, 50 gives 100, no point, 150.
            if (i == 0 || v != 0)
                chart.series[i].values.append(running[i]);
            else
                chart.series[i].values.append(std::nullopt);
        }
    }
    chart.labels = periodlabels(names);
    return chart;
}

// The number before the dash is not the position in the list: 14 stands at index 10 and 16 at
// index 11.
QStringList charttypes() {
    return {QStringLiteral("0-3D柱形图"), QStringLiteral("1-2D矩形图"), QStringLiteral("2-3D线形图"),
            QStringLiteral("3-2D线形图"), QStringLiteral("4-3D区域图"), QStringLiteral("5-2D区域图"),
            QStringLiteral("6-3D步骤图"), QStringLiteral("7-2D步骤图"), QStringLiteral("8-3D组合图"),
            QStringLiteral("9-2D组合图"), QStringLiteral("14-2D饼形图"), QStringLiteral("16-XY散形图")};
}

}  // namespace gj::tools
