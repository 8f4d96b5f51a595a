// The end of an edit in an item sheet, through the sheet grid's own events
// as the window wires them: unchanged cells, unit, fee file, unit price
// split, the codes typed over bills, quotas and content rows, a failing
// edit, and a quota typed and given a quantity from start to end.
#include "sheet/after_edit.h"
#include "support/failing_writes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <sqlite3.h>

#include <functional>

#include "../cell_edit/edit_fixture.h"
#include "conversions/unit_price_split.h"
#include "platform/db/recordset.h"
#include "platform/numbers/numbers.h"
#include "sheet/forms/sheet_events.h"
#include "sheet/row_insert.h"
#include "sheet/row_order.h"
#include "sheet/code_completion.h"
#include "platform/db/write_ahead_log.h"

namespace gj::test {
namespace {

class AfterEdit : public EditFixture {
protected:
    QObject context;
    QList<std::pair<qint64, QString>> splits;  // the unit-price dialogs shown

    void SetUp() override {
        EditFixture::SetUp();
        if (HasFatalFailure()) return;
        conversions::unitpricesplitdialog() = [this](project::ProjectSession&, qint64 id,
                                                     const QString& price) {
            splits.append({id, price});
            return false;
        };
        sheet::installsheetevents(*s, &context);
    }
    void TearDown() override {
        conversions::unitpricesplitdialog() = nullptr;
        EditFixture::TearDown();
    }

    // The user types text into a cell of mstj(1) and leaves it.
    void type(qint64 id, int col, const QString& text) {
        const int r = gridrow(1, id);
        ASSERT_GE(r, 2);
        g(1).editCell(r, col, text);
    }
    // The user types a code and presses Enter in the code cell.
    void typecode(qint64 id, const QString& code) {
        const int r = gridrow(1, id);
        ASSERT_GE(r, 2);
        g(1).setCurrentCell(r, 2);
        ASSERT_TRUE(g(1).beginEdit(r, 2));
        g(1).userKeyInEditor(Qt::Key_Return);
        g(1).commitEdit(code);
        QCoreApplication::processEvents();  // the cursor moves on once the editor closed
    }
    void openlibraries() {
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        const QString copy = tempDir() + QStringLiteral("/quotas.dde");
        QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), copy);
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s->libraries.quotalibdb->open(copy, db::OpenMode::ReadWrite);
        s->libraries.quotalibpath = copy;
        s->libraries.quotalibname = QStringLiteral("演示建筑装饰定额");
        s->quotalibname = QStringLiteral("演示建筑装饰定额");
        s->libraries.billlibdb = std::make_unique<db::Database>();
        s->libraries.billlibdb->open(dataBuild() + QStringLiteral("/定额文件/演示工程量清单.qdk"),
                                     db::OpenMode::ReadOnly);
    }
};

TEST_F(AfterEdit, MovingTheCursorMakesTheRowCurrent) {
    s->lastentryrow = 7;
    s->curgrid = 0;
    const int r = gridrow(1, kQuota);
    g(1).setCurrentCell(r, 4);
    EXPECT_EQ(s->curgrid, 1);
    EXPECT_EQ(s->cursheet, 1);
    EXPECT_EQ(s->currowid, kQuota);
    EXPECT_EQ(s->editoldtext, QStringLiteral("挖土"));
    EXPECT_EQ(s->lastentryrow, 0);
}

TEST_F(AfterEdit, AnUnchangedCellDoesNothingButATickAlwaysCounts) {
    d().execute(QStringLiteral("UPDATE tjb SET dw = '100m3', unitxs = NULL WHERE id = ?"), {kQuota});
    d().execute(QStringLiteral("UPDATE bg SET gs = 'check1', xs = 'check' WHERE bgid = 1 AND col = 25"));
    load();
    type(kQuota, 5, QStringLiteral("100m3"));
    EXPECT_TRUE(field(kQuota, QStringLiteral("unitxs")).isNull());
    const int tick = colof(QStringLiteral("check1"));
    const int r = gridrow(1, kQuota);
    g(1).setCurrentCell(r, tick);
    ASSERT_TRUE(g(1).beginEdit(r, tick));
    g(1).commitCheck(grid::CheckState::Ticked);
    EXPECT_EQ(field(kQuota, QStringLiteral("check1")).toInt(), -1);
}

TEST_F(AfterEdit, ASideGridStoresAChangedCellInItsTable) {
    d().execute(QStringLiteral("INSERT INTO tznr (id, mc, tz, sc) VALUES (10, '土壤类别', '三类土', 1)"));
    const qint64 stid = d().lastInsertId();
    for (int n : {3, 4}) {
        grid::GridData& side = g(n);
        side.setColCount(6);
        side.setFixedRows(2);
        side.setRowCount(3);
        side.setText(1, 2, QStringLiteral("tz"));
        side.setText(2, 5, QString::number(stid));
        side.setText(2, 2, QStringLiteral("三类土"));
    }
    struct Case {
        int grid;
        const char* typed;
        const char* stored;
    } cases[] = {
        {3, "三类土", "三类土"},  // unchanged: nothing to store
        {3, "四类土", "四类土"},
        {4, "五类土", "四类土"},  // the composition grid stores its own cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        s->editoldtext = QStringLiteral("三类土");
        g(c.grid).setText(2, 2, QString::fromUtf8(c.typed));
        g(c.grid).setCurrentCell(2, 2);
        sheet::afteredit(*s, c.grid, 2, 2);
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT tz FROM tznr WHERE stid = ?"), {stid}).toString(),
                  QString::fromUtf8(c.stored));
    }
}

TEST_F(AfterEdit, AUnitSetsItsFactorAndBase) {
    struct Case {
        const char* dw;
        double factor;
        const char* unit;
    } cases[] = {{"100m3", 100, "m3"}, {"m2", 1, "m2"}, {"10t", 10, "t"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dw);
        type(kQuota, 5, QString::fromUtf8(c.dw));
        EXPECT_EQ(text(kQuota, QStringLiteral("dw")), QString::fromUtf8(c.dw));
        EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("unitxs")), c.factor);
        EXPECT_EQ(text(kQuota, QStringLiteral("unit")), QString::fromUtf8(c.unit));
    }
}

TEST_F(AfterEdit, ANewNameRepricesAResourceRowButNotAQuota) {
    row(65, 1, 3, kBill, 6, QStringLiteral("材料"), QStringLiteral("水泥"), 2, 5);
    d().execute(QStringLiteral("UPDATE tjb SET deh = 'M1', delb = 3, zjid = 0 WHERE id = 65"));
    resource(65, QStringLiteral("M1"), QStringLiteral("水泥"), 2, 5, 1, QStringLiteral("t"));
    d().execute(QStringLiteral("UPDATE tjb SET zjid = 0 WHERE id = ?"), {kQuota});
    load();
    g(1).expandAll();
    type(65, 4, QStringLiteral("水泥 42.5"));
    EXPECT_EQ(field(65, QStringLiteral("zjid")).toInt(), 1);  // priced
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT mc FROM hlb WHERE id = 65")).toString(),
              QStringLiteral("水泥 42.5"));
    type(kQuota, 4, QStringLiteral("挖土方"));
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土方"));
    EXPECT_EQ(field(kQuota, QStringLiteral("zjid")).toInt(), 0);  // a name alone changes no price
}

TEST_F(AfterEdit, AFeeFileSpreadsDownTheSubtree) {
    row(60, 1, 3, kBill, 6, QStringLiteral("设备"), QStringLiteral("水泵"), 1, 10, QStringLiteral("1"));
    row(61, 1, 3, kBill, 7, QStringLiteral("子目"), QStringLiteral("不取费"), 1, 10, QStringLiteral("0"));
    row(62, 1, 1, kTop, 8, QStringLiteral("分部"), QStringLiteral("其他"), 0, 0, QStringLiteral("1"));
    load();
    g(1).expandAll();
    type(kDivision, 6, QStringLiteral("10"));
    for (qint64 id : {kDivision, kBill, kQuota, kQuota100})
        EXPECT_EQ(text(id, QStringLiteral("fy")), QStringLiteral("10")) << id;
    EXPECT_EQ(text(60, QStringLiteral("fy")), QStringLiteral("1"));  // equipment keeps its own
    EXPECT_EQ(text(61, QStringLiteral("fy")), QStringLiteral("0"));  // no fees stays so
    EXPECT_EQ(text(62, QStringLiteral("fy")), QStringLiteral("1"));  // outside the subtree

    s->unitpricemode = -1;  // in unit-price mode "0" follows too
    type(kDivision, 6, QStringLiteral("1"));
    EXPECT_EQ(text(61, QStringLiteral("fy")), QStringLiteral("1"));
}

// Unit-price mode, the measures sheet: a bill priced as its sheet-1 bill
// gives it (100 for a quantity of 2), with an item under it, after a
// heading. A quantity of 3 typed keeps the bill's total and makes its unit
// price the total over the quantity in the price format, 33.33; the bill
// then moved under the heading (降级) is rolled up short under the cursor
// and keeps that price as stored, rounded as the full roll-up keeps it,
// not 100 / 3.
TEST_F(AfterEdit, ASheetTenBillInUnitPriceModeKeepsItsUnitPriceRounded) {
    constexpr qint64 kHeading = 2000, kMeasuresBill = 2001, kMeasuresItem = 2002;
    row(kHeading, 10, 2, 1002, 5, QStringLiteral("分部"), QStringLiteral("满堂脚手架"), 1);
    row(kMeasuresBill, 10, 2, 1002, 6, QStringLiteral("清单"), QStringLiteral("综合脚手架"), 2, 50);
    row(kMeasuresItem, 10, 3, kMeasuresBill, 7, QStringLiteral("子目"), QStringLiteral("脚手架"), 1);
    s->unitpricemode = -1;
    sheet::settjb(*s, 10);
    s->cursheet = 10;
    s->curgrid = 10;
    g(10).expandAll();
    const int r = gridrow(10, kMeasuresBill);
    ASSERT_GE(r, 2);
    g(10).editCell(r, 8, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(number(kMeasuresBill, QStringLiteral("hj")), 100);
    EXPECT_EQ(number(kMeasuresBill, QStringLiteral("dj")), 33.33);

    s->curgrid = 10;
    g(10).setCurrentCell(gridrow(10, kMeasuresBill), 2);
    sheet::moverows(*s, 4);
    EXPECT_EQ(number(kMeasuresBill, QStringLiteral("dwxs")), kHeading) << "the bill is not under the heading";
    EXPECT_EQ(number(kMeasuresBill, QStringLiteral("dj")), 33.33) << "the unit price stored unrounded";
    EXPECT_DOUBLE_EQ(number(kMeasuresBill, QStringLiteral("hj")), 100);
}

TEST_F(AfterEdit, ANewPriceOfAnEstimateIsSplitOverItsParts) {
    struct Case {
        double oldprice, rgf, clf, jxf;
        const char* typed;
        double newrgf, newclf, newjxf, glf;
    } cases[] = {
        {100, 30, 50, 10, "120", 36, 60, 12, 12},
        {0, 0, 0, 0, "80", 0, 0, 0, 80},  // no old price: all management
        {3, 1, 1, 1, "10", 3.33, 3.33, 3.33, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 70"));
        d().execute(QStringLiteral("DELETE FROM hlb WHERE id = 70"));
        row(70, 1, 3, kBill, 6, QStringLiteral("估价"), QStringLiteral("暂估项目"), 1, 0);
        d().execute(QStringLiteral("UPDATE tjb SET debh = 'G1', delb = 3, fy = '0', rgf = ?, clf = ?, jxf = "
                                   "?, glf = ?, dj = ? WHERE id = 70"),
                    {c.rgf, c.clf, c.jxf, c.oldprice - c.rgf - c.clf - c.jxf, c.oldprice});
        resource(70, QStringLiteral("rgtz"), QStringLiteral("A 人工调整"), 1, 1, c.rgf);
        resource(70, QStringLiteral("cltz"), QStringLiteral("B 材料调整"), 2, 1, c.clf);
        resource(70, QStringLiteral("jxtz"), QStringLiteral("C 机械调整"), 3, 1, c.jxf);
        resource(70, QStringLiteral("glf"), QStringLiteral("管理费"), 8, 1,
                 c.oldprice - c.rgf - c.clf - c.jxf);
        load();
        const int r = gridrow(1, 70);
        g(1).setText(r, 9, num::plainText(c.oldprice));  // the price the row shows
        type(70, 9, QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(hlbnumber(70, QStringLiteral("rgtz"), QStringLiteral("shl")), c.newrgf);
        EXPECT_DOUBLE_EQ(hlbnumber(70, QStringLiteral("cltz"), QStringLiteral("shl")), c.newclf);
        EXPECT_DOUBLE_EQ(hlbnumber(70, QStringLiteral("jxtz"), QStringLiteral("shl")), c.newjxf);
        EXPECT_NEAR(hlbnumber(70, QStringLiteral("glf"), QStringLiteral("shl")), c.glf, 1e-9);
        // Repriced from those resources.
        EXPECT_MONEY_EQ(number(70, QStringLiteral("rgf")), c.newrgf);
        EXPECT_MONEY_EQ(number(70, QStringLiteral("clf")), c.newclf);
    }
    EXPECT_TRUE(splits.isEmpty());
}

TEST_F(AfterEdit, APriceOnAnItemWithoutLibraryCodeOpensTheSplitDialog) {
    // A quota item without price may be given one.
    d().execute(QStringLiteral("UPDATE tjb SET debh = NULL, dj = 0, rgf = 0 WHERE id = ?"), {kQuota});
    load();
    type(kQuota, 9, QStringLiteral("88"));
    ASSERT_EQ(splits.size(), 1);
    EXPECT_EQ(splits[0].first, kQuota);
    EXPECT_EQ(splits[0].second, QStringLiteral("88"));
    EXPECT_EQ(text(kQuota, QStringLiteral("lb")), QStringLiteral("估价"));
    EXPECT_EQ(text(kQuota, QStringLiteral("fy")), QStringLiteral("0"));
}

TEST_F(AfterEdit, AFailingEditIsRolledBackAndTheCellRestored) {
    resource(kQuota, QStringLiteral("R1"), QStringLiteral("人工"), 1, 30, 0.5);
    gj::test::runtriggers(d());
    d().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF gcl ON hlb BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END"));
    const int r = gridrow(1, kQuota);
    const QString before = g(1).text(r, 8);
    type(kQuota, 8, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(number(kQuota, QStringLiteral("gcl")), 5);
    EXPECT_EQ(text(kQuota, QStringLiteral("jsgs")), QStringLiteral("20*0.25"));
    EXPECT_EQ(g(1).text(r, 8), before);
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts()[0].startsWith(sheet::kEditFailed));
    EXPECT_TRUE(prompts().shown()[0].detail.contains(QStringLiteral("refused")));  // the engine's words, in the details
    EXPECT_EQ(d().transactionDepth(), 0);
}

TEST_F(AfterEdit, ALibraryQuotaTypedOverIsReplacedWithItsPaddedCode) {
    openlibraries();
    s->libraries.quotalibdb->execute(
        QStringLiteral("INSERT INTO deb (id, deh, mc, dw, zj, dergf, declf, dejxf) "
                       "SELECT 9001, 'B1-0001', '测试子目', 'm3', zj, 10, 0, 0 FROM deb WHERE id = 1"));
    d().execute(QStringLiteral("UPDATE tjb SET deid = 1, debh = 'A1-1', deh = 'A1-1' WHERE id = ?"),
                {kQuota});
    load();
    typecode(kQuota, QStringLiteral("B1-1"));
    EXPECT_EQ(text(kQuota, QStringLiteral("deh")), QStringLiteral("B1-0001"));
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("测试子目"));
    EXPECT_FALSE(s->codeappliedflag);  // Enter lowered it
    EXPECT_EQ(g(1).currentCol(), 8);

    // A row not taken from the library keeps the text as typed.
    d().execute(QStringLiteral("UPDATE tjb SET deid = 0, debh = NULL, deh = 'X' WHERE id = ?"), {kQuota100});
    load();
    g(1).editCell(gridrow(1, kQuota100), 2, QStringLiteral("A1-2"));
    EXPECT_EQ(text(kQuota100, QStringLiteral("deh")), QStringLiteral("A1-2"));
    EXPECT_EQ(text(kQuota100, QStringLiteral("mc")), QStringLiteral("运土"));
}

TEST_F(AfterEdit, ACodeNotTakenLeavesTheRowAndShowsTheStoredCodeAgain) {
    openlibraries();
    typecode(kQuota, QStringLiteral("A1-4"));
    ASSERT_EQ(text(kQuota, QStringLiteral("deh")), QStringLiteral("A1-4"));
    const int r = gridrow(1, kQuota);
    QStringList shown;
    for (int c = 0; c < g(1).colCount(); ++c) shown << g(1).text(r, c);
    const QString name = text(kQuota, QStringLiteral("mc"));
    // A code the library does not know: the row stays as stored, and so
    // does what it shows.
    for (const QString& typed : {QStringLiteral("ZZ9")}) {
        SCOPED_TRACE(typed.toStdString());
        typecode(kQuota, typed);
        EXPECT_EQ(text(kQuota, QStringLiteral("deh")), QStringLiteral("A1-4"));
        EXPECT_EQ(text(kQuota, QStringLiteral("mc")), name);
        QStringList now;
        for (int c = 0; c < g(1).colCount(); ++c) now << g(1).text(gridrow(1, kQuota), c);
        EXPECT_EQ(now, shown);
    }
    // A row that holds no library item takes the typed text as its code.
    d().execute(QStringLiteral("UPDATE tjb SET deid = 0, debh = NULL WHERE id = ?"), {kQuota100});
    load();
    typecode(kQuota100, QStringLiteral("ZZ9"));
    EXPECT_EQ(text(kQuota100, QStringLiteral("deh")), QStringLiteral("ZZ9"));
    EXPECT_EQ(g(1).text(gridrow(1, kQuota100), 2), QStringLiteral("ZZ9"));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(d().transactionDepth(), 0);
}

TEST_F(AfterEdit, AFailingCodeEntryTakesTheTypedCodeBackToo) {
    openlibraries();
    gj::test::runtriggers(d());
    d().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON hlb BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    typecode(kQuota, QStringLiteral("A1-1"));
    EXPECT_EQ(text(kQuota, QStringLiteral("deh")), QStringLiteral("C11"));
    EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土"));
    EXPECT_EQ(g(1).text(gridrow(1, kQuota), 2), QStringLiteral("C11"));
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts()[0].startsWith(sheet::kCodeEntryFailed));
    EXPECT_EQ(d().transactionDepth(), 0);
}

TEST_F(AfterEdit, ATwelveDigitBillCodeIsFilledFromItsFirstNine) {
    openlibraries();
    typecode(kBill, QStringLiteral("010101003005"));
    EXPECT_EQ(text(kBill, QStringLiteral("mc")), QStringLiteral("挖沟槽土方"));
    EXPECT_EQ(text(kBill, QStringLiteral("deh")), QStringLiteral("010101003005"));
    EXPECT_EQ(g(1).text(gridrow(1, kBill), 2), QStringLiteral("010101003005"));
}

TEST_F(AfterEdit, AWorkContentPickedOnABillAddsAContentRowOnce) {
    openlibraries();
    // The bill of library code 010101002: entering its code cell offers its
    // work contents.
    d().execute(QStringLiteral("UPDATE tjb SET debh = '010101002' WHERE id = ?"), {kBill});
    const QString code = text(kBill, QStringLiteral("deh"));
    type(kBill, 2, QStringLiteral("运输"));
    EXPECT_EQ(text(kBill, QStringLiteral("deh")), code);  // the bill keeps its code
    EXPECT_EQ(g(1).text(gridrow(1, kBill), 2), code);
    const QVariant added = d().scalar(QStringLiteral("SELECT lb FROM tjb WHERE dwxs = ? AND mc = '运输'"), {kBill});
    EXPECT_EQ(added.toString(), QStringLiteral("内容"));
    EXPECT_TRUE(g(1).colComboList(2).isEmpty());

    g(1).setCurrentCell(gridrow(1, kBill), 4);
    type(kBill, 2, QStringLiteral("运输"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE dwxs = ? AND mc = '运输'"), {kBill}).toInt(),
              1);
    ASSERT_FALSE(prompts().texts().isEmpty());
    EXPECT_EQ(prompts().lasttext(), QStringLiteral("选择的工作内容已存在!不能添加内容!"));
}

TEST_F(AfterEdit, ACodeOnAContentRowAddsAQuotaBelowIt) {
    openlibraries();
    row(80, 1, 3, kBill, 6, QStringLiteral("内容"), QStringLiteral("开挖"));
    d().execute(QStringLiteral("UPDATE tjb SET delb = 3, id1 = 1, deh = NULL WHERE id = 80"));
    load();
    g(1).expandAll();
    type(80, 2, QStringLiteral("A1-4"));
    EXPECT_EQ(text(80, QStringLiteral("deh")), QString());
    const qint64 added = s->currowid;
    ASSERT_NE(added, 80);
    EXPECT_EQ(text(added, QStringLiteral("lb")), QStringLiteral("子目"));
    EXPECT_EQ(text(added, QStringLiteral("debh")), QStringLiteral("A1-4"));
    EXPECT_EQ(g(1).currentCol(), 8);

    // The same quota under the same content row is refused.
    d().execute(QStringLiteral("UPDATE tjb SET dwxs = 80 WHERE id = ?"), {added});
    type(80, 2, QStringLiteral("A1-4"));
    EXPECT_EQ(prompts().lasttext(), QStringLiteral("选择的子目已存在!不能添加子目!"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE debh = 'A1-4'")).toInt(), 1);
}

TEST_F(AfterEdit, AQuotaTypedUnderABillEndsPricedAndRolledUp) {
    openlibraries();
    row(90, 1, 3, kBill, 6, QStringLiteral("子目"), QString());
    d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, debh = NULL, id1 = 1, fy = '1' WHERE id = 90"));
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id IN (11, 12)"));
    load();
    g(1).expandAll();
    typecode(90, QStringLiteral("A1-1"));
    EXPECT_EQ(text(90, QStringLiteral("deh")), QStringLiteral("A1-1"));
    EXPECT_GT(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = 90")).toInt(), 0);
    EXPECT_EQ(g(1).currentCol(), 8);

    type(90, 8, QStringLiteral("6"));  // 6 m3 of a quota per 100m3
    EXPECT_DOUBLE_EQ(number(90, QStringLiteral("gcl")), 0.06);
    EXPECT_EQ(text(90, QStringLiteral("jsgs")), QStringLiteral("(20*0.3)/100"));  // 0.003 of the bill
    const double dj = number(90, QStringLiteral("dj"));
    EXPECT_GT(dj, 1938);  // at least its labour, 1938.44 per 100m3
    EXPECT_MONEY_EQ(number(90, QStringLiteral("hj")), num::roundHalfAway(dj * 0.06, 2));
    // The bill's unit price is the item's total per bill unit, its total
    // that price times its quantity; the rows above carry the bill's total.
    const double billdj = num::roundHalfAway(number(90, QStringLiteral("hj")) / 20, 2);
    EXPECT_MONEY_EQ(number(kBill, QStringLiteral("dj")), billdj);
    EXPECT_MONEY_EQ(number(kBill, QStringLiteral("hj")), billdj * 20);
    EXPECT_MONEY_EQ(number(kDivision, QStringLiteral("hj")), billdj * 20);
    EXPECT_MONEY_EQ(number(kTop, QStringLiteral("hj")), billdj * 20);
    // The grid shows the new quantity and formula.
    EXPECT_DOUBLE_EQ(num::val(g(1).text(gridrow(1, 90), 8)), 0.06);
    EXPECT_EQ(g(1).text(gridrow(1, 90), 7), QStringLiteral("(20*0.3)/100"));
    EXPECT_EQ(d().transactionDepth(), 0);
}


// Each typed edit is one commit of the project, as its window holds it
// (its commits in the write-ahead log), and a code entry writes nothing to
// the quota library, which the program holds open for writing.
TEST_F(AfterEdit, ATypedCodeOrQuantityIsOneCommitAndLeavesTheLibraryAsItWas) {
    openlibraries();
    db::usewriteaheadlog(d());
    ASSERT_TRUE(db::inwriteaheadlog(d()));
    row(90, 1, 3, kBill, 6, QStringLiteral("子目"), QString());
    d().execute(QStringLiteral("UPDATE tjb SET deh = NULL, debh = NULL, id1 = 1, fy = '1' WHERE id = 90"));
    load();
    g(1).expandAll();
    const QString library = s->libraries.quotalibpath;
    const auto fingerprint = [&library] {
        QFile f(library);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = fingerprint();
    ASSERT_FALSE(before.isEmpty());
    int commits = 0;
    sqlite3_commit_hook(
        d().handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);

    const struct {
        const char* edit;
        std::function<void()> type;
    } edits[] = {{"a quota code", [&] { typecode(90, QStringLiteral("A1-1")); }},
                 {"a quantity", [&] { type(90, 8, QStringLiteral("6")); }},
                 {"a quota code over a quota", [&] { typecode(90, QStringLiteral("A1-2")); }},
                 {"a bill's quantity", [&] { type(kBill, 8, QStringLiteral("25")); }}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit);
        commits = 0;
        e.type();
        EXPECT_EQ(commits, 1);
        EXPECT_EQ(d().transactionDepth(), 0);
    }
    sqlite3_commit_hook(d().handle(), nullptr, nullptr);
    EXPECT_EQ(text(90, QStringLiteral("deh")), QStringLiteral("A1-2"));
    EXPECT_GT(number(kBill, QStringLiteral("hj")), 0);
    EXPECT_TRUE(fingerprint() == before) << "the quota library was written";
    for (const char* side : {"-journal", "-wal"})
        EXPECT_FALSE(QFileInfo::exists(library + QLatin1String(side))) << side;
}

// Bill shorthand typed under the bill 010101002001: the number beside it,
// and the four-, six- and long forms.
TEST_F(AfterEdit, BillShorthandCompletesFromTheBillAbove) {
    d().execute(QStringLiteral("UPDATE tjb SET deh = '010101002001' WHERE id = ?"), {kBill});
    load();
    const int below = gridrow(1, kQuota);
    const struct {
        const char* typed;
        const char* code;
    } cases[] = {{"3", "010101003"},           {"12", "010101012"},    {"123", "010101123"},
                 {"x", "010101001"},           {"0104", "010401001"},  {"010103", "010103001"},
                 {"010101004007", "010101004"}, {"01010100", "01010100"}};
    for (const auto& c : cases)
        EXPECT_EQ(sheet::completebillcode(g(1), below, QString::fromUtf8(c.typed)), QString::fromUtf8(c.code))
            << c.typed;
    // Without a bill above, a short code stays as typed.
    EXPECT_EQ(sheet::completebillcode(g(1), gridrow(1, kDivision), QStringLiteral("3")), QStringLiteral("3"));
}

TEST_F(AfterEdit, AShortBillNumberEntersTheBillBesideTheOneAbove) {
    openlibraries();
    d().execute(QStringLiteral("UPDATE tjb SET deh = '010101002001', debh = '010101002' WHERE id = ?"), {kBill});
    row(20, 1, 2, kDivision, 7, QStringLiteral("清单"), QString());
    d().execute(QStringLiteral("UPDATE tjb SET deh = NULL WHERE id = 20"));
    load();
    g(1).expandAll();
    typecode(20, QStringLiteral("3"));
    EXPECT_EQ(text(20, QStringLiteral("debh")), QStringLiteral("010101003"));
    EXPECT_EQ(text(20, QStringLiteral("mc")), QStringLiteral("挖沟槽土方"));
}

// A nine-digit bill code typed over a quota row: the row becomes a bill
// beside the bill that held it, with the next bill number of the sheet,
// its resources gone.
TEST_F(AfterEdit, ABillCodeOverAQuotaRowMakesItABillBesideItsBill) {
    openlibraries();
    typecode(kQuota100, QStringLiteral("A1-4"));
    ASSERT_GT(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ?"), {kQuota100}).toInt(), 0);
    typecode(kQuota100, QStringLiteral("010101003"));
    EXPECT_EQ(text(kQuota100, QStringLiteral("lb")), QStringLiteral("清单"));
    EXPECT_EQ(text(kQuota100, QStringLiteral("debh")), QStringLiteral("010101003"));
    EXPECT_EQ(number(kQuota100, QStringLiteral("dwxs")), kDivision);
    EXPECT_EQ(number(kQuota100, QStringLiteral("lbid")), 2);
    EXPECT_EQ(number(kQuota100, QStringLiteral("delb")), 2);
    EXPECT_EQ(number(kQuota100, QStringLiteral("id1")), 2);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ?"), {kQuota100}).toInt(), 0);
    // The sheet shows it beside the bill, not under it.
    const int r = gridrow(1, kQuota100);
    ASSERT_GE(r, 2);
    EXPECT_EQ(g(1).parentNode(r), gridrow(1, kDivision));
    EXPECT_EQ(d().transactionDepth(), 0);
}

TEST_F(AfterEdit, AQuotaNumberTakesTheChapterOfTheQuotaAbove) {
    openlibraries();
    typecode(kQuota, QStringLiteral("A1-1"));
    typecode(kQuota100, QStringLiteral("4"));
    EXPECT_EQ(text(kQuota100, QStringLiteral("debh")), QStringLiteral("A1-4"));
}

// A library keyed by id (libversionflag): only a quota found by its code is
// handed over by its id. A number that is no code enters nothing, as in a
// library keyed by code, never the quota whose id the number happens to be;
// the head of a combination likewise.
TEST_F(AfterEdit, ALibraryKeyedByIdEntersOnlyAQuotaFoundByItsCode) {
    openlibraries();
    s->libraries.libversionflag = true;
    struct Case {
        const char* typed;
        const char* entered;  // debh afterwards; empty: the row is left as it was
    };
    const Case cases[] = {
        {"45", ""},           // id 45 is A3-3; no code is or ends in 45
        {"150", ""},          // id 150 is A10-15
        {"99", ""},
        {"45+A1-1", ""},      // a combination whose head is no code
        {"A3-3", "A3-3"},     // a code: its id (45) is handed over
        {"3-3", "A3-3"},      // the end of a code, as the engine finds codes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d().execute(QStringLiteral("UPDATE tjb SET debh = '', deid = 0, deh = 'C11', mc = '挖土' WHERE id = ?"), {kQuota});
        load();
        typecode(kQuota, QString::fromUtf8(c.typed));
        EXPECT_EQ(text(kQuota, QStringLiteral("debh")), QString::fromUtf8(c.entered));
        if (*c.entered) {
            EXPECT_EQ(number(kQuota, QStringLiteral("deid")), 45);
        } else {
            EXPECT_EQ(number(kQuota, QStringLiteral("deid")), 0);
            EXPECT_EQ(text(kQuota, QStringLiteral("mc")), QStringLiteral("挖土"));
        }
    }
}

TEST_F(AfterEdit, ANumericMaterialCodeOnAQuotaRowEntersTheMaterial) {
    openlibraries();
    typecode(kQuota100, QStringLiteral("010101"));
    EXPECT_EQ(text(kQuota100, QStringLiteral("lb")), QStringLiteral("材料"));
    EXPECT_TRUE(text(kQuota100, QStringLiteral("mc")).startsWith(QStringLiteral("圆钢")));
}

// Enter on the quantity of the row just entered: in add mode a new quota
// row opens below with its code editor, unless entered quotas follow (then
// on to the code of the last of them); in replace mode the cursor goes one
// row down.
TEST_F(AfterEdit, EnterOnTheQuantityOpensTheNextQuotaInAddMode) {
    openlibraries();
    typecode(kQuota, QStringLiteral("A1-1"));
    typecode(kQuota100, QStringLiteral("A1-4"));
    const int rows = g(1).rowCount();
    s->lastentryrow = gridrow(1, kQuota);
    sheet::moveon(*s, 1, gridrow(1, kQuota), 8);
    EXPECT_EQ(g(1).rowCount(), rows);
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQuota100));
    EXPECT_EQ(g(1).currentCol(), 2);
    EXPECT_EQ(s->lastentryrow, 0);

    s->window.replacemode = true;
    s->lastentryrow = gridrow(1, kQuota);
    sheet::moveon(*s, 1, gridrow(1, kQuota), 8);
    EXPECT_EQ(g(1).rowCount(), rows);
    EXPECT_EQ(g(1).currentRow(), gridrow(1, kQuota) + 1);
    EXPECT_EQ(s->currowid, kQuota100);

    // A 估价 row without price goes to its price first.
    d().execute(QStringLiteral("UPDATE tjb SET lb = '估价', dj = NULL WHERE id = ?"), {kQuota});
    sheet::settjb(*s, 1);
    g(1).setText(gridrow(1, kQuota), 9, QString());
    sheet::moveon(*s, 1, gridrow(1, kQuota), 8);
    EXPECT_EQ(g(1).currentCol(), 9);
}

TEST_F(AfterEdit, EnterOnTheLastRowOpensAQuotaRowInEitherMode) {
    openlibraries();
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        s->window.replacemode = replace;
        typecode(kQuota100, QStringLiteral("A1-4"));
        const int last = g(1).rowCount() - 1;
        ASSERT_EQ(gridrow(1, kQuota100), last);
        sheet::moveon(*s, 1, last, 8);
        EXPECT_EQ(g(1).rowCount(), last + 2);
        EXPECT_EQ(g(1).currentRow(), last + 1);
        EXPECT_EQ(g(1).currentCol(), 2);
        EXPECT_EQ(text(s->currowid, QStringLiteral("lb")), QStringLiteral("子目"));
        d().execute(QStringLiteral("DELETE FROM tjb WHERE id = ?"), {s->currowid});
        sheet::settjb(*s, 1);
        g(1).expandAll();
    }
    // The code column: on to the quantity when the row has a name, else the name.
    at(kQuota100);
    sheet::moveon(*s, 1, gridrow(1, kQuota100), 2);
    EXPECT_EQ(g(1).currentCol(), 8);
    g(1).setText(gridrow(1, kQuota100), 4, QString());
    sheet::moveon(*s, 1, gridrow(1, kQuota100), 2);
    EXPECT_EQ(g(1).currentCol(), 4);
    sheet::moveon(*s, 1, g(1).currentRow(), 4);
    EXPECT_EQ(g(1).currentCol(), 5);
    sheet::moveon(*s, 1, g(1).currentRow(), 5);
    EXPECT_EQ(g(1).currentCol(), 7);
}

// A library resource code typed into the composition grid fills its line
// and marks it for replacement; an unknown code changes nothing.
TEST_F(AfterEdit, AResourceCodeFillsTheCompositionLine) {
    openlibraries();
    grid::GridData& lines = g(4);
    lines.setColCount(11);
    lines.setRowCount(3);
    at(kQuota);
    lines.setText(2, 0, QStringLiteral("ZZ-NONE"));
    EXPECT_FALSE(sheet::compositioncode(*s, 4, 2));
    EXPECT_EQ(lines.text(2, 1), QString());
    lines.setText(2, 0, QStringLiteral("010101"));
    EXPECT_TRUE(sheet::compositioncode(*s, 4, 2));
    EXPECT_EQ(lines.text(2, 1), QStringLiteral("圆钢"));
    EXPECT_EQ(lines.text(2, 8), QStringLiteral("替换:"));
    EXPECT_EQ(lines.currentCol(), 0);
}

// A combination typed into a priced item: its bill follows the combined
// price at once, as for any other code.
TEST_F(AfterEdit, AQuotaCombinationRollsItsBillUpAtOnce) {
    openlibraries();
    typecode(kQuota100, QStringLiteral("A1-1"));
    const double single = number(kQuota100, QStringLiteral("hj"));
    typecode(kQuota100, QStringLiteral("A1-1+A1-2*2"));
    const double combined = number(kQuota100, QStringLiteral("hj"));
    ASSERT_GT(combined, single + 0.01);
    const double items = number(kQuota, QStringLiteral("hj")) + combined;
    const double billdj = num::roundHalfAway(items / 20, 2);
    EXPECT_NEAR(number(kBill, QStringLiteral("dj")), billdj, 0.005);
    EXPECT_NEAR(number(kBill, QStringLiteral("hj")), num::roundHalfAway(billdj * 20, 2), 0.005);
}

// A combination: the head entered, the whole expression combined into the
// item's resources; the cell and the row keep the whole text.
TEST_F(AfterEdit, AQuotaCombinationEntersItsHeadAndCombinesTheWholeExpression) {
    openlibraries();
    typecode(kQuota100, QStringLiteral("A1-1+A1-2*2"));
    EXPECT_EQ(text(kQuota100, QStringLiteral("debh")), QStringLiteral("A1-1"));
    EXPECT_EQ(text(kQuota100, QStringLiteral("deh")), QStringLiteral("A1-1+A1-2*2"));
    EXPECT_EQ(g(1).text(gridrow(1, kQuota100), 2), QStringLiteral("A1-1+A1-2*2"));
    // Labour 000101: 19.6 of the main quota and twice 31.8.
    EXPECT_NEAR(hlbnumber(kQuota100, QStringLiteral("000101"), QStringLiteral("shl")), 19.6 + 2 * 31.8, 1e-9);
    // Priced from the combined resources: labour at 92 a unit.
    EXPECT_NEAR(number(kQuota100, QStringLiteral("rgf")), num::roundHalfAway(92 * (19.6 + 2 * 31.8) + 138 * (0.98 + 2 * 1.59), 2), 0.011);
    EXPECT_EQ(d().transactionDepth(), 0);
}

}  // namespace
}  // namespace gj::test
