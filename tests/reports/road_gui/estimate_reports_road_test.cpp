// The shipped reports over the priced demo estimate, typed through the
// window (app/road_gui/demo_estimate.h): each report clicked in the report
// tab's catalogue and shown in its viewer, its figures compared with what
// the sheets, the fee summary and the project summary show.
#include <QMap>
#include <vector>

#include "../rendered_report.h"
#include "app/road_gui/demo_estimate.h"
#include "platform/numbers/numbers.h"

using namespace gj;

namespace {

class EstimateReports : public test::DemoEstimate {
protected:
    // The text a sheet's grid shows for a row's field (its column found by
    // the layout's field name).
    QString shown(int sheet, qint64 id, const char* field) {
        const int col = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = %1 AND gs = '%2'")
                                       .arg(sheet)
                                       .arg(QLatin1String(field))));
        const int row = rowat(sheet, id);
        EXPECT_GE(row, 0) << "row " << id << " not on sheet " << sheet;
        return row < 0 ? QString() : data(sheet).text(row, col);
    }
    // The first column of a query's rows, as ids.
    QList<qint64> ids(const QString& sql, const QVariantList& params) {
        QList<qint64> out;
        for (db::Recordset rs = session()->projectdb->query(sql, params); !rs.eof(); rs.moveNext())
            out << rs.field(0).toLongLong();
        return out;
    }
    // The texts of the named boxes of a page.
    static QMap<QString, QString> boxes(const reports::Page& page) {
        QMap<QString, QString> out;
        for (const reports::PageItem& item : page.items)
            if (!item.name.isEmpty() && item.kind == reports::PageItem::Kind::Text)
                out.insert(item.name, item.text);
        return out;
    }
    // The column of a grid of the window whose field-name row (its last
    // fixed row) holds `field`; -1 when none.
    int gridcolumn(int gridindex, const char* field) {
        grid::GridData& g = data(gridindex);
        for (int c = 0; c < g.colCount(); ++c)
            if (g.text(g.fixedRows() - 1, c) == QLatin1String(field)) return c;
        return -1;
    }
    // The value a grid shows in a field of one of its data rows.
    double gridnumber(int gridindex, int row, const char* field) {
        const int c = gridcolumn(gridindex, field);
        EXPECT_GE(c, 0) << field;
        return c < 0 ? 0 : num::val(data(gridindex).text(row, c));
    }
    // The rows of the fee summary as its tab shows them: name and amount.
    QList<std::pair<QString, double>> feesummary() {
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        QList<std::pair<QString, double>> out;
        grid::GridData& g = data(13);
        for (int r = g.fixedRows(); r < g.rowCount(); ++r)
            if (!g.text(r, gridcolumn(13, "mc")).isEmpty())
                out.append({g.text(r, gridcolumn(13, "mc")), gridnumber(13, r, "je")});
        return out;
    }
    double feeline(const QString& name) {
        for (const auto& [mc, je] : feesummary())
            if (mc == name) return je;
        ADD_FAILURE() << "no fee summary line " << name.toStdString();
        return 0;
    }
    // A report field's values, as numbers.
    QList<double> numbers(const char* field) {
        QList<double> out;
        for (const QString& v : test::recordvalues(shownreport(), field)) out << num::val(v);
        return out;
    }

    // 单位工程费用汇总表 and 单位工程汇总表 over the priced estimate of either
    // template: each line the fee summary's, its amount as the summary shows
    // it, its base in the words the summary line carries (no variable names,
    // no row references).
    void checkunitsummaries() {
        const QList<std::pair<QString, double>> summary = feesummary();
        ASSERT_FALSE(summary.isEmpty());
        const struct {
            const char* report;
            const char* name;
            const char* amount;
        } reports[] = {{"单位工程费用汇总表", "项目名称", "金额"}, {"单位工程汇总表", "名称", "金额"}};
        for (const auto& r : reports) {
            SCOPED_TRACE(r.report);
            ASSERT_TRUE(showreport(QString::fromUtf8(r.report)));
            const QStringList names = test::recordvalues(shownreport(), r.name);
            const QStringList bases = test::recordvalues(shownreport(), "计算基础");
            const QList<double> amounts = numbers(r.amount);
            ASSERT_EQ(names.size(), summary.size());
            for (int i = 0; i < summary.size(); ++i) {
                SCOPED_TRACE(summary[i].first.toStdString());
                EXPECT_EQ(names[i], summary[i].first);
                EXPECT_MONEY_EQ(amounts[i], summary[i].second);
                EXPECT_EQ(
                    bases[i],
                    text(QStringLiteral("SELECT gs1 FROM hzb WHERE glid = %1 AND syid = 0 AND mc = '%2'")
                             .arg(unit)
                             .arg(summary[i].first)));
                static const QRegularExpression code(QStringLiteral("[A-Za-z]"));
                EXPECT_FALSE(bases[i].contains(code)) << bases[i].toStdString();
            }
        }
    }

    // 项目总费用表: each row as the project summary tab shows it, the ratio row's
    // 100 among them.
    void checkprojectcosts() {
        window()->sstab1(0)->setCurrentIndex(7);
        settle();
        ASSERT_TRUE(showreport(QStringLiteral("项目总费用表")));
        grid::GridData& g = data(18);
        const QStringList names = test::recordvalues(shownreport(), "项目名称");
        ASSERT_EQ(names.size(), g.rowCount() - g.fixedRows());
        const std::pair<const char*, const char*> columns[] = {
            {"建筑工程费", "jzf"}, {"安装工程费", "azf"}, {"设备购置费", "sbf"}, {"合计", "je"}};
        for (const auto& [field, gridfield] : columns) {
            const QList<double> printed = numbers(field);
            for (int i = 0; i < names.size(); ++i) {
                SCOPED_TRACE(names[i].toStdString() + " " + field);
                EXPECT_EQ(names[i], g.text(g.fixedRows() + i, gridcolumn(18, "mc")));
                EXPECT_MONEY_EQ(printed[i], gridnumber(18, g.fixedRows() + i, gridfield));
            }
        }
        EXPECT_TRUE(names.contains(QStringLiteral("各项费用比例(%)")));
    }

    // 措施项目清单与计价表: the measures sheet's items with their quantities,
    // prices and amounts as the sheet shows them, then the lines of the two
    // measure tables with their bases in words and rates; the printed total is
    // the fee summary's 措施项目费.
    void checkmeasures() {
        const double measures = feeline(QStringLiteral("措施项目费"));
        ASSERT_TRUE(showreport(QStringLiteral("措施项目清单计价表")));
        const QStringList codes = test::recordvalues(shownreport(), "项目编码");
        const QStringList names = test::recordvalues(shownreport(), "项目名称");
        const QStringList bases = test::recordvalues(shownreport(), "计算基础");
        const QList<double> quantities = numbers("工程量"), prices = numbers("综合单价"),
                            amounts = numbers("合价"), rates = numbers("费率");
        SCOPED_TRACE(names.join(" | ").toStdString());
        // The scaffold, as the measures sheet shows it.
        const qint64 scaffold =
            qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND deh = 'A10-1'").arg(unit)));
        const qsizetype at = codes.indexOf(QStringLiteral("A10-1"));
        ASSERT_GE(at, 0);
        EXPECT_DOUBLE_EQ(quantities[at], num::val(shown(10, scaffold, "gcl")));
        EXPECT_MONEY_EQ(prices[at], num::val(shown(10, scaffold, "dj")));
        EXPECT_MONEY_EQ(amounts[at], num::val(shown(10, scaffold, "hj")));
        // Its heading without an amount, then the lines priced on a base.
        const qsizetype heading = names.indexOf(QStringLiteral("脚手架工程"));
        ASSERT_GE(heading, 0);
        EXPECT_EQ(amounts[heading], 0);
        const struct {
            const char* name;
            double rate;
        } lines[] = {{"安全文明施工费", 3},
                     {"夜间施工增加费", 0.5},
                     {"二次搬运费", 0.3},
                     {"冬雨季施工增加费", 0.2},
                     {"已完工程及设备保护费", 0.1}};
        for (const auto& l : lines) {
            SCOPED_TRACE(l.name);
            const qsizetype i = names.indexOf(QString::fromUtf8(l.name));
            ASSERT_GE(i, 0);
            EXPECT_EQ(bases[i], QStringLiteral("分部分项工程费+单价措施项目费"));
            EXPECT_DOUBLE_EQ(rates[i], l.rate);
            const double base =
                feeline(text(QStringLiteral("SELECT mc FROM hzb WHERE glid = %1 AND syid = 0 AND "
                                            "LayerID = '001'")
                                 .arg(unit))) +
                number(
                    QStringLiteral("SELECT hj FROM tjb WHERE glid = %1 AND bg = 10 AND lbid = 0").arg(unit));
            EXPECT_MONEY_EQ(amounts[i], num::roundHalfAway(base * l.rate / 100, 2));
        }
        // The amounts and the printed total: the unit's 措施项目费.
        double sum = 0;
        for (double a : amounts) sum += a;
        EXPECT_MONEY_EQ(sum, measures);
        const QString pages = shownpages();
        EXPECT_TRUE(pages.contains(QStringLiteral("\"%1\"").arg(num::formatDecimals(measures, 2))))
            << pages.right(1500).toStdString();
    }

    // 工程项目汇总表: a row for each node of the unit tree, a unit's 合计 its
    // 工程造价 and its building, installation and equipment cost as its
    // project summary splits its total (工程总投资), a single project and the
    // project the sums of their units; every row's parts add up to its 合计.
    // `units`: each unit's total and split, as the window shows them.
    struct UnitSplit {
        double total, building, installation, equipment;
    };
    void checkprojectlist(const QList<UnitSplit>& units) {
        ASSERT_TRUE(showreport(QStringLiteral("工程项目汇总表")));
        const QStringList names = test::recordvalues(shownreport(), "名称");
        const QList<double> building = numbers("建筑工程费"), installation = numbers("安装工程费"),
                            equipment = numbers("设备购置费"), other = numbers("其他费"), total = numbers("合计");
        SCOPED_TRACE(names.join(" | ").toStdString());
        ASSERT_EQ(names.size(), 2 + units.size());
        UnitSplit sum{0, 0, 0, 0};
        for (const UnitSplit& u : units) {
            sum.total += u.total;
            sum.building += u.building;
            sum.installation += u.installation;
            sum.equipment += u.equipment;
        }
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const UnitSplit& want = i < 2 ? sum : units[i - 2];
            EXPECT_MONEY_EQ(total[i], want.total);
            EXPECT_MONEY_EQ(building[i], want.building);
            EXPECT_MONEY_EQ(installation[i], want.installation);
            EXPECT_MONEY_EQ(equipment[i], want.equipment);
            EXPECT_MONEY_EQ(building[i] + installation[i] + equipment[i] + other[i], total[i]);
        }
    }
    // The current unit's total and split as its project summary tab shows
    // them (its 工程总投资 row).
    UnitSplit shownsplit() {
        window()->sstab1(0)->setCurrentIndex(7);
        settle();
        grid::GridData& g = data(18);
        for (int r = g.fixedRows(); r < g.rowCount(); ++r)
            if (g.text(r, gridcolumn(18, "mc")) == QStringLiteral("工程总投资"))
                return {gridnumber(18, r, "je"), gridnumber(18, r, "jzf"), gridnumber(18, r, "azf"),
                        gridnumber(18, r, "sbf")};
        ADD_FAILURE() << "no 工程总投资 row";
        return {0, 0, 0, 0};
    }

    // 建筑工程预算书(带取费) and the measures' book over the priced estimate:
    // every row's 人工费, 材料费, 机械费 and 主材费 are its costs in total, at
    // the prices its 合价 is made of (`costs`: the row fields of those
    // prices): an item's its quantity times its costs, a bill's the sum of
    // its items', the top row's the sum of the sheet's bills (or items where
    // it has none). With `addup` the four, and the equipment the works hold
    // where the book prints it, make up each row's 合价; the lines of a fee
    // program under a heading (no row of the sheet) are no costs. A book that
    // prints the items' whole totals names its main materials 主材合价.
    void checkbudgetbooks(const QStringList& costs, bool addup) {
        const struct {
            const char* title;
            int sheet;
        } books[] = {{"建筑工程预算书(带取费)", 1}, {"措施项目预算书(带取费)", 10}};
        for (const auto& book : books) {
            SCOPED_TRACE(book.title);
            ASSERT_TRUE(showreport(QString::fromUtf8(book.title)));
            const QStringList fields{
                "人工合计", "材料合计", "机械合计",
                shownreport().fieldindex(QStringLiteral("主材合价")) >= 0 ? "主材合价" : "主材合计"};
            const QStringList kinds = test::recordvalues(shownreport(), "类别");
            const QStringList codes = test::recordvalues(shownreport(), "编码");
            const QList<double> amounts = numbers("合价");
            const qsizetype top = kinds.indexOf(QStringLiteral("工程"));
            ASSERT_GE(top, 0) << shownreport().status.toStdString() << kinds.join(' ').toStdString() << " / " << codes.join(' ').toStdString();
            ASSERT_GE(kinds.count(QStringLiteral("子目")), 1);
            QList<QList<double>> columns;
            for (int f = 0; f < fields.size(); ++f) {
                SCOPED_TRACE(fields[f].toStdString());
                const QList<double> printed = numbers(fields[f].toUtf8().constData());
                columns << printed;
                double items = 0, bills = 0;
                QList<std::pair<int, double>> billitems;  // each bill's row and its items' sum
                for (int r = 0; r < kinds.size(); ++r) {
                    if (kinds[r] == QStringLiteral("清单")) {
                        billitems.append({r, 0});
                        bills += printed[r];
                    }
                    if (kinds[r] != QStringLiteral("子目")) continue;
                    const double cost =
                        number(QStringLiteral("SELECT %1 * gcl FROM tjb WHERE glid = %2 AND bg = %3 AND deh = '%4'")
                                   .arg(costs[f])
                                   .arg(unit)
                                   .arg(book.sheet)
                                   .arg(codes[r]));
                    // Its cost to the cent: where the costs make the item's
                    // 合价 one may stand a cent off its own rounding.
                    EXPECT_LT(std::abs(printed[r] - cost), 0.01 + 1e-9) << codes[r].toStdString();
                    items += printed[r];
                    if (!billitems.isEmpty()) billitems.last().second += printed[r];
                }
                // A bill's and the top row's are the sums of the lines printed.
                for (const auto& [row, sum] : billitems) EXPECT_NEAR(printed[row], sum, 1e-6) << codes[row].toStdString();
                EXPECT_NEAR(printed[top], billitems.isEmpty() ? items : bills, 1e-6);
            }
            if (addup) {
                if (shownreport().fieldindex(QStringLiteral("设备合价")) >= 0) columns << numbers("设备合价");
                for (int r = 0; r < kinds.size(); ++r) {
                    double sum = 0;
                    for (const QList<double>& c : columns) sum += c[r];
                    if (kinds[r].isEmpty() && sum == 0) continue;  // a fee line
                    EXPECT_NEAR(sum, amounts[r], 1e-6) << kinds[r].toStdString() << " " << codes[r].toStdString();
                }
            }
        }
    }

    // Every text of the shown pages that is a number laid out on more than
    // one line.
    QStringList brokenamounts() {
        QStringList out;
        for (const reports::Page& page : shownreport().pages())
            for (const reports::PageItem& item : page.items) {
                if (item.kind != reports::PageItem::Kind::Text || !item.text.contains(QLatin1Char('\n')))
                    continue;
                QString joined = item.text;
                joined.remove(QLatin1Char('\n'));
                if (num::isNumeric(joined)) out << item.name + QStringLiteral(": ") + item.text;
            }
        return out;
    }
};

// 工程量清单综合单价分析表, one bill a page: the pages run through the bills
// of 分部分项 and then the measures sheet's, whether a bill stands under
// the top row or under a heading, and each page's header is its bill as the
// sheet shows it, its slots that bill's own quota items (a measures bill
// numbered 1 like the first bill of 分部分项 takes nothing of it), each
// amount on one line, the slots' amounts adding up to the bill's 综合单价.
TEST_F(EstimateReports, TheUnitPriceAnalysisShowsEachBillOfEitherSheetWithItsOwnItems) {
    // A bill on the measures sheet, under its 脚手架工程 heading.
    const qint64 measurebill = estimatewithmeasuresbill();
    if (HasFatalFailure() || HasFailure()) return;
    buylabourdearer();
    if (HasFatalFailure()) return;

    // The bills in sheet order, as the sheets hold them.
    struct Bill {
        int sheet;
        qint64 id;
    };
    std::vector<Bill> bills;
    for (int sheet : {1, 10})
        for (qint64 id :
             ids(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = ? AND lb = '清单' ORDER BY syid"),
                 {unit, sheet}))
            bills.push_back({sheet, id});
    ASSERT_EQ(bills.size(), 4u);
    EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = %1").arg(bills[3].id)),
              QStringLiteral("011701002001"));

    ASSERT_TRUE(showreport(QStringLiteral("工程量清单综合单价分析表")));
    EXPECT_EQ(shownreport().billpagecount, 4);
    for (size_t k = 0; k < bills.size(); ++k) {
        const Bill& b = bills[k];
        SCOPED_TRACE(text(QStringLiteral("SELECT deh FROM tjb WHERE id = %1").arg(b.id)).toStdString());
        if (k > 0) reportbar("butnext");
        ASSERT_EQ(shownreport().viewertag, QString::number(k + 1));
        ASSERT_FALSE(shownreport().pages().isEmpty());
        const QMap<QString, QString> page = boxes(shownreport().pages().first());
        // The header: the bill as the sheet shows it.
        EXPECT_EQ(page.value(QStringLiteral("清单编码")), shown(b.sheet, b.id, "deh"));
        EXPECT_EQ(page.value(QStringLiteral("清单名称")), shown(b.sheet, b.id, "mc"));
        EXPECT_EQ(page.value(QStringLiteral("清单单位")), shown(b.sheet, b.id, "dw"));
        EXPECT_DOUBLE_EQ(num::val(page.value(QStringLiteral("清单工程量"))),
                         num::val(shown(b.sheet, b.id, "gcl")));
        // The slots: the bill's own quota items, in the sheet's order.
        QStringList items, filled;
        for (qint64 id :
             ids(QStringLiteral(
                     "SELECT id FROM tjb WHERE dwxs = ? AND coalesce(deh, '') <> '' ORDER BY syid"),
                 {b.id}))
            items << shown(b.sheet, id, "deh");
        // Per unit of the bill: the items' amounts and the line of the
        // bill's rounding (where its items leave some) add up to its
        // 综合单价, which the 小计 prints.
        double sum = 0;
        for (int i = 1; page.contains(QStringLiteral("名称%1").arg(i)); ++i) {
            if (page.value(QStringLiteral("名称%1").arg(i)) != QStringLiteral("综合单价尾差"))
                filled << page.value(QStringLiteral("编号%1").arg(i));
            sum += num::val(page.value(QStringLiteral("合价%1").arg(i)));
        }
        EXPECT_EQ(filled, items);
        EXPECT_NEAR(sum, num::val(shown(b.sheet, b.id, "dj")), 1e-6);
        EXPECT_NEAR(num::val(page.value(QStringLiteral("合价"))), sum, 1e-6);
        EXPECT_EQ(brokenamounts(), QStringList());
    }

    // The measures list holds the measures sheet's bill with its quantity,
    // price and amount, and not its quota item a second time.
    checkmeasures();
    const QStringList codes = test::recordvalues(shownreport(), "项目编码");
    const qsizetype at = codes.indexOf(shown(10, measurebill, "deh"));
    ASSERT_GE(at, 0) << codes.join(' ').toStdString();
    const struct {
        const char *report, *sheet;
    } fields[] = {{"工程量", "gcl"}, {"综合单价", "dj"}, {"合价", "hj"}};
    for (const auto& f : fields)
        EXPECT_DOUBLE_EQ(numbers(f.report)[at], num::val(shown(10, measurebill, f.sheet))) << f.report;
    EXPECT_FALSE(codes.contains(QStringLiteral("A10-3")));
}

// The unit-price analyses of the priced estimate, whose 普工 costs more than
// the library's price: a quota row's labour, materials (main materials
// among them), machines, management fee and profit add up to the unit
// price the sheet shows for it, a bill's 小计 line's to the bill's 综合单价
// (each printed part rounded to the cent, the price itself too), and the
// line closing a bill prints the bill's 合价 as the sheet shows it.
TEST_F(EstimateReports, TheUnitPriceAnalysesPartsAddUpToThePricesTheSheetShows) {
    startwithnewproject(QStringLiteral("演示综合楼"));
    if (HasFatalFailure()) return;
    typeestimate(true);
    if (HasFatalFailure()) return;
    // A fourth bill: doors, whose quota lists the door as its main material,
    // bought at 480.00 a m2.
    const qint64 third = qint64(number(
        QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND lb = '清单' ORDER BY syid DESC").arg(unit)));
    quota(1, bill(third, "010801001", 24), "A4-1", 24);
    if (HasFatalFailure()) return;
    changemarketprice(QStringLiteral("主材"), QStringLiteral("510001"), 480);
    buylabourdearer();
    if (HasFatalFailure()) return;
    // The door stands beside its quota under the bill, priced as a material.
    ASSERT_EQ(number(QStringLiteral("SELECT zcf FROM tjb WHERE glid = %1 AND lb = '主材' AND deh = '510001'").arg(unit)),
              480);
    const auto sheetrow = [&](const QString& code) {
        return qint64(number(
            QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND deh = '%2'").arg(unit).arg(code)));
    };
    const qint64 dug = sheetrow(QStringLiteral("A1-5"));
    ASSERT_GT(number(QStringLiteral("SELECT scrgf - rgf FROM tjb WHERE id = %1").arg(dug)), 1)
        << "the labour of A1-5 costs its market price";
    const QList<qint64> bills =
        ids(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 1 AND lb = '清单' ORDER BY syid"), {unit});
    // A bill's lines: its quota items and its main material.
    const QList<qint64> items = ids(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 1 AND lb IN ('子目', '主材') "
                                                   "AND coalesce(deh, '') <> '' ORDER BY syid"),
                                    {unit});
    ASSERT_EQ(bills.size(), 4);
    ASSERT_EQ(items.size(), 9);
    const char* parts[] = {"人工费", "材料费", "机械费", "管理费", "利润费"};
    const auto partsum = [&](int r) {
        double sum = 0;
        for (const char* p : parts) sum += num::val(test::recordvalues(shownreport(), p).value(r));
        return sum;
    };

    // Each report's rows: a quota row named by the field `quota` (the
    // quota's code) or, where the layout names none, in sheet order; a
    // bill's 小计 line where the field `work` says so.
    const struct {
        const char* title;
        const char* quota;
    } analyses[] = {{"清单综合单价分析表", "编码"},
                    {"分部分项工程量清单综合单价分析表", "定额编号"},
                    {"综合单价分析表(格式一)", nullptr}};
    for (const auto& a : analyses) {
        SCOPED_TRACE(a.title);
        ASSERT_TRUE(showreport(QString::fromUtf8(a.title)));
        const QStringList codes = a.quota ? test::recordvalues(shownreport(), a.quota) : QStringList();
        const QStringList work = test::recordvalues(shownreport(), "工作内容");
        const QStringList billcodes = test::recordvalues(shownreport(), "编码");
        const QStringList names = test::recordvalues(shownreport(), "名称");
        int quotas = 0, subtotals = 0;
        for (int r = 0; r < shownreport().recordcount(); ++r) {
            // A bill's rounding (分部分项工程量清单综合单价分析表 names it as
            // the work of its line).
            if (names.value(r) == QStringLiteral("综合单价尾差") || work.value(r) == QStringLiteral("综合单价尾差"))
                continue;
            if (work.value(r) == QStringLiteral("小计")) {
                // The bill's own line: its parts per unit of the bill, which
                // make its 综合单价 as printed.
                const qint64 b = bills.value(subtotals++);
                SCOPED_TRACE(shown(1, b, "deh").toStdString());
                EXPECT_EQ(billcodes.value(r), shown(1, b, "deh"));
                EXPECT_NEAR(partsum(r), num::val(shown(1, b, "dj")), 1e-6);
                EXPECT_MONEY_EQ(numbers("合价").value(r), num::val(shown(1, b, "hj")));
                continue;
            }
            const qint64 q = a.quota ? sheetrow(codes.value(r)) : items.value(quotas);
            ++quotas;
            SCOPED_TRACE(shown(1, q, "deh").toStdString());
            EXPECT_MONEY_EQ(partsum(r), num::val(shown(1, q, "dj")));
        }
        EXPECT_EQ(quotas, items.size());
        EXPECT_EQ(subtotals, QString::fromUtf8(a.title) == QStringLiteral("分部分项工程量清单综合单价分析表") ? 4 : 0);
    }

    // 清单综合单价分析表 closes each bill's lines with the bill's 合价, which
    // they make with the line of the rounding of the bill's unit price.
    ASSERT_TRUE(showreport(QStringLiteral("清单综合单价分析表")));
    QMap<QString, double> lines;  // by bill number
    const QStringList groups = test::recordvalues(shownreport(), "分类");
    const QList<double> totals = numbers("合价");
    for (int r = 0; r < groups.size(); ++r) lines[groups[r]] += totals[r];
    ASSERT_EQ(lines.size(), bills.size());
    for (qint64 b : bills) {
        SCOPED_TRACE(shown(1, b, "deh").toStdString());
        EXPECT_NEAR(lines.value(text(QStringLiteral("SELECT id1 FROM tjb WHERE id = %1").arg(b))),
                    num::val(shown(1, b, "hj")), 1e-6);
    }
    QStringList closing, sheet;
    for (const reports::Page& p : shownreport().pages())
        for (const reports::PageItem& i : p.items)
            if (i.kind == reports::PageItem::Kind::Text && i.band.endsWith(QStringLiteral("footer")) &&
                i.name == QStringLiteral("合价合计"))
                closing << i.text;
    for (qint64 b : bills) sheet << num::formatDecimals(num::val(shown(1, b, "hj")), 2);
    EXPECT_EQ(closing, sheet);
}

// The resource analyses of each bill (per unit of the bill, and for the
// whole bill) end with the bill's fee-program lines: the 综合单价 line is the
// bill's unit price and the 综合合价 line its 合价 as the sheet shows them;
// the bill's direct cost, overhead, profit and the rounding of its unit
// price add up to its unit price (per unit) or its 合价 (whole bills). Per
// unit the bill's parts are printed to make its 综合单价: no line of a
// rounding stands above it.
TEST_F(EstimateReports, TheBillAnalysesFeeLinesEndAtTheBillsPriceAndTotal) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    QMap<QString, qint64> bills;  // by code
    for (qint64 id :
         ids(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 1 AND lb = '清单' ORDER BY syid"), {unit}))
        bills.insert(shown(1, id, "deh"), id);
    ASSERT_EQ(bills.size(), 3);
    const QString price = text(QStringLiteral("SELECT mc FROM zjb WHERE glid = %1 AND fy = '1' AND dh = 'dj'").arg(unit));
    const QString amount = text(QStringLiteral("SELECT mc FROM zjb WHERE glid = %1 AND fy = '1' AND dh = 'hj'").arg(unit));
    ASSERT_EQ(price, QStringLiteral("综合单价"));
    ASSERT_EQ(amount, QStringLiteral("综合合价"));
    // What a bill's 综合单价 (per unit) or 综合合价 (whole bills) is made of:
    // its direct cost, overhead and profit, and the rounding of its 综合单价
    // to the cent.
    const QStringList makers{"直接工程费", "企业管理费", "利润", "综合单价尾差"};

    const struct {
        const char* title;
        bool perunit;
    } analyses[] = {{"清单综合单价分析表(工料机)", true},
                    {"工程量清单综合单价分析表(材料明细)", true},
                    {"清单合价分析表", false}};
    for (const auto& a : analyses) {
        SCOPED_TRACE(a.title);
        ASSERT_TRUE(showreport(QString::fromUtf8(a.title)));
        const QStringList names = test::recordvalues(shownreport(), "名称");
        const QStringList codes = test::recordvalues(shownreport(), "清单编码");
        const QList<double> amounts = numbers("市场合价");
        QMap<QString, double> madeof, roundingof;
        QStringList closed;
        for (int r = 0; r < names.size(); ++r) {
            const qint64 b = bills.value(codes.value(r));
            ASSERT_GT(b, 0) << codes.value(r).toStdString();
            SCOPED_TRACE(codes.value(r).toStdString() + " " + names[r].toStdString());
            if (makers.contains(names[r])) madeof[codes[r]] += amounts[r];
            if (names[r] == QStringLiteral("综合单价尾差")) roundingof[codes[r]] += amounts[r];
            if (names[r] == price) {
                EXPECT_MONEY_EQ(amounts[r], num::val(shown(1, b, "dj")));
                if (a.perunit) {
                    EXPECT_NEAR(madeof.value(codes[r]), amounts[r], 1e-6);
                    EXPECT_FALSE(roundingof.contains(codes[r]));
                }
            }
            if (names[r] == amount) {
                EXPECT_MONEY_EQ(amounts[r], num::val(shown(1, b, "hj")));
                closed << codes[r];
                if (!a.perunit) {
                    // The lines printed add up to the 综合合价 printed under
                    // them, to the cent; what rounding the 综合单价 leaves is
                    // at most half a cent of each unit of the bill.
                    EXPECT_MONEY_EQ(madeof.value(codes[r]), amounts[r]);
                    EXPECT_LE(qAbs(roundingof.value(codes[r])), 0.005 * num::val(shown(1, b, "gcl")) + 0.05);
                    EXPECT_TRUE(roundingof.contains(codes[r]));
                }
            }
        }
        EXPECT_EQ(closed, bills.keys());
        EXPECT_EQ(roundingof.size(), a.perunit ? 0 : bills.size());
    }
}

// The budget books of the bill of quantities: their costs at the market
// prices its 综合单价 is built of, in total on every row.
TEST_F(EstimateReports, TheBillEstimatesBudgetBooksPrintTheCostsOfItsPricesInTotal) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    ASSERT_GT(number(QStringLiteral("SELECT sum((scrgf - rgf) * gcl) FROM tjb WHERE glid = %1 AND lb = '子目'").arg(unit)), 1);
    checkbudgetbooks({"scrgf", "scclf", "scjxf", "zcf"}, false);
}

// The budget books of the quota budget: its items stand at quota prices, so
// their costs do, and add up to each row's 合价.
TEST_F(EstimateReports, TheQuotaBudgetsBudgetBooksPrintCostsThatMakeUpItsAmounts) {
    pricedestimate(false);
    if (HasFatalFailure()) return;
    checkbudgetbooks({"rgf", "clf", "jxf", "zcf"}, true);
}

// 措施项目清单计价表 over a measures sheet holding a quota item (the
// scaffold under 脚手架工程) and a bill of its own: each line priced on its
// own, item or bill, takes the next number, whatever its kind; headings and
// the lines priced on a base take none.
TEST_F(EstimateReports, TheMeasuresListNumbersItsItemsAndBillsOneAfterAnother) {
    estimatewithmeasuresbill();
    if (HasFatalFailure() || HasFailure()) return;
    buylabourdearer();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(showreport(QStringLiteral("措施项目清单计价表")));
    const QStringList numbers = test::recordvalues(shownreport(), "序号");
    const QStringList codes = test::recordvalues(shownreport(), "项目编码");
    QStringList priced, expected;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (codes[i].isEmpty()) {
            EXPECT_TRUE(numbers[i].isEmpty()) << "line " << i << " numbered " << numbers[i].toStdString();
            continue;
        }
        priced << codes[i] + QLatin1Char('=') + numbers[i];
        expected << codes[i] + QLatin1Char('=') + QString::number(expected.size() + 1);
    }
    EXPECT_EQ(priced.size(), 2) << priced.join(' ').toStdString();
    EXPECT_EQ(priced, expected);
}

// 单位工程费用表带项目汇总: each amount line with its figure per m2 of the
// unit's building area (工程信息's 建筑面积, 1000 m2), the 工程总投资's the
// project summary's own 单位投资; the share and per-m2 lines have none.
TEST_F(EstimateReports, TheFeeSheetWithTheProjectSummaryPrintsEachAmountPerSquareMetre) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    const double area = num::val(text(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'jzmj'")));
    ASSERT_EQ(area, 1000);
    window()->sstab1(0)->setCurrentIndex(7);
    settle();
    grid::GridData& summary = data(18);
    double perarea = 0;
    for (int r = summary.fixedRows(); r < summary.rowCount(); ++r)
        if (summary.text(r, gridcolumn(18, "mc")) == QStringLiteral("单位投资(元/m2)")) perarea = gridnumber(18, r, "je");
    ASSERT_GT(perarea, 0);
    ASSERT_TRUE(showreport(QStringLiteral("单位工程费用表带项目汇总")));
    const QStringList names = test::recordvalues(shownreport(), "名称");
    const QStringList figures = test::recordvalues(shownreport(), "经济指标");
    const QList<double> amounts = numbers("合价");
    ASSERT_EQ(names.size(), 8);
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        if (names[i].contains(QStringLiteral("比例")) || names[i].contains(QStringLiteral("单位投资"))) {
            EXPECT_TRUE(figures[i].isEmpty()) << figures[i].toStdString();
            continue;
        }
        ASSERT_FALSE(figures[i].isEmpty());
        // To the cent it is printed to.
        EXPECT_NEAR(num::val(figures[i]), num::roundHalfAway(amounts[i] / area, 2), 1e-6);
        if (names[i] == QStringLiteral("工程总投资")) {
            EXPECT_MONEY_EQ(num::roundHalfAway(num::val(figures[i]), 2), perarea);
        }
    }
    EXPECT_TRUE(shownpages().contains(QStringLiteral("\"69.86\""))) << shownpages().toStdString();
}

// The summary reports of the priced bill-of-quantities estimate.
TEST_F(EstimateReports, TheBillEstimatesSummaryReportsPrintWhatItsSummariesShow) {
    pricedestimate(true);
    if (HasFatalFailure()) return;
    checkunitsummaries();
    checkprojectcosts();
    checkmeasures();

    // The project list over one unit, then over two: the unit copied
    // (复制工程, 粘贴工程) and priced by 汇总计算.
    const UnitSplit first = shownsplit();
    EXPECT_MONEY_EQ(first.total, total());
    EXPECT_MONEY_EQ(first.building, total());
    checkprojectlist({first});
    clickunit(QStringLiteral("演示单位工程"));
    unittreemenu(QStringLiteral("演示单位工程"), "Toolcopy");
    unittreemenu(QStringLiteral("演示单位工程"), "Toolpase");
    clickunit(QStringLiteral("演示单位工程"), 1);
    ASSERT_NE(*session()->curunit, unit);
    recalculate();
    checkprojectlist({first, shownsplit()});
}

// The same reports of the priced quota budget (whose catalogue holds no
// bill lists: its measures print in the budget's own measures book).
TEST_F(EstimateReports, TheQuotaBudgetsSummaryReportsPrintWhatItsSummariesShow) {
    pricedestimate(false);
    if (HasFatalFailure()) return;
    checkunitsummaries();
    checkprojectcosts();
    checkprojectlist({shownsplit()});
}

}  // namespace
