// The bid file (导出广东省电子评标文件(XML)) of a bill project made as a cost
// engineer makes one: the quick wizard from 演示清单计价 with its project
// list 演示建筑工程目录 (工程 › 单项 › 分部 › 分项), bills typed under the
// list's 分项 headings with their quotas, 汇总计算. The file read back holds
// every heading as a heading (a title, or folded into the title it stands
// in where the format nests titles no deeper), never as a quota item, and
// each bill with its own quota rows, which make its price as the sheet
// makes it.
#include <QUrl>
#include <functional>

#include "../../exchange/bidxml/bid_fixture.h"
#include "app/road_gui/demo_estimate.h"
#include "exchange/forms/frmdcgdbs.h"
#include "platform/numbers/numbers.h"
#include "support/modal_dialog.h"

namespace gj::test {
namespace {

// A row of the sheet as the window holds it.
struct SheetRow {
    qint64 parent = 0;
    QString kind;
    double gcl = 0, dj = 0, hj = 0;
};

class ProjectListBid : public DemoEstimate {
protected:
    // The bill project from the wizard with the project list, bills under
    // its 分项 (by their codes) and quotas under the bills, 汇总计算.
    void estimatewithprojectlist() {
        startwithnewproject(QStringLiteral("演示综合楼"), QStringLiteral("演示清单计价"), true);
        if (HasFatalFailure()) return;
        unit = *session()->curunit;
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        ASSERT_EQ(text(QStringLiteral("SELECT lb FROM tjb WHERE glid = %1 AND bg = 1 AND deh = '010101'").arg(unit)),
                  QStringLiteral("分项"));
        const auto heading = [&](const char* code) {
            return qint64(number(QStringLiteral("SELECT id FROM tjb WHERE glid = %1 AND bg = 1 AND deh = '%2'")
                                     .arg(unit)
                                     .arg(QLatin1String(code))));
        };
        struct Typed {
            const char* under;
            const char* code;
            double quantity;
            std::vector<std::pair<const char*, double>> quotas;
        };
        const std::vector<Typed> bills{{"010101", "010101003", 150, {{"A1-5", 150}}},
                                       {"010101", "010101001", 200, {{"A1-23", 200}}},
                                       {"010103", "010103001", 120, {{"A1-25", 80}, {"A1-26", 40}}},
                                       {"010401", "010401001", 12, {{"A2-1", 12}}},
                                       {"010401", "010401003", 25, {{"A2-4", 25}}},
                                       {"010501", "010501001", 6, {{"A3-1", 6}}},
                                       {"010501", "010501002", 18, {{"A3-2", 18}}}};
        for (const Typed& b : bills) {
            const qint64 under = heading(b.under);
            ASSERT_GT(under, 0) << b.under;
            const qint64 id = bill(under, b.code, b.quantity);
            if (HasFailure()) return;
            for (const auto& [code, quantity] : b.quotas) quota(1, id, code, quantity);
            if (HasFailure()) return;
        }
        click(QStringLiteral("miEzjs"));
        EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    }

    // The unit's rows of sheet 1 but empty item rows (Enter on an item's
    // quantity opens an empty row for the next), by id.
    QHash<qint64, SheetRow> sheetrows() {
        QHash<qint64, SheetRow> rows;
        for (db::Recordset rs = session()->projectdb->query(
                 QStringLiteral("SELECT id, dwxs, lb, gcl, dj, hj FROM tjb WHERE glid = ? AND bg = 1 "
                                "AND NOT (lb = '子目' AND coalesce(deh, '') = '')"),
                 {unit});
             !rs.eof(); rs.moveNext())
            rows.insert(qint64(rs.number(QStringLiteral("id"))),
                        {qint64(rs.number(QStringLiteral("dwxs"))), rs.text(QStringLiteral("lb")),
                         rs.number(QStringLiteral("gcl")), rs.number(QStringLiteral("dj")), rs.number(QStringLiteral("hj"))});
        return rows;
    }
};

// The file's bill table: the single project 1.1 and its divisions are
// titles, the list's 分项 (土方工程, 回填, 砖砌体, 现浇混凝土基础) folded into
// their divisions (a title within a title is as deep as the format goes);
// every bill of the sheet is there once, in the title of a heading it
// stands under; its quota items are its own rows (回填 is no item of
// 平整场地: 758.48 + 3,620.40 against its 758.00); and its rate is its items'
// totals over its quantity, to the cent, its Addup that times its quantity,
// as the sheet holds them; each title's bills add up to its heading's total.
TEST_F(ProjectListBid, EveryHeadingIsATitleOrFoldedAndEveryBillsItemsMakeItsPrice) {
    estimatewithprojectlist();
    if (HasFatalFailure() || HasFailure()) return;
    const QHash<qint64, SheetRow> rows = sheetrows();
    const exchange::XmlElement root = exportbidfiles();
    std::vector<const exchange::XmlElement*> tables;
    const std::function<void(const exchange::XmlElement&)> find = [&](const exchange::XmlElement& e) {
        if (e.name == QStringLiteral("BQTable")) tables.push_back(&e);
        for (const exchange::XmlElement& c : e.children) find(c);
    };
    find(root);
    ASSERT_EQ(tables.size(), 1u);
    const auto within = [&](qint64 row, qint64 heading) {
        for (int guard = 0; row != 0 && guard < 64; ++guard, row = rows.value(row).parent)
            if (row == heading) return true;
        return false;
    };
    const auto id = [](const exchange::XmlElement& e) { return e.value(e.name + QStringLiteral("ID")).toLongLong(); };
    QSet<qint64> billsfound;
    int titles = 0;
    // The Addups a title holds, its own bills and its titles'.
    const std::function<double(const exchange::XmlElement&, qint64)> walk = [&](const exchange::XmlElement& e,
                                                                                qint64 title) -> double {
        double held = 0;
        for (const exchange::XmlElement& c : e.children) {
            if (c.name == QStringLiteral("BQTitle")) {
                ++titles;
                const qint64 heading = id(c);
                SCOPED_TRACE(c.value(QStringLiteral("Name")).toStdString());
                EXPECT_TRUE(QStringList({QStringLiteral("单项"), QStringLiteral("分部"), QStringLiteral("分项"),
                                         QStringLiteral("子项")})
                                .contains(rows.value(heading).kind))
                    << "a title of no heading";
                if (title != 0) {
                    EXPECT_TRUE(within(heading, title)) << "a title out of the heading it stands in";
                }
                const double bills = walk(c, heading);
                EXPECT_NEAR(bills, rows.value(heading).hj, 0.005) << "the title's bills against its heading's total";
                held += bills;
                continue;
            }
            if (c.name != QStringLiteral("BQItem")) continue;
            const qint64 bill = id(c);
            SCOPED_TRACE(c.value(QStringLiteral("Code")).toStdString());
            EXPECT_EQ(rows.value(bill).kind, QStringLiteral("清单"));
            EXPECT_FALSE(billsfound.contains(bill)) << "a bill written twice";
            billsfound.insert(bill);
            if (title != 0) {
                EXPECT_TRUE(within(bill, title)) << "a bill out of the heading it stands in";
            }
            double items = 0;
            int count = 0;
            for (const exchange::XmlElement& norm : c.children)
                for (const exchange::XmlElement& item : norm.children) {
                    const qint64 row = id(item);
                    EXPECT_EQ(rows.value(row).kind, QStringLiteral("子目"))
                        << item.value(QStringLiteral("Code")).toStdString() << " "
                        << item.value(QStringLiteral("Name")).toStdString() << " (Total "
                        << item.value(QStringLiteral("Total")).toStdString() << ") is no quota item of the bill";
                    EXPECT_TRUE(within(row, bill)) << item.value(QStringLiteral("Code")).toStdString();
                    items += item.value(QStringLiteral("Total")).toDouble();
                    ++count;
                }
            int own = 0;
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) own += it.value().parent == bill ? 1 : 0;
            EXPECT_EQ(count, own) << "the bill's rows";
            const double quantity = c.value(QStringLiteral("Quantity")).toDouble();
            const double rate = c.value(QStringLiteral("Rate")).toDouble();
            const double addup = c.value(QStringLiteral("Addup")).toDouble();
            EXPECT_NEAR(rate, num::roundHalfAway(items / quantity, 2), 1e-9)
                << "its items' " << items << " over its quantity " << quantity;
            EXPECT_NEAR(addup, num::roundHalfAway(rate * quantity, 2), 1e-9);
            EXPECT_NEAR(rate, rows.value(bill).dj, 1e-9);
            EXPECT_NEAR(addup, rows.value(bill).hj, 0.005);
            held += addup;
        }
        return held;
    };
    walk(*tables.front(), 0);
    // 1.1 and its four divisions.
    EXPECT_EQ(titles, 5);
    int bills = 0;
    for (const SheetRow& r : rows) bills += r.kind == QStringLiteral("清单") ? 1 : 0;
    EXPECT_EQ(bills, 7);
    EXPECT_EQ(int(billsfound.size()), bills) << "bills of the sheet not in the file";
}

}  // namespace
}  // namespace gj::test

