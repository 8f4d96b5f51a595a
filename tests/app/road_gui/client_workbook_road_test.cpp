// A client's bill workbook brought in as a cost engineer brings it: 导入EXCEL
// over a new bill project, the workbook opened in the form, its columns as
// the form guesses them, 排列 and 确定. What the sheet then holds is what
// the workbook holds: a number as it stands (0.00005, 1E+15), a quantity
// the workbook gives but not as a number, or as a formula it stored no
// result for, left empty and named; each part of a workbook headed 第1部分,
// 第2部分 … holding its own bills and their total. Checked in the window,
// in the saved file and after 汇总计算.
#include <QAbstractItemModel>
#include <functional>

#include "exchange/forms/frmex.h"
#include "exchange/spreadsheet/sheet_import.h"
#include "platform/numbers/numbers.h"
#include "road_fixture.h"
#include "support/one_file.h"
#include "support/xls_workbook.h"
#include "support/xlsx_parts.h"

namespace gj::test {
namespace {

class ClientWorkbookRoad : public RoadFixture {
protected:
    // 导入EXCEL: the workbook opened in the form (打开), the columns as
    // guessed, 排列, what `arranged` does in the form then, 确定. What the
    // program told.
    QStringList importworkbook(const QString& path, const std::function<void(exchange::Frmex*)>& arranged = {}) {
        common::setFileChooser(std::make_unique<OneFile>(path));
        prompts().clear();
        whilemodal([this] { click(QStringLiteral("miFex")); },
                   [&](QWidget* m) {
                       auto* f = qobject_cast<exchange::Frmex*>(m);
                       ASSERT_TRUE(f) << "not the import form";
                       f->cmdex(3)->click();
                       settle();
                       f->cmdex(0)->click();
                       settle();
                       if (arranged) arranged(f);
                       f->cmdex(1)->click();
                       settle();
                   });
        common::setFileChooser(nullptr);
        return prompts().texts();
    }

    // The column of sheet 1 that shows the field (gcl, hj …).
    int column(const char* field) {
        return session()
            ->projectdb->scalar(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = ?"), {QLatin1String(field)})
            .toInt();
    }
    // What the window shows of a row's field, the row found by its name.
    QString shown(const QString& name, const char* field) {
        const int row = sheet1().findRow(name, 2, column("mc"));
        EXPECT_GE(row, 2) << name.toStdString();
        if (row < 2) return {};
        grid::GridView* view = window()->mstj(1);
        return view->model()->index(row, column(field)).data(Qt::DisplayRole).toString();
    }
    // A field of the unit's sheet-1 row of that name, as `d` holds it.
    static QVariant stored(db::Database& d, qint64 unit, const QString& name, const char* field) {
        return d.scalar(QStringLiteral("SELECT %1 FROM tjb WHERE glid = ? AND bg = 1 AND mc = ?").arg(QLatin1String(field)),
                        {unit, name});
    }
    // 保存, then the saved file opened beside the window.
    std::unique_ptr<db::Database> saved() {
        click(QStringLiteral("miFSave"));
        auto d = std::make_unique<db::Database>();
        d->open(session()->projectpath, db::OpenMode::ReadOnly);
        return d;
    }
    // `check` (of the project's database, and whether the window shows it)
    // on the project as imported, after 汇总计算 on the sheet, and on the
    // file 保存 writes.
    void everywhere(const std::function<void(db::Database&, bool)>& check) {
        {
            SCOPED_TRACE("as imported");
            check(*session()->projectdb, true);
        }
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEzjs"));
        {
            SCOPED_TRACE("after 汇总计算");
            check(*session()->projectdb, true);
        }
        {
            SCOPED_TRACE("saved");
            const auto d = saved();
            check(*d, false);
        }
    }
};

// The quantities of four bills: two numbers written as a workbook writes
// them (5.0000000000000002E-5, 1E+15), a text that is no number
// ("1,234.5") and a formula whose result the workbook did not store. The
// numbers arrive as they stand; the other two leave the bill's quantity
// empty, never the 1.000 a new bill starts with, and the message names
// them. A quota under each bill keeps its own quantity and amount.
TEST_F(ClientWorkbookRoad, AQuantityIsTheNumberTheWorkbookHoldsOrEmptyAndNamed) {
    startwithnewproject(QStringLiteral("客户清单"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const QString path = tempDir() + QStringLiteral("/客户工程量.xlsx");
    using Cell = XlsxPartCell;
    const auto row = [](int n, const char* code, const char* name, const char* unit, const char* quantity,
                        Cell::Kind kind) {
        const QString r = QString::number(n);
        return QList<Cell>{{QStringLiteral("B") + r, QString::fromUtf8(code)},
                           {QStringLiteral("C") + r, QString::fromUtf8(name)},
                           {QStringLiteral("D") + r, QString::fromUtf8(unit)},
                           {QStringLiteral("E") + r, QString::fromUtf8(quantity), kind}};
    };
    ASSERT_TRUE(writexlsxparts(path, QStringLiteral("清单"),
                               {{{QStringLiteral("A1"), QStringLiteral("序号")},
                                 {QStringLiteral("B1"), QStringLiteral("项目编码")},
                                 {QStringLiteral("C1"), QStringLiteral("项目名称")},
                                 {QStringLiteral("D1"), QStringLiteral("计量单位")},
                                 {QStringLiteral("E1"), QStringLiteral("工程量")}},
                                row(2, "010101001001", "平整场地", "m2", "5.0000000000000002E-5", Cell::Number),
                                row(3, "A1-1", "挖一", "100m3", "2", Cell::Number),
                                row(4, "010101002001", "挖一般土方", "m3", "1E+15", Cell::Number),
                                row(5, "A1-1", "挖二", "100m3", "3", Cell::Number),
                                row(6, "010101003001", "挖沟槽土方", "m3", "1,234.5", Cell::Text),
                                row(7, "A1-1", "挖三", "100m3", "4", Cell::Number),
                                row(8, "010101004001", "挖基坑土方", "m3", "E2*2", Cell::Formula),
                                row(9, "A1-1", "挖四", "100m3", "5", Cell::Number),
                                row(10, "010101005001", "冻土开挖", "m3", "E4", Cell::EmptyResult),
                                row(11, "A1-1", "挖五", "100m3", "6", Cell::Number)}));

    const QStringList told = importworkbook(path);
    EXPECT_EQ(told, QStringList{exchange::kImported + QLatin1Char('\n') + exchange::kValuesLeftOut +
                                QStringLiteral("\n第6行 工程量: 1,234.5\n第8行 工程量: =E2*2\n第10行 工程量: =E4")});

    const qint64 unit = *session()->curunit;
    // A1-1 at 2,428.33 a 100m3: each quota's amount is its own quantity's.
    // A bill's 综合单价 is its quotas' amount over its quantity, to the
    // cent, and its amount that price times its quantity: 7,284.99 over
    // 1E+15 m3 is 0.00 a m3. A bill of no quantity carries its quotas'
    // amount as it is.
    struct Bill {
        const char* name;
        double quantity;
        const char* quantityshown;
        double amount;
        const char* quota;
        double quotaquantity;
        double quotaamount;
    };
    const Bill bills[] = {
        // The quantity shows the places it is held with (not 0.000).
        {"平整场地", 0.00005, "0.00005", 4856.66, "挖一", 2, 4856.66},
        {"挖一般土方", 1e15, "1000000000000000.000", 0, "挖二", 3, 7284.99},
        {"挖沟槽土方", 0, "0.000", 9713.32, "挖三", 4, 9713.32},
        {"挖基坑土方", 0, "0.000", 12141.65, "挖四", 5, 12141.65},
        {"冻土开挖", 0, "0.000", 14569.98, "挖五", 6, 14569.98},
    };
    const auto check = [&](db::Database& d, bool window) {
        for (const Bill& b : bills) {
            SCOPED_TRACE(b.name);
            const QString name = QString::fromUtf8(b.name), quota = QString::fromUtf8(b.quota);
            EXPECT_EQ(stored(d, unit, name, "gcl").toDouble(), b.quantity);
            EXPECT_MONEY_EQ(stored(d, unit, name, "hj").toDouble(), b.amount);
            EXPECT_EQ(stored(d, unit, quota, "gcl").toDouble(), b.quotaquantity);
            EXPECT_MONEY_EQ(stored(d, unit, quota, "hj").toDouble(), b.quotaamount);
            if (window) {
                EXPECT_EQ(shown(name, "gcl"), QString::fromUtf8(b.quantityshown));
                EXPECT_MONEY_EQ(shown(name, "hj").toDouble(), b.amount);
                EXPECT_EQ(shown(quota, "gcl").toDouble(), b.quotaquantity);
                EXPECT_MONEY_EQ(shown(quota, "hj").toDouble(), b.quotaamount);
            }
        }
        EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = ? AND bg = 1 AND lbid = 0"), {unit})
                            .toDouble(),
                        41281.61);
    };
    everywhere(check);
}

}  // namespace
}  // namespace gj::test

namespace gj::test {
namespace {

// A workbook whose parts are headed 第1部分, 第2部分, 第3部分 (no serial
// number the form knows, so each is a 工程 at the outline's top): each
// part's bills go under its own heading, which carries their total; the
// sheet's top row the total of the three.
TEST_F(ClientWorkbookRoad, EachPartOfTheWorkbookHoldsItsOwnBillsAndTheirTotal) {
    startwithnewproject(QStringLiteral("分部分项"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const QString path = tempDir() + QStringLiteral("/三部分.xls");
    const QVariant none;
    XlsSheet sheet{QStringLiteral("清单"),
                   {{"序号", "项目编码", "项目名称", "计量单位", "工程量"},
                    {"第1部分", none, "建筑工程"},
                    {none, "010101001001", "平整场地", "m2", 100},
                    {none, "A1-1", "挖一", "100m3", 2},
                    {none, "010101002001", "挖一般土方", "m3", 50},
                    {none, "A1-2", "挖二", "100m3", 1},
                    {"第2部分", none, "装饰工程"},
                    {none, "011102003001", "块料楼地面", "m2", 120},
                    {none, "A6-8", "贴地砖", "100m2", 1.2},
                    {"第3部分", none, "附属工程"},
                    {none, "010101003001", "挖沟槽土方", "m3", 30},
                    {none, "A1-5", "挖沟槽", "100m3", 0.3}}};
    ASSERT_TRUE(writexls(path, {sheet}));

    EXPECT_EQ(importworkbook(path), QStringList{exchange::kImported});
    const qint64 unit = *session()->curunit;

    // Each bill carries its quota's amount at its 综合单价 to the cent
    // (平整场地: A1-1 2 × 2,428.33 = 4,856.66 over 100 m2 is 48.57, so
    // 4,857.00; 挖一般土方: A1-2 3,936.55 over 50 m3, 78.73, 3,936.50;
    // 块料楼地面: A6-8 12,707.89 over 120 m2, 105.90, 12,708.00;
    // 挖沟槽土方: A1-5 1,500.62 over 30 m3, 50.02, 1,500.60), each part its
    // bills' amounts.
    struct Part {
        const char* heading;
        QStringList bills;
        double amount;
    };
    const Part parts[] = {
        {"第1部分 建筑工程", {"平整场地", "挖一般土方"}, 8793.50},
        {"第2部分 装饰工程", {"块料楼地面"}, 12708.00},
        {"第3部分 附属工程", {"挖沟槽土方"}, 1500.60},
    };
    const auto check = [&](db::Database& d, bool window) {
        const qint64 top =
            d.scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 1 AND lbid = 0"), {unit}).toLongLong();
        for (const Part& p : parts) {
            const QString heading = QString::fromUtf8(p.heading);
            SCOPED_TRACE(p.heading);
            const qint64 id = stored(d, unit, heading, "id").toLongLong();
            ASSERT_GT(id, 0);
            EXPECT_EQ(stored(d, unit, heading, "dwxs").toLongLong(), top);
            EXPECT_EQ(rowsof(d, QStringLiteral("SELECT mc FROM tjb WHERE dwxs = ? ORDER BY syid"), {id}), p.bills);
            EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT sum(hj) FROM tjb WHERE dwxs = ?"), {id}).toDouble(), p.amount);
            EXPECT_MONEY_EQ(stored(d, unit, heading, "hj").toDouble(), p.amount);
            if (window) {
                EXPECT_MONEY_EQ(shown(heading, "hj").toDouble(), p.amount);
            }
        }
        EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {top}).toDouble(), 23002.10);
    };
    everywhere(check);
}

// A workbook of three parts whose bills the user moved four levels down in
// the form (降级 twice each), the second part with a heading 一 of its own
// and the third moved back to the outline's top (升级: it came one level
// down, after 一). Each bill goes under the heading above it however many
// levels lie between: 平整场地 under 第1部分 though no heading stands
// between them, 块料楼地面 under 一, which is inside 第2部分, and
// 挖沟槽土方 under 第3部分, not under the 一 of the part before. Each part
// is beside the others under the top row and carries its own bills' total.
TEST_F(ClientWorkbookRoad, BillsFourLevelsDownStayInTheirOwnPart) {
    startwithnewproject(QStringLiteral("深层清单"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const QString path = tempDir() + QStringLiteral("/三部分深层.xls");
    const QVariant none;
    XlsSheet sheet{QStringLiteral("清单"),
                   {{"序号", "项目编码", "项目名称", "计量单位", "工程量"},
                    {"第1部分", none, "建筑工程"},
                    {none, "010101001001", "平整场地", "m2", 100},
                    {none, "A1-1", "挖一", "100m3", 2},
                    {"第2部分", none, "装饰工程"},
                    {"一", none, "楼地面工程"},
                    {none, "011102003001", "块料楼地面", "m2", 120},
                    {none, "A6-8", "贴地砖", "100m2", 1.2},
                    {"第3部分", none, "附属工程"},
                    {none, "010101003001", "挖沟槽土方", "m3", 30},
                    {none, "A1-5", "挖沟槽", "100m3", 0.3}}};
    ASSERT_TRUE(writexls(path, {sheet}));

    // The form's row of that name made current, and 降级 (+) or 升级 (−)
    // pressed that many times.
    const auto shift = [](exchange::Frmex* f, const char* name, int by) {
        grid::GridData& g = f->msex();
        int row = -1;
        for (int r = 0; r < g.rowCount() && row < 0; ++r)
            for (int c = 1; c < g.colCount(); ++c)
                if (g.text(r, c) == QString::fromUtf8(name)) row = r;
        ASSERT_GE(row, 0) << name;
        g.setCurrentCell(row, 1);
        const int level = g.outlineLevel(row);
        for (int i = 0; i < qAbs(by); ++i) f->cmdex(by > 0 ? 5 : 4)->click();
        EXPECT_EQ(g.outlineLevel(row), level + by) << name;
    };
    const QStringList told = importworkbook(path, [&](exchange::Frmex* f) {
        for (const char* bill : {"平整场地", "块料楼地面", "挖沟槽土方"}) shift(f, bill, 2);
        shift(f, "附属工程", -1);
    });
    EXPECT_EQ(told, QStringList{exchange::kImported});
    const qint64 unit = *session()->curunit;

    // The amounts as the part test has them: 4,857.00, 12,708.00 and
    // 1,500.60.
    struct Part {
        const char* heading;
        QStringList rows;  // the headings and bills within it, in order
        double amount;
    };
    const Part parts[] = {
        {"第1部分 建筑工程", {"平整场地"}, 4857.00},
        {"第2部分 装饰工程", {"一 楼地面工程", "块料楼地面"}, 12708.00},
        {"第3部分 附属工程", {"挖沟槽土方"}, 1500.60},
    };
    const auto check = [&](db::Database& d, bool window) {
        const qint64 top =
            d.scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 1 AND lbid = 0"), {unit}).toLongLong();
        for (const Part& p : parts) {
            const QString heading = QString::fromUtf8(p.heading);
            SCOPED_TRACE(p.heading);
            const qint64 id = stored(d, unit, heading, "id").toLongLong();
            ASSERT_GT(id, 0);
            EXPECT_EQ(stored(d, unit, heading, "dwxs").toLongLong(), top);
            EXPECT_EQ(rowsof(d,
                             QStringLiteral("WITH RECURSIVE below(id) AS (SELECT id FROM tjb WHERE dwxs = ? UNION ALL "
                                            "SELECT t.id FROM tjb t JOIN below b ON t.dwxs = b.id) "
                                            "SELECT mc FROM tjb WHERE id IN below AND lb <> '子目' ORDER BY syid"),
                             {id}),
                      p.rows);
            EXPECT_MONEY_EQ(stored(d, unit, heading, "hj").toDouble(), p.amount);
            if (window) {
                EXPECT_MONEY_EQ(shown(heading, "hj").toDouble(), p.amount);
            }
        }
        EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {top}).toDouble(), 19065.60);
    };
    everywhere(check);
}

}  // namespace
}  // namespace gj::test

