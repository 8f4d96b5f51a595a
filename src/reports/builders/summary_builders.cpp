// The cost summary builders: the unit summary's provisional total, rates in
// calculation texts, the fee budget by division, the single projects and
// divisions before a summary, and measure-cost rows without an amount.
#include "platform/numbers/numbers.h"
#include "reports/builders/budget_builders.h"
#include "reports/builders/budget_support.h"
#include "reports/builders/builder_helpers.h"

namespace gj::reports {

using budget::Cells;

void unitsummaryprovisional(BuildContext& ctx) {
    Cells c(ctx);
    if (!c.has(QStringLiteral("暂估价")) || c.rows() < 1) return;
    if (c.text(1, QStringLiteral("计算方法")).compare(QStringLiteral("zjf"), Qt::CaseInsensitive) != 0) return;
    c.put(1, QStringLiteral("暂估价"), budget::parametertext(ctx.report, QStringLiteral("zdj")));
}

void ratesubstitution(BuildContext& ctx) {
    Cells c(ctx);
    if (!c.has(QStringLiteral("计算方法"))) return;
    for (int r = 1; r <= c.rows(); ++r) {
        const QString t = c.text(r, QStringLiteral("计算方法"));
        const qsizetype at = t.indexOf(QStringLiteral("$f"), 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        QString rate = c.text(r, QStringLiteral("费率"));
        if (rate.startsWith(QLatin1Char('.'))) {
            rate.prepend(QLatin1Char('0'));
            c.put(r, QStringLiteral("费率"), rate);
        }
        c.put(r, QStringLiteral("计算方法"), t.left(at) + rate + t.mid(at + 2));
    }
}

void costbudgettable(BuildContext& ctx) {
    db::Database* db = budget::projectdb(ctx);
    Cells c(ctx);
    const bool sheet10 = ctx.query.contains(QStringLiteral("='10'"));
    const int sheet = sheet10 ? 10 : 1;
    const std::optional<double> base =
        budget::parameternumber(ctx.report, sheet10 ? QStringLiteral("jzjf") : QStringLiteral("zjf"));
    const QString perkm = budget::parametertext(ctx.report, QStringLiteral("jzmj"));
    const std::optional<double> length = num::numberOf(perkm);

    // The division columns 费用1 … 费用K stand side by side among the fields.
    int first = -1, lastfee = -1;
    for (int f = 0; f < ctx.report.fieldcount(); ++f) {
        const QString name = ctx.report.fieldname(f);
        if (name.contains(QStringLiteral("费用"))) lastfee = f;
        if (name == QStringLiteral("费用1")) first = f;
    }
    if (first < 0) return;
    const int count = lastfee - first + 1;
    QList<int> feecolumns;  // buffer column of 费用k (0: none)
    for (int k = 1; k <= count; ++k) feecolumns << c.headercolumn(QStringLiteral("费用%1").arg(k));
    const int total = c.headercolumn(QStringLiteral("合计"));
    const int share = c.headercolumn(QStringLiteral("比例"));
    const int perunit = c.headercolumn(QStringLiteral("单位投资"));

    QList<double> sums(c.rows() + 1, 0.0);
    for (int k = 1; k <= count && db; ++k) {
        const auto division = budget::firstrow(
            *db,
            QStringLiteral("SELECT mc, %1 FROM tjb WHERE lbid = 2 AND zj = ? AND bg = ? AND glid = ?")
                .arg(budget::feevaluefields()),
            {QString::number(k), sheet, budget::unitvalue(ctx)});
        if (!division) continue;
        const QString name = splitnumberprefix(division->at(0).toString(),
                                               {QStringLiteral(" "), QStringLiteral("."), QStringLiteral("、"),
                                                QStringLiteral(")"), QStringLiteral("）")})
                                 .name;
        ctx.report.settitletext(QStringLiteral("费用%1").arg(k), name);
        const int col = feecolumns[k - 1];
        for (int r = 1; r <= c.rows(); ++r) {
            // The row's 序号 is its fee-row number: F1 … F40 only.
            const auto feerow = budget::idof(c.text(r, QStringLiteral("序号")));
            if (!feerow || *feerow < 1 || *feerow > budget::kFeeValueFields) continue;
            const auto value = budget::storednumber(division->at(int(*feerow)));
            if (!value) continue;
            if (col > 0) c.setat(r, col, budget::amount(*value));
            sums[r] += *value;
        }
    }
    for (int r = 1; r <= c.rows(); ++r) {
        c.setat(r, total, budget::amount(sums[r]));
        if (base && *base != 0) c.setat(r, share, budget::amount(sums[r] * 100 / *base));
        if (perkm.isEmpty())
            c.setat(r, perunit, budget::amount(sums[r]));
        else if (length && *length != 0)
            c.setat(r, perunit, budget::amount(sums[r] / *length));
    }

    const int lastrow = c.rows();
    const int shares = c.append();
    const int investment = c.append();
    c.put(shares, QStringLiteral("名称"), QStringLiteral("各项占总计(%)"));
    c.put(investment, QStringLiteral("名称"), QStringLiteral("单位投资(元/km)"));
    QList<int> columns = feecolumns;
    columns << c.column(QStringLiteral("合价"));
    for (const int col : columns) {
        const auto v = lastrow >= 1 ? num::numberOf(c.at(lastrow, col)) : std::nullopt;
        if (!v) continue;
        if (base && *base != 0) c.setat(shares, col, budget::amount(*v * 100 / *base));
        if (length && *length != 0) c.setat(investment, col, budget::amount(*v / *length));
    }
}

namespace {

// The unit the project states its measure in (the building area or the
// line length, jzmj of its information): the last bracketed text of the
// measure's caption ("建筑面积(m2)" m2, "线路长度(km)" km); empty when the
// caption names none.
QString measureunit(db::Database& db) {
    const auto caption = budget::firstrow(db, QStringLiteral("SELECT mc FROM gcxx WHERE bl = 'jzmj' ORDER BY id"), {});
    if (!caption) return {};
    QString text = caption->at(0).toString().trimmed();
    text.replace(QStringLiteral("（"), QStringLiteral("(")).replace(QStringLiteral("）"), QStringLiteral(")"));
    if (!text.endsWith(QLatin1Char(')'))) return {};
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    return open < 0 ? QString() : text.mid(open + 1, text.size() - open - 2).trimmed();
}

}  // namespace

void projectsummaryrows(BuildContext& ctx) {
    db::Database* db = budget::projectdb(ctx);
    if (!db) return;
    Cells c(ctx);
    // The figures per measure are stated in yuan per the measure's unit:
    // the column's title names it ("经济指标(元/km)" over a line's length).
    if (ColumnDef* perunit = ctx.report.column(QStringLiteral("经济指标"))) {
        const QString unit = measureunit(*db);
        const qsizetype at = perunit->title.indexOf(QStringLiteral("(元/"));
        const qsizetype end = at < 0 ? -1 : perunit->title.indexOf(QLatin1Char(')'), at);
        if (!unit.isEmpty() && end > at)
            ctx.report.settitletext(perunit->name, perunit->title.left(at + 3) + unit + perunit->title.mid(end));
    }
    const std::optional<double> area = budget::parameternumber(ctx.report, QStringLiteral("JZMJ"));
    int at = 1;
    budget::eachrow(*db,
                    QStringLiteral("SELECT mc, hj, sbf, zgj FROM tjb WHERE bg = 1 AND glid = ? AND lb IN ('单项', '分部') "
                                   "ORDER BY syid"),
                    {budget::unitvalue(ctx)}, [&](const QVariantList& v) {
                        const NumberPrefix p = splitnumberprefix(
                            v[0].toString(),
                            {QStringLiteral(" "), QStringLiteral("、"), QStringLiteral(")"), QStringLiteral("）")});
                        const int r = at++;
                        c.insert(r);
                        c.put(r, QStringLiteral("序号"), p.prefix);
                        c.put(r, QStringLiteral("名称"), p.name.trimmed());
                        c.put(r, QStringLiteral("合价"), v[1]);
                        const auto hj = budget::storednumber(v[1]);
                        if (hj && area && *area != 0) c.put(r, QStringLiteral("经济指标"), *hj / *area);
                        c.put(r, QStringLiteral("设备购置费"), v[2]);
                        c.put(r, QStringLiteral("暂估价"), v[3]);
                    });
}

void zerofeerowfilter(BuildContext& ctx) {
    Cells c(ctx);
    if (!c.has(QStringLiteral("金额"))) return;
    for (int r = c.rows(); r >= 1; --r) {
        const QString amount = c.text(r, QStringLiteral("金额"));
        double v = 0;
        if (amount.isEmpty() || (num::isNumeric(amount, &v) && v == 0)) c.remove(r);
    }
}

}  // namespace gj::reports
