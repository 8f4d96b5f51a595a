// The cost engineer's main road, driven offscreen through the widgets in a
// fresh program folder: the program starts, the quick wizard makes a
// bill-of-quantities project from the demo template, a bill and quota items
// are typed into sheet 1 (插入清单, 插入, codes and quantities in the grid's
// cell editor), the project is saved and closed, and opened again from the
// recent list with every row and resource of the unit as it was.
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTableWidget>
#include <tuple>

#include "app/bar_model.h"
#include "exchange/forms/frmgcl.h"
#include "app/forms/library_windows.h"
#include "prices/command_hooks.h"
#include "prices/item_resources.h"
#include "prices/panel_commands.h"
#include "prices/forms/frmbcjg.h"
#include "prices/forms/frmjg.h"
#include "platform/numbers/numbers.h"
#include "road_fixture.h"

using namespace gj;
using test::rowsof;

namespace {

class BillSheetRoad : public test::RoadFixture {
protected:
    // A quota's composition in the shipped library: resource lines and the
    // cost sums by class at quota prices, as the price fields hold them.
    struct QuotaCost {
        QString deh;
        double dwxs = 0;
        QStringList resources;  // cjid|sl, in code order
        QStringList codes;
        double rgf = 0, clf = 0, jxf = 0;
    };
    QuotaCost fromlibrary(const QString& deh) {
        db::Database lib;
        lib.open(test::programFolder() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), db::OpenMode::ReadOnly);
        QuotaCost c;
        c.deh = deh;
        const QString dw = lib.scalar(QStringLiteral("SELECT dw FROM deb WHERE deh = ?"), {deh}).toString();
        // "100m3" counts 100 of the unit.
        int digits = 0;
        while (digits < dw.size() && dw.at(digits).isDigit()) ++digits;
        c.dwxs = digits ? dw.left(digits).toDouble() : 1;
        db::Recordset rs = lib.query(QStringLiteral("SELECT d.cjid, d.sl, c.dedj, c.cjlb FROM decjb d "
                                                    "JOIN cjb c ON c.cjid = d.cjid WHERE d.deh = ? ORDER BY d.cjid"),
                                     {deh});
        double byclass[6] = {};
        for (; !rs.eof(); rs.moveNext()) {
            c.resources << rs.text("cjid") + QLatin1Char('|') + QString::number(rs.number("sl"));
            c.codes << rs.text("cjid");
            const int cls = int(rs.number("cjlb"));
            if (cls >= 1 && cls <= 5) byclass[cls] += rs.number("sl") * rs.number("dedj");
        }
        c.rgf = num::roundHalfAway(byclass[1], 2);
        c.clf = num::roundHalfAway(byclass[2], 2) + num::roundHalfAway(byclass[4], 2);
        c.jxf = num::roundHalfAway(byclass[3], 2);
        return c;
    }
    // The item's resource rows of the composition's codes (the adjustment
    // and fee lines the library adds stand beside them).
    QStringList resources(qint64 id, const QuotaCost& c) {
        QStringList out;
        db::Recordset rs = session()->projectdb->query(
            QStringLiteral("SELECT cjid, shl FROM hlb WHERE id = ? ORDER BY cjid"), {id});
        for (; !rs.eof(); rs.moveNext())
            if (c.codes.contains(rs.text("cjid")))
                out << rs.text("cjid") + QLatin1Char('|') + QString::number(rs.number("shl"));
        return out;
    }
    // The unit's sub-item fee program over the costs: labour, material and
    // machine at market prices (here the library's), management and profit
    // on labour plus machine at quota prices, each to the cent a unit; the
    // price their sum, the total price × quantity; the rates are the
    // project's own.
    struct Expected {
        double hj = 0, dj = 0;
        double glf = 0;  // per unit of quantity
    };
    Expected priced(qint64 id, const QuotaCost& c, double gcl) {
        db::Database& d = *session()->projectdb;
        const QString fy = d.scalar(QStringLiteral("SELECT fy FROM tjb WHERE id = ?"), {id}).toString();
        const auto rate = [&](const char* dh) {
            return d.scalar(QStringLiteral("SELECT fl1 FROM zjb WHERE glid = ? AND fy = ? AND dh = ?"),
                            {QVariant(*session()->curunit), fy, QString::fromLatin1(dh)})
                       .toDouble() /
                   100;
        };
        Expected e;
        e.glf = num::roundHalfAway((c.rgf + c.jxf) * rate("glf"), 2);
        const double lr = num::roundHalfAway((c.rgf + c.jxf) * rate("lr"), 2);
        e.dj = num::roundHalfAway(c.rgf + c.clf + c.jxf + e.glf + lr, 2);  // 综合单价: no tax in the item
        e.hj = num::roundHalfAway(e.dj * gcl, 2);
        return e;
    }
    // The sheet column of a tjb field, from the sheet's column layout.
    int sheetcolumn(const QString& field) {
        const QVariant col = session()->projectdb->scalar(
            QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = ?"), {field});
        EXPECT_FALSE(col.isNull()) << "no column " << field.toStdString();
        return col.toInt();
    }
    // Every tjb row of the unit and every resource row of those items. The
    // bill links (id1, xs) are left out: loading a unit writes them afresh.
    QStringList unitrows(qint64 unit) {
        db::Database& d = *session()->projectdb;
        QStringList fields;
        db::Recordset cols = d.query(QStringLiteral("SELECT name FROM pragma_table_info('tjb')"));
        for (; !cols.eof(); cols.moveNext())
            if (const QString f = cols.text(QStringLiteral("name")); f != QLatin1String("id1") && f != QLatin1String("xs"))
                fields << QLatin1Char('"') + f + QLatin1Char('"');
        return rowsof(d, QStringLiteral("SELECT %1 FROM tjb WHERE glid = ? ORDER BY id").arg(fields.join(',')),
                      {unit}) +
               rowsof(d,
                      QStringLiteral("SELECT * FROM hlb WHERE id IN (SELECT id FROM tjb WHERE glid = ?) "
                                     "ORDER BY id, stid"),
                      {unit});
    }
};

TEST_F(BillSheetRoad, TypedBillAndQuotasArePricedSavedAndReopenedAsTheyWere) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    ASSERT_TRUE(s.curunit);
    const qint64 unit = *s.curunit;

    // Sheet 1 of the new project is empty: the top row first (插入子项),
    // then the bill, then two quota items under it.
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    ASSERT_EQ(s.cursheet, 1);
    click(QStringLiteral("miEgc"));
    ASSERT_GE(sheet1().rowCount(), 3) << test::prompts().texts().join('\n').toStdString();
    const qint64 top = rowid(sheet1().currentRow());
    EXPECT_EQ(s.projectdb->scalar("SELECT lb FROM tjb WHERE id = ?", {top}).toString(), QStringLiteral("工程"));
    click(QStringLiteral("miEqd"));
    const int billrow = sheet1().currentRow();
    const qint64 bill = rowid(billrow);
    ASSERT_GT(bill, 0);
    typeinto(billrow, 2, QStringLiteral("010101002"));
    typeinto(rowof(bill), 8, QStringLiteral("50"));
    EXPECT_EQ(s.projectdb->scalar("SELECT deh FROM tjb WHERE id = ?", {bill}).toString(),
              QStringLiteral("010101002001"));
    EXPECT_DOUBLE_EQ(number(bill, "gcl"), 50);

    select(rowof(bill), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 q1 = rowid(sheet1().currentRow());
    ASSERT_NE(q1, bill);
    typeinto(rowof(q1), 2, QStringLiteral("A1-1"));
    typeinto(rowof(q1), 8, QStringLiteral("50"));

    select(rowof(q1), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 q2 = rowid(sheet1().currentRow());
    ASSERT_NE(q2, q1);
    typeinto(rowof(q2), 2, QStringLiteral("A1-21"));
    typeinto(rowof(q2), 8, QStringLiteral("20"));

    // The quotas carry their library compositions and are priced from them.
    const QuotaCost c1 = fromlibrary(QStringLiteral("A1-1"));
    const QuotaCost c2 = fromlibrary(QStringLiteral("A1-21"));
    ASSERT_GT(c1.dwxs, 0);
    ASSERT_GT(c2.dwxs, 0);
    struct Typed {
        qint64 id;
        QuotaCost cost;
        double quantity;
    };
    double quotatotal = 0;
    for (const Typed& t : {Typed{q1, c1, 50}, Typed{q2, c2, 20}}) {
        SCOPED_TRACE(t.cost.deh.toStdString());
        EXPECT_EQ(s.projectdb->scalar("SELECT deh FROM tjb WHERE id = ?", {t.id}).toString(), t.cost.deh);
        EXPECT_DOUBLE_EQ(number(t.id, "gcl"), t.quantity / t.cost.dwxs);
        EXPECT_EQ(resources(t.id, t.cost), t.cost.resources);
        EXPECT_MONEY_EQ(number(t.id, "rgf"), t.cost.rgf);
        EXPECT_MONEY_EQ(number(t.id, "clf"), t.cost.clf);
        EXPECT_MONEY_EQ(number(t.id, "jxf"), t.cost.jxf);
        const Expected e = priced(t.id, t.cost, t.quantity / t.cost.dwxs);
        EXPECT_MONEY_EQ(number(t.id, "hj"), e.hj);
        EXPECT_MONEY_EQ(number(t.id, "dj"), e.dj);
        EXPECT_MONEY_EQ(number(t.id, "glf"), e.glf);
        // The template shows 综合单价 (option 21): the item's own unit price
        // and total, management fee and profit included, no tax.
        const int r = rowof(t.id);
        ASSERT_GE(r, 0);
        EXPECT_NEAR(sheet1().text(r, sheetcolumn(QStringLiteral("dj"))).toDouble(), e.dj, 0.005);
        EXPECT_NEAR(sheet1().text(r, sheetcolumn(QStringLiteral("hj"))).toDouble(), e.hj, 0.005);
        quotatotal += e.hj;
    }
    // The bill and the top row carry the rolled-up totals.
    const double billdj = num::roundHalfAway(quotatotal / 50, 2);
    EXPECT_MONEY_EQ(number(bill, "dj"), billdj);
    EXPECT_MONEY_EQ(number(bill, "hj"), billdj * 50);
    EXPECT_MONEY_EQ(number(top, "hj"), billdj * 50);
    // A bill's 合价 is its rounded 综合单价 times its quantity.
    for (const qint64 id : {bill, top})
        EXPECT_NEAR(sheet1().text(rowof(id), sheetcolumn(QStringLiteral("hj"))).toDouble(), billdj * 50, 0.005);
    EXPECT_NEAR(sheet1().text(rowof(bill), sheetcolumn(QStringLiteral("dj"))).toDouble(), billdj, 0.005);

    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();

    // 保存, then the window closes: nothing changed since, so it asks nothing.
    const QString user = s.projectpath;
    click(QStringLiteral("miFSave"));
    const QStringList before = unitrows(unit);
    ASSERT_TRUE(QFileInfo::exists(user));
    EXPECT_EQ(app::mainbars().tool(QStringLiteral("text"))->caption, QStringLiteral("已成功保存[道路工程]文件"));
    test::prompts().clear();
    ASSERT_TRUE(main()->mdiArea()->activeSubWindow());
    EXPECT_TRUE(main()->mdiArea()->activeSubWindow()->close());
    settle();
    EXPECT_FALSE(session());
    EXPECT_TRUE(main()->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(ended, 0) << "the program ended with its last project window";

    // Opened again from the recent list in the main menu.
    const app::ToolInstance* recent = app::mainbars().tool(QStringLiteral("file1"));
    ASSERT_TRUE(recent);
    EXPECT_EQ(QFileInfo(recent->path).canonicalFilePath(), QFileInfo(user).canonicalFilePath());
    EXPECT_TRUE(recent->caption.contains(QStringLiteral("道路工程"))) << recent->caption.toStdString();
    click(QStringLiteral("file1"));
    ASSERT_TRUE(session());
    // The band's word on the earlier save is not news about this opening.
    EXPECT_EQ(app::mainbars().tool(QStringLiteral("text"))->caption, QString());
    EXPECT_EQ(session()->curunit, unit);
    const QStringList after = unitrows(unit);
    EXPECT_EQ(after, before);
    // The four rows typed and at least the resources of the compositions.
    EXPECT_GE(after.size(), 4 + c1.codes.size() + c2.codes.size());
    // The load linked the quotas to their bill's quantity.
    for (const qint64 id : {q1, q2}) EXPECT_DOUBLE_EQ(number(id, "xs"), 50);
    EXPECT_EQ(test::prompts().texts(), QStringList());
}

// A quantity typed over a priced bill's reprices its quota items: each keeps
// its unit price and its total follows the new quantity, and so do the
// bill's totals. The same for a quantity typed into a quota item.
TEST_F(BillSheetRoad, ATypedQuantityRepricesTheBillAndItsQuotaItems) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50,
                                                 {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 20}});
    ASSERT_EQ(ids.size(), 4) << test::prompts().texts().join('\n').toStdString();
    const qint64 bill = ids[1];
    const QuotaCost c1 = fromlibrary(QStringLiteral("A1-1"));
    const QuotaCost c2 = fromlibrary(QStringLiteral("A1-21"));
    ASSERT_GT(c1.dwxs, 0);
    ASSERT_GT(c2.dwxs, 0);

    struct Step {
        const char* what;
        qint64 typedrow;
        const char* typed;
        double billquantity, quantity1, quantity2;  // quota quantities in the sheet's units
    } steps[] = {
        {"the bill's quantity 45 over 50", bill, "45", 45, 45, 18},
        {"the second quota's quantity 30", ids[3], "30", 45, 45, 30},
        {"the bill's quantity 60", bill, "60", 60, 60, 40},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        typeinto(rowof(st.typedrow), 8, QString::fromLatin1(st.typed));
        ASSERT_DOUBLE_EQ(number(bill, "gcl"), st.billquantity);
        double quotatotal = 0;
        for (const auto& [id, cost, quantity] :
             {std::tuple{ids[2], c1, st.quantity1}, std::tuple{ids[3], c2, st.quantity2}}) {
            SCOPED_TRACE(cost.deh.toStdString());
            // A ratio to the bill is kept to six decimals.
            EXPECT_NEAR(number(id, "gcl"), quantity / cost.dwxs, 1e-5);
            const Expected e = priced(id, cost, number(id, "gcl"));
            EXPECT_MONEY_EQ(number(id, "dj"), e.dj);
            EXPECT_MONEY_EQ(number(id, "hj"), e.hj);
            EXPECT_NEAR(sheet1().text(rowof(id), sheetcolumn(QStringLiteral("hj"))).toDouble(), e.hj, 0.005);
            quotatotal += e.hj;
        }
        const double billdj = num::roundHalfAway(quotatotal / st.billquantity, 2);
        EXPECT_MONEY_EQ(number(bill, "dj"), billdj);
        EXPECT_MONEY_EQ(number(bill, "hj"), num::roundHalfAway(billdj * st.billquantity, 2));
        EXPECT_MONEY_EQ(number(ids[0], "hj"), num::roundHalfAway(billdj * st.billquantity, 2));
    }
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// The material picker under the caption 增加材料, with the project window
// its target, adds the chosen material to the current quota item.
TEST_F(BillSheetRoad, PickerAddsAMaterialToTheCurrentItem) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEgc"));
    click(QStringLiteral("miEqd"));
    const qint64 bill = rowid(sheet1().currentRow());
    typeinto(rowof(bill), 2, QStringLiteral("010101002"));
    select(rowof(bill), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 item = rowid(sheet1().currentRow());
    ASSERT_NE(item, bill);
    ASSERT_GT(item, 0);
    typeinto(rowof(item), 2, QStringLiteral("A1-1"));
    select(rowof(item), 2);
    ASSERT_EQ(s.projectdb->scalar("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '020101'", {item}).toInt(), 0);

    // 增加(&I) of the composition panel opens the picker on the window's
    // library, captioned for adding, with the item as its target.
    app::appstate().pickertarget = 3;
    ASSERT_TRUE(prices::commandhooks().command1);
    prices::commandhooks().command1(1);
    settle();
    prices::Frmjg* picker = app::librarywindows::frmjg(main());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("增加材料"));
    EXPECT_EQ(QFileInfo(picker->picker().path()), QFileInfo(s.libraries.quotalibpath));
    EXPECT_EQ(app::appstate().pickertarget, 0);
    picker->prepareresource(QStringLiteral("增加材料"), QStringLiteral("020101"));
    ASSERT_GT(picker->picker().list().rowCount(), 1);
    picker->picker().list().setCurrentCell(1, 1);
    app::appstate().pickertarget = 0;
    picker->tool(QStringLiteral("butcr"))->trigger();
    settle();
    EXPECT_EQ(s.projectdb->scalar("SELECT note FROM hlb WHERE id = ? AND cjid = '020101'", {item}).toString(),
              QStringLiteral("增加"));
    EXPECT_TRUE(s.projectdb->scalar("SELECT deh FROM tjb WHERE id = ?", {item}).toString().contains(QStringLiteral("扩")));
}

// 替换(&T) of the composition panel: the picker, captioned for replacing,
// lists the resources coded like the current one (here a machine); the one
// chosen takes its place in the item, noted with the code it replaced.
TEST_F(BillSheetRoad, PickerReplacesTheCurrentResource) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 item = ids.last();
    select(rowof(item), 2);
    window()->sstab1(1)->setCurrentIndex(3);  // the item's resources
    settle();
    grid::GridData* composition = s.window.mstj(4);
    ASSERT_TRUE(composition);
    // The item's machine (class 3), made current.
    int row = -1;
    for (int r = composition->fixedRows(); r < composition->rowCount() && row < 0; ++r)
        if (composition->text(r, 9) == QStringLiteral("3")) row = r;
    ASSERT_GE(row, composition->fixedRows()) << "A1-1 shows no machine";
    const QString old = composition->text(row, 0);
    const double oldshl =
        s.projectdb->scalar("SELECT shl FROM hlb WHERE id = ? AND cjid = ?", {item, old}).toDouble();
    composition->setCurrentCell(row, 0);

    ASSERT_TRUE(prices::commandhooks().command1);
    prices::commandhooks().command1(2);
    settle();
    prices::Frmjg* picker = app::librarywindows::frmjg(main());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("替换材料"));
    grid::GridData& list = picker->picker().list();
    // Another machine of the listing (coded like the old one).
    int other = -1;
    for (int r = list.fixedRows(); r < list.rowCount() && other < 0; ++r) {
        const libraries::PickedMaterial m = picker->picker().picked(r);
        if (m.cjid != old && m.cjlb.toInt() == 3) other = r;
    }
    ASSERT_GE(other, list.fixedRows()) << "nothing else listed beside " << old.toStdString();
    const QString chosen = picker->picker().picked(other).cjid;
    EXPECT_EQ(chosen.left(2), old.left(2));
    list.setCurrentCell(other, 1);
    picker->tool(QStringLiteral("butth"))->trigger();
    settle();
    picker->close();

    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM hlb WHERE id = ? AND cjid = ?", {item, old}).toInt(), 0);
    EXPECT_EQ(test::rowsof(*s.projectdb, QStringLiteral("SELECT note, shl FROM hlb WHERE id = ? AND cjid = ?"),
                           {item, chosen}),
              QStringList{QStringLiteral("替换:%1|%2").arg(old, QString::number(oldshl))});
    EXPECT_TRUE(s.projectdb->scalar("SELECT deh FROM tjb WHERE id = ?", {item}).toString().contains(QStringLiteral("换")));
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM cjb WHERE cjid = ?", {chosen}).toInt(), 1);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// 引用公式 of the quantity panel: the import window lists the unit's items
// with calculation lines on the sheet its option names; the lines of the one
// chosen are appended to the current item, whose quantity is worked out
// from them.
TEST_F(BillSheetRoad, CalculationSheetOfAnotherItemIsAppendedToTheCurrentOne) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50,
                                                 {{QStringLiteral("A1-1"), 50}, {QStringLiteral("A1-21"), 30}});
    ASSERT_EQ(ids.size(), 4);
    const qint64 source = ids.at(2), target = ids.at(3);
    // The source's lines replaced by two of its own; the target keeps the
    // ones its typed quantity gave it.
    s.projectdb->executeScript(QStringLiteral(
        "DELETE FROM gcl WHERE id = %1;"
        "INSERT INTO gcl (id, row, th, gs, gcl, note) VALUES (%1, 1, '基槽', '3*4', 12, '轴线1'), "
        "  (%1, 2, '基坑', '2*5', 10, NULL);").arg(source));
    select(rowof(target), 2);
    ASSERT_EQ(s.currowid, target);
    const QStringList own = test::rowsof(
        *s.projectdb, QStringLiteral("SELECT row, th, gs, gcl, note FROM gcl WHERE id = ? ORDER BY row"), {target});
    double ownsum = 0;
    for (const QString& l : own) ownsum += l.section(QLatin1Char('|'), 3, 3).toDouble();

    bool seen = false;
    QStringList listed, measures;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* d = qobject_cast<exchange::Frmgcl*>(QApplication::activeModalWidget());
        if (seen || !d) return;
        seen = true;
        settle();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("导入工程计算表"));
        EXPECT_EQ(d->tag(), QStringLiteral("0"));
        EXPECT_TRUE(d->option(0)->isChecked());
        // 措施项目 lists the measures sheet: the new project has no lines there.
        d->option(1)->click();
        for (int i = 0; i < d->items()->topLevelItemCount(); ++i) measures << d->items()->topLevelItem(i)->text(0);
        d->option(0)->click();
        for (int i = 0; i < d->items()->topLevelItemCount(); ++i)
            listed << d->items()->topLevelItem(i)->text(0) + QLatin1Char('|') + d->items()->topLevelItem(i)->text(4);
        for (int i = 0; i < d->items()->topLevelItemCount(); ++i)
            if (d->items()->topLevelItem(i)->text(0) == QStringLiteral("A1-1"))
                d->items()->setCurrentItem(d->items()->topLevelItem(i));
        settle();
        // Kept for a person to look at when a gallery folder is named.
        if (const QString folder = qEnvironmentVariable("GUJIA_GALLERY"); !folder.isEmpty())
            d->grab().save(folder + QStringLiteral("/20e_calculation_sheet_import.png"));
        d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
        if (d->isVisible()) d->reject();
    });
    driver.start();
    ASSERT_TRUE(prices::commandhooks().command1);
    prices::commandhooks().command1(15);
    driver.stop();
    settle();

    EXPECT_TRUE(seen) << "the import window did not come up";
    EXPECT_TRUE(measures.isEmpty()) << measures.join(',').toStdString();
    // The bill and the source with their lines; the current item is left out.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("010101002001|1"), QStringLiteral("A1-1|2")}));
    const int n = int(own.size());
    EXPECT_EQ(test::rowsof(*s.projectdb, QStringLiteral("SELECT row, th, gs, gcl, note FROM gcl WHERE id = ? "
                                                         "ORDER BY row"),
                           {target}),
              (own + QStringList{QStringLiteral("%1|基槽|3*4|12|轴线1").arg(n + 1),
                                 QStringLiteral("%1|基坑|2*5|10|").arg(n + 2)}));
    // The source keeps its lines; the target's quantity comes from its own.
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM gcl WHERE id = ?", {source}).toInt(), 2);
    EXPECT_TRUE(s.projectdb->scalar("SELECT jsgs FROM tjb WHERE id = ?", {target}).toString().startsWith(
        QStringLiteral("(%1)").arg(ownsum + 22)))
        << s.projectdb->scalar("SELECT jsgs FROM tjb WHERE id = ?", {target}).toString().toStdString();
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// A new cost engineer's round on the composition panel: a material added
// through the picker and deleted again; a material of his own typed into
// 插入材料 and kept in his supplementary library (保存到库); then taken from
// that library into the item (补充, 插入材料), priced with the item.
TEST_F(BillSheetRoad, NewUserAddsDeletesKeepsAndInsertsAMaterial) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 item = ids.last();
    select(rowof(item), 2);
    window()->sstab1(1)->setCurrentIndex(3);  // 子目工料机
    settle();
    grid::GridData* composition = s.window.mstj(4);
    ASSERT_TRUE(composition);
    const auto shown = [&](const QString& code) {
        return composition->findRow(code, composition->fixedRows(), 0) >= composition->fixedRows();
    };
    const double before = number(item, "hj");
    ASSERT_TRUE(prices::commandhooks().command1);

    // 增加: 水泥 (020101) from the picker.
    prices::commandhooks().command1(1);
    settle();
    prices::Frmjg* picker = app::librarywindows::frmjg(main());
    ASSERT_TRUE(picker->isVisible());
    picker->prepareresource(QStringLiteral("增加材料"), QStringLiteral("020101"));
    grid::GridData& list = picker->picker().list();
    int cement = -1;
    for (int r = list.fixedRows(); r < list.rowCount() && cement < 0; ++r)
        if (picker->picker().picked(r).cjid == QStringLiteral("020101")) cement = r;
    ASSERT_GE(cement, list.fixedRows());
    list.setCurrentCell(cement, 1);
    picker->tool(QStringLiteral("butcr"))->trigger();
    picker->close();
    settle();
    EXPECT_TRUE(shown(QStringLiteral("020101")));

    // 删除 it again, after the question.
    composition->setCurrentCell(composition->findRow(QStringLiteral("020101"), composition->fixedRows(), 0), 0);
    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    prices::commandhooks().command1(3);
    settle();
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("是否删除[020101]的材料")});
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM hlb WHERE id = ? AND cjid = '020101'", {item}).toInt(), 0);
    EXPECT_FALSE(shown(QStringLiteral("020101")));

    // 插入: a material of his own, kept in the library, the dialog cancelled.
    const QString code = QStringLiteral("BC0901");
    test::prompts().clear();
    bool added = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d || d->objectName() != QStringLiteral("Frmbczc")) return;
        driver.stop();
        added = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("插入材料"));
        d->findChild<QLineEdit*>(QStringLiteral("Text1(0)"))->setText(code);
        auto* type = d->findChild<QComboBox*>(QStringLiteral("Combo1(0)"));
        type->setCurrentIndex(type->findText(QStringLiteral("2-材料")));
        d->findChild<QComboBox*>(QStringLiteral("Combo1(3)"))->setCurrentText(QStringLiteral("防水剂(自备)"));
        d->findChild<QComboBox*>(QStringLiteral("Combo1(1)"))->setCurrentText(QStringLiteral("kg"));
        d->findChild<QLineEdit*>(QStringLiteral("Text1(2)"))->setText(QStringLiteral("12"));
        d->findChild<QLineEdit*>(QStringLiteral("Text1(3)"))->setText(QStringLiteral("13.5"));
        d->findChild<QLineEdit*>(QStringLiteral("Text1(4)"))->setText(QStringLiteral("0.5"));
        d->findChild<QPushButton*>(QStringLiteral("cmdqd(2)"))->click();
        d->findChild<QPushButton*>(QStringLiteral("cmdqd(1)"))->click();
    });
    driver.start();
    prices::commandhooks().command1(28);
    driver.stop();
    settle();
    ASSERT_TRUE(added) << "插入材料 did not come up";
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("已成功补充[BC0901] [防水剂(自备)]材料到库中")});
    EXPECT_FALSE(shown(code)) << "cancelled, the item is as it was";

    // 补充: the user's library, the kept material inserted into the item.
    test::prompts().clear();
    bool inserted = false;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* w = qobject_cast<prices::Frmbcjg*>(QApplication::activeModalWidget());
        if (!w) return;
        driver.stop();
        // The material stands in the 材料 chapter.
        QTreeWidgetItem* chapter = nullptr;
        for (QTreeWidgetItemIterator it(w->tree()); *it && !chapter; ++it)
            if ((*it)->text(0).contains(QStringLiteral("材料")) && !(*it)->parent()) chapter = *it;
        ASSERT_TRUE(chapter);
        w->tree()->setCurrentItem(chapter);
        settle();
        int row = -1;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            for (int c = 0; c < w->grid()->columnCount(); ++c)
                if (w->grid()->item(r, c) && w->grid()->item(r, c)->text() == code) row = r;
        ASSERT_GE(row, 0) << "the kept material is not listed";
        w->grid()->setCurrentCell(row, 2);
        inserted = true;
        w->button(2)->click();
        w->button(4)->click();
    });
    driver.start();
    prices::commandhooks().command1(0);
    driver.stop();
    settle();
    EXPECT_TRUE(inserted);
    EXPECT_EQ(test::rowsof(*s.projectdb, QStringLiteral("SELECT mc, dw, scdj, note FROM hlb WHERE id = ? AND cjid = ?"),
                           {item, code}),
              QStringList{QStringLiteral("防水剂(自备)|kg|13.5|增加")});
    EXPECT_EQ(s.projectdb->scalar("SELECT count(*) FROM cjb WHERE cjid = ?", {code}).toInt(), 1);
    EXPECT_TRUE(shown(code));
    // Added with an amount of 1 per unit: the item costs more.
    EXPECT_GT(number(item, "hj"), before);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// On a bill the composition panel sums the resources of the bill's items:
// 补充, 增加, 插入, 替换 and 删除 are off there and on again on an item.
// Reached all the same, 插入 and 删除 refuse the bill before any dialog or
// question and leave the unit as it was. On the item, a 删除 whose record
// went meanwhile deletes nothing and says so instead of reporting success.
TEST_F(BillSheetRoad, CompositionButtonsAreOffOnABillAndItsCommandsRefuseIt) {
    startwithnewproject(QStringLiteral("道路工程"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}});
    ASSERT_EQ(ids.size(), 3);
    const qint64 bill = ids[1], item = ids[2];
    window()->sstab1(1)->setCurrentIndex(3);  // 子目工料机
    settle();
    const auto enabled = [&] {
        QList<bool> on;
        for (int i : {0, 1, 28, 2, 3}) {
            auto* b = window()->findChild<QAbstractButton*>(QStringLiteral("Command1(%1)").arg(i));
            on << (b && b->isEnabled());
        }
        return on;
    };
    select(rowof(item), 2);
    EXPECT_EQ(enabled(), QList<bool>(5, true));
    select(rowof(bill), 2);
    EXPECT_EQ(enabled(), QList<bool>(5, false));
    grid::GridData& composition = *s.window.mstj(4);
    ASSERT_GT(composition.rowCount(), composition.fixedRows() + 1)
        << "the bill's panel lists its items' resources";

    // Any dialog coming up is closed and named.
    QStringList dialogs;
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogs << d->objectName();
            d->reject();
        }
    });
    guard.start();
    const QStringList before = unitrows(*s.curunit);
    composition.setCurrentCell(composition.fixedRows(), 0);
    test::prompts().clear();
    prices::commandhooks().command1(28);
    settle();
    prices::commandhooks().command1(3);
    settle();
    EXPECT_EQ(test::prompts().texts(), (QStringList{prices::kNoResourcesHere, prices::kNoResourcesToDelete}));
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(' ').toStdString();
    EXPECT_EQ(unitrows(*s.curunit), before);
    EXPECT_EQ(s.projectdb->scalar("SELECT lb FROM tjb WHERE id = ?", {bill}).toString(),
              QStringLiteral("清单"));

    // The item: its first resource's record goes behind the panel's back.
    select(rowof(item), 2);
    EXPECT_EQ(enabled(), QList<bool>(5, true));
    ASSERT_GT(composition.rowCount(), composition.fixedRows() + 1);
    composition.setCurrentCell(composition.fixedRows(), 0);
    const QString code = composition.text(composition.fixedRows(), 0);
    s.projectdb->execute(
        "DELETE FROM hlb WHERE stid = ?",
        {composition.text(composition.fixedRows(), composition.colCount() - 1).toLongLong()});
    const double hj = number(item, "hj");
    const QStringList after = unitrows(*s.curunit);
    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    prices::commandhooks().command1(3);
    settle();
    guard.stop();
    EXPECT_EQ(test::prompts().texts(),
              (QStringList{prices::deleteresourcequestion(code), prices::resourcegone(code)}));
    EXPECT_EQ(unitrows(*s.curunit), after);
    EXPECT_DOUBLE_EQ(number(item, "hj"), hj);
    EXPECT_LT(composition.findRow(code, composition.fixedRows(), 0), 0)
        << "the panel shows the item as it is";
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(' ').toStdString();
}

}  // namespace
