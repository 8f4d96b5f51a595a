// Copy, cut and paste of item-sheet rows, in one window and between two.
#include <QFile>
#include "support/failing_writes.h"

#include "platform/common/shared_procedures.h"
#include "rows_fixture.h"
#include "sheet/row_clipboard.h"
#include "sheet/row_details.h"

using namespace gj;
using sheet::copyrows;
using sheet::pasterows;

namespace {

class RowPaste : public test::RowsFixture {
protected:
    void TearDown() override {
        sheet::clearcopybuffer();
        RowsFixture::TearDown();
    }
    // Copies (or cuts) the grid rows showing `first` to `last`.
    void take(qint64 first, qint64 last, bool cut = false, int sheet = 1) {
        copyrows(*s, sheet, gridrow(sheet, first), gridrow(sheet, last), cut);
    }
    qint64 idat(int row, int sheet = 1) { return sheet::gridrowid(g(sheet), row).value_or(0); }
    QVariant field(qint64 id, const char* name) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(name)), {id});
    }
};

TEST_F(RowPaste, ABillWithItsItemsPastedOnABillOfTheSameLevel) {
    const double bill1 = hj(kBill1), div = hj(kDivA), top = hj(kTop);
    const qint64 base = common::nexttjbid(d());
    take(kBill1, kQ2);
    cursor(kBill2);
    const sheet::RowsPasted out = pasterows(*s);
    EXPECT_EQ(out.rows, 3);
    // Below the destination bill's subtree, at its level.
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ1, kQ2, kBill2, kQ3, base, base + 1, base + 2, kDivC}));
    EXPECT_EQ(field(base, "deh").toString(), QStringLiteral("010101003002"));
    EXPECT_EQ(field(base, "dwxs").toLongLong(), kDivA);
    EXPECT_EQ(field(base + 1, "dwxs").toLongLong(), base);
    EXPECT_EQ(field(base + 2, "dwxs").toLongLong(), base);
    for (qint64 id : {base, base + 1, base + 2}) {
        EXPECT_EQ(field(id, "glid").toLongLong(), 3);
        EXPECT_EQ(field(id, "bg").toInt(), 1);
    }
    EXPECT_EQ(field(base + 1, "lbid").toInt(), 3);
    EXPECT_EQ(g(1).outlineLevel(gridrow(1, base + 1)), 3);
    // Details: the bill's feature, each item's resource, conversion, fee and quantity line.
    EXPECT_EQ(details(base), 1);
    EXPECT_EQ(details(base + 1), 4);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT lb FROM hlb WHERE id = ?"), {base + 1}).toInt(), 1);
    // Priced and rolled up: the division and the top row gain the bill.
    EXPECT_MONEY_EQ(hj(base), bill1);
    EXPECT_MONEY_EQ(hj(kDivA), div + bill1);
    EXPECT_MONEY_EQ(hj(kTop), top + bill1);
    // The cursor is back on the destination row.
    EXPECT_EQ(idat(g(1).currentRow()), kBill2);
    EXPECT_EQ(s->currowid, kBill2);
    // The source rows stay after a copy.
    EXPECT_TRUE(exists(kBill1) && exists(kQ1) && exists(kQ2));
}

TEST_F(RowPaste, ItemsPastedOnABillWithItemsGoAboveItsLastItem) {
    const qint64 base = common::nexttjbid(d());
    take(kQ3, kQ3);
    cursor(kBill1);
    pasterows(*s);
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kBill1, kQ1, base, kQ2, kBill2, kQ3, kDivC}));
    EXPECT_EQ(field(base, "dwxs").toLongLong(), kBill1);
    EXPECT_EQ(field(base, "lbid").toInt(), 3);
    EXPECT_MONEY_EQ(hj(kBill1), childsum(kBill1));
}

TEST_F(RowPaste, RefusalsPasteNothing) {
    // A note and an empty bill under the second division.
    row(50, 1, 2, kDivC, 9, QStringLiteral("注解"), QStringLiteral("说明"));
    row(51, 1, 2, kDivC, 10, QStringLiteral("清单"), QStringLiteral("空清单"));
    sheet::settjb(*s, 1);
    struct Case {
        qint64 first, last, at;
        QString message;
    };
    const QList<Case> cases = {
        {kQ1, kQ1, kTop, sheet::kNoPasteHere},
        {kBill1, kQ2, kQ3, sheet::kPasteSameKind},
        {kQ1, kQ1, 50, sheet::kNoPasteInNote},
        {50, 50, 51, sheet::kPasteRightKind},
    };
    const QList<qint64> before = shown();
    const int rows = d().scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        test::prompts().clear();
        take(c.first, c.last);
        cursor(c.at);
        EXPECT_FALSE(pasterows(*s).ok);
        EXPECT_EQ(test::prompts().texts(), QStringList{c.message});
        EXPECT_EQ(test::prompts().shown().at(0).style, ui::Style::Information);
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(), rows);
    }
    // Nothing copied, or copied from a grid that is no sheet: nothing at all.
    sheet::clearcopybuffer();
    EXPECT_EQ(pasterows(*s).rows, 0);
    copyrows(*s, 2, 2, 2, false);
    EXPECT_EQ(pasterows(*s).rows, 0);
    EXPECT_EQ(shown(), before);
}

TEST_F(RowPaste, CutRowsMoveOnceAndTheTotalsFollowThem) {
    const double div = hj(kDivA);
    const qint64 base = common::nexttjbid(d());
    take(kBill1, kQ3, true);  // five rows
    cursor(kDivC);
    EXPECT_EQ(pasterows(*s).rows, 5);
    EXPECT_EQ(shown(), (QList<qint64>{kTop, kDivA, kDivC, base, base + 1, base + 2, base + 3, base + 4}));
    for (qint64 id : {kBill1, kQ1, kQ2, kBill2, kQ3}) {
        EXPECT_FALSE(exists(id)) << id;
        EXPECT_EQ(details(id), 0) << id;
    }
    EXPECT_EQ(field(base, "dwxs").toLongLong(), kDivC);
    EXPECT_EQ(field(base + 3, "dwxs").toLongLong(), kDivC);
    EXPECT_MONEY_EQ(hj(kDivA), 0);
    EXPECT_MONEY_EQ(hj(kDivC), div);
    EXPECT_MONEY_EQ(hj(kTop), div);
    EXPECT_EQ(s->currowid, kDivC);
    EXPECT_EQ(idat(g(1).currentRow()), kDivC);
}

TEST_F(RowPaste, LinksWithinTheBlockFollowItAndGoneRowsUseNoId) {
    d().execute(QStringLiteral("UPDATE tjb SET tz = ? WHERE id = ?"), {QString::number(kQ2), kQ1});
    const qint64 base = common::nexttjbid(d());
    take(kBill1, kQ2);
    // The bill is gone before the paste: the items come without it, under
    // the destination's parent, numbered without a gap.
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = ?"), {kBill1});
    cursor(kQ3);
    EXPECT_EQ(pasterows(*s).rows, 2);
    EXPECT_EQ(field(base, "tz").toString(), QString::number(base + 1));
    EXPECT_FALSE(exists(base + 2));
    EXPECT_EQ(field(base, "dwxs").toLongLong(), kBill2);
}

// More than twenty rows are not priced one by one: the stored amounts come
// as they are and the sheet is rolled up once. Up to twenty are priced.
TEST_F(RowPaste, LongBlocksAreRolledUpOnceShortOnesRowByRow) {
    row(60, 1, 2, kDivC, 9, QStringLiteral("清单"), QStringLiteral("长清单"), 1);
    for (int k = 0; k < 20; ++k) item(61 + k, 1, 60, 10 + k, QStringLiteral("L%1").arg(k), 1, 10);
    sheet::settjb(*s, 1);
    calc::rollupsheet(*s, 1);
    // Stored amounts no repricing would keep.
    d().execute(QStringLiteral("UPDATE tjb SET hj = 999, zjid = 1 WHERE id BETWEEN 61 AND 80"));
    for (int n : {21, 20}) {
        SCOPED_TRACE(n);
        const qint64 base = common::nexttjbid(d());
        take(60, 60 + n - 1);
        cursor(kBill2);
        EXPECT_EQ(pasterows(*s).rows, n);
        if (n == 21) {
            EXPECT_EQ(hj(base + 1), 999);
            EXPECT_MONEY_EQ(hj(base), 20 * 999);
        } else {
            EXPECT_NE(hj(base + 1), 999);
            EXPECT_MONEY_EQ(hj(base), childsum(base));
        }
        EXPECT_MONEY_EQ(hj(kDivA), childsum(kDivA));
        EXPECT_MONEY_EQ(hj(kTop), childsum(kTop));
    }
}

// A long block goes where a short one goes, amid the sheet (beside the
// destination bill, before the rows below it), its rows in block order
// one after another: a source row gone before the paste leaves no row. A
// cut takes the rows it pasted out of the grid, around the gone one.
class RowPasteLong : public RowPaste, public ::testing::WithParamInterface<bool> {};

TEST_P(RowPasteLong, LandsAmidTheSheetWithoutARowForAGoneSource) {
    const bool cut = GetParam();
    row(60, 1, 2, kDivC, 9, QStringLiteral("清单"), QStringLiteral("长清单"), 1);
    for (int k = 0; k < 21; ++k) item(61 + k, 1, 60, 10 + k, QStringLiteral("L%1").arg(k), 1, 10);
    sheet::settjb(*s, 1);
    calc::rollupsheet(*s, 1);
    const qint64 base = common::nexttjbid(d());
    take(60, 81, cut);
    d().execute(QStringLiteral("DELETE FROM tjb WHERE id = 65"));
    cursor(kBill1);
    ASSERT_EQ(pasterows(*s).rows, 21);
    QList<qint64> expected = {kTop, kDivA, kBill1, kQ1, kQ2};
    for (qint64 k = 0; k < 21; ++k) expected << base + k;
    expected << kBill2 << kQ3 << kDivC;
    if (cut)
        expected << 65;
    else
        for (qint64 id = 60; id <= 81; ++id) expected << id;
    EXPECT_EQ(shown(), expected);
    // The bill at the destination's level, its items under it; the cursor
    // back on the destination row.
    EXPECT_EQ(g(1).outlineLevel(gridrow(1, base)), g(1).outlineLevel(gridrow(1, kBill1)));
    EXPECT_EQ(g(1).outlineLevel(gridrow(1, base + 20)), g(1).outlineLevel(gridrow(1, kQ1)));
    EXPECT_EQ(idat(g(1).currentRow()), kBill1);
    EXPECT_EQ(field(base + 20, "dwxs").toLongLong(), base);
}

INSTANTIATE_TEST_SUITE_P(CopyAndCut, RowPasteLong, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Cut" : "Copy"; });

TEST_F(RowPaste, AFailedPasteLeavesDatabaseAndGridAsTheyWere) {
    const QList<qint64> before = shown();
    const int rows = d().scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt();
    take(kBill1, kQ2);
    gj::test::runtriggers(d());
    d().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON hsb BEGIN SELECT raise(ABORT, 'locked'); END"));
    cursor(kBill2);
    EXPECT_FALSE(pasterows(*s).ok);
    EXPECT_TRUE(test::prompts().lasttext().startsWith(QStringLiteral("粘贴未能完成，数据未作修改")));
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(), rows);
}

// A second window on another project: rows pasted from it take their
// details from it, a generic main-material code becomes the variant of its
// name and price here, and a cut from it leaves that window repriced.
class RowPasteAcross : public RowPaste {
protected:
    std::unique_ptr<project::ProjectSession> other;
    static constexpr qint64 kSrcTop = 1, kSrcBill = 2, kSrcItem = 3, kSrcMat = 4;

    void SetUp() override {
        RowPaste::SetUp();
        if (HasFatalFailure()) return;
        const QString copy = test::tempDir() + QStringLiteral("/~$另一个工程.vxqd");
        ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        other = std::make_unique<project::ProjectSession>(1);
        other->projectdb = std::make_unique<db::Database>();
        other->projectdb->open(copy, db::OpenMode::ReadWrite);
        other->loadsettings();
        other->curunit = 3;
        db::Database& o = *other->projectdb;
        const auto add = [&o](qint64 id, int lbid, qint64 dwxs, int syid, const char* lb, const char* mc, double gcl) {
            o.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, lbid, dwxs, syid, lb, mc, gcl, delb, zjid, deh) "
                                     "VALUES (?, 3, 1, ?, ?, ?, ?, ?, ?, 0, 0, '')"),
                      {id, lbid, dwxs, syid, QString::fromUtf8(lb), QString::fromUtf8(mc), gcl});
        };
        add(kSrcTop, 0, 0, 1, "工程", "别的工程", 1);
        add(kSrcBill, 1, kSrcTop, 2, "清单", "块料楼地面", 1);
        add(kSrcItem, 2, kSrcBill, 3, "子目", "铺面砖", 2);
        add(kSrcMat, 3, kSrcBill, 4, "主材", "面砖", 2);
        o.execute(QStringLiteral("UPDATE tjb SET delb = 2, debh = '011102003', deh = '011102003001' WHERE id = 2"));
        o.execute(QStringLiteral("UPDATE tjb SET delb = 3 WHERE id = 3"));
        o.execute(QStringLiteral("UPDATE tjb SET delb = 4, deh = 'ZCF001' WHERE id = 4"));
        o.execute(QStringLiteral("INSERT INTO tznr (id, mc, tz, sc) VALUES (2, '面层材料', '600x600 面砖', 1)"));
        for (qint64 id : {kSrcItem, kSrcMat})
            o.execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                                     "VALUES (?, 1, 'ZCF001', '面砖', 'm2', 95, 95, 1.02, 1, 5)"),
                      {id});
        // Here ZCF001 is another material at another price.
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                                   "VALUES (?, 1, 'ZCF001', '瓷砖', 'm2', 50, 50, 1, 1, 5)"),
                    {kQ3});
        sheet::settjb(*other, 1);
        other->cursheet = 1;
        calc::rollupsheet(*other, 1);
    }
    void TearDown() override {
        other.reset();
        RowPaste::TearDown();
    }
};

TEST_F(RowPasteAcross, RowsFromAnotherProjectTakeCodesAndDetailsFromIt) {
    const qint64 base = common::nexttjbid(d());
    grid::GridData& og = *other->window.mstj(1);
    copyrows(*other, 1, og.findRow(QString::number(kSrcBill), 2, og.colCount() - 1),
             og.findRow(QString::number(kSrcMat), 2, og.colCount() - 1), false);
    cursor(kBill2);
    EXPECT_EQ(pasterows(*s).rows, 3);
    EXPECT_EQ(field(base, "deh").toString(), QStringLiteral("011102003001"));
    // The features come from the project the rows were copied from.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT tz FROM tznr WHERE id = ?"), {base}).toString(),
              QStringLiteral("600x600 面砖"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT cjid FROM hlb WHERE id = ?"), {base + 1}).toString(),
              QStringLiteral("ZCF001-1"));
    EXPECT_EQ(field(base + 2, "deh").toString(), QStringLiteral("ZCF001-1"));
    // The material rows keep their item's parent.
    EXPECT_EQ(field(base + 2, "dwxs").toLongLong(), base);
    EXPECT_MONEY_EQ(hj(kDivA), childsum(kDivA));

    // Closing the source window empties the buffer.
    other.reset();
    EXPECT_TRUE(sheet::copybuffer().empty());
    EXPECT_EQ(pasterows(*s).rows, 0);
}

TEST_F(RowPasteAcross, ACutFromAnotherWindowLeavesItRolledUp) {
    db::Database& o = *other->projectdb;
    const double before = o.scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = 1")).toDouble();
    ASSERT_GT(before, 0);
    grid::GridData& og = *other->window.mstj(1);
    const int item = og.findRow(QString::number(kSrcItem), 2, og.colCount() - 1);
    copyrows(*other, 1, item, item + 1, true);
    cursor(kQ3);
    EXPECT_EQ(pasterows(*s).rows, 2);
    EXPECT_FALSE(o.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE id = ?"), {kSrcItem}).isValid());
    EXPECT_EQ(og.rowCount(), 4);  // headers, top row and bill
    EXPECT_MONEY_EQ(o.scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = 2")).toDouble(), 0);
    EXPECT_MONEY_EQ(o.scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = 1")).toDouble(), 0);
    EXPECT_EQ(other->sheetchanged, -1);
}

}  // namespace

namespace {

// The import of items from another project file fills the buffer from the
// side slot; that file may be of another version, its columns in another
// order: every field reaches the field of its own name.
TEST_F(RowPaste, RowsFromTheSideSlotArriveFieldByName) {
    db::Database side;
    side.openMemory();
    side.execute(QStringLiteral("CREATE TABLE tjb (mc Text(255), gcl Double, lb Text(20), id Long Integer, delb Short Integer, "
                                "dwxs Long Integer, lbid Short Integer, glid Long Integer, bg Short Integer, deh Text(50))"));
    side.execute(QStringLiteral("CREATE TABLE hlb (cjid Text(50), id Long Integer, shl Double, cjlb Short Integer, lb Short Integer)"));
    side.execute(QStringLiteral("INSERT INTO tjb VALUES ('外来子目', 4, '子目', 9, 3, 8, 2, 1, 1, 'A1-1')"));
    side.execute(QStringLiteral("INSERT INTO hlb VALUES ('00001', 9, 0.5, 1, 10)"));
    const qint64 base = common::nexttjbid(d());
    sheet::copyfromside(side, 1, 2, {9});
    cursor(kQ3);
    EXPECT_EQ(pasterows(*s).rows, 1);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join("|").toStdString();
    EXPECT_EQ(field(base, "mc").toString(), QStringLiteral("外来子目"));
    EXPECT_EQ(field(base, "gcl").toDouble(), 4);
    EXPECT_EQ(field(base, "deh").toString(), QStringLiteral("A1-1"));
    EXPECT_EQ(field(base, "dwxs").toLongLong(), kBill2);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ?"), {base}).toDouble(), 0.5);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT lb FROM hlb WHERE id = ?"), {base}).toInt(), 1);
    // A copy: the side file keeps its row.
    EXPECT_TRUE(side.scalar(QStringLiteral("SELECT 1 FROM tjb WHERE id = 9")).isValid());
    EXPECT_MONEY_EQ(hj(kBill2), childsum(kBill2));
}

}  // namespace

namespace {

// A copier reads its fields by the positions it found in the last record
// shape it saw: records of another shape (other columns, another order)
// through the same copier still give every column its own field, and a
// record lacking a field the copier reads is refused as it always was.
TEST(RowCopierShapes, EachRecordShapeIsReadByItsOwnFieldNames) {
    db::Database from, to;
    from.openMemory();
    to.openMemory();
    from.execute(QStringLiteral("CREATE TABLE t (a Text(10), b Double, c Long Integer)"));
    from.execute(QStringLiteral("INSERT INTO t VALUES ('eins', 1.5, 7), ('zwei', 2.5, 8)"));
    to.execute(QStringLiteral("CREATE TABLE t (id Long Integer, c Long Integer, a Text(10), b Double)"));
    sheet::RowCopier copier(from, to, QStringLiteral("t"), {}, {QStringLiteral("id")});
    const QVariantMap id1{{QStringLiteral("id"), 1}}, id2{{QStringLiteral("id"), 2}};
    db::Recordset all = from.query(QStringLiteral("SELECT * FROM t WHERE c = 7"));
    copier.insert(all, id1);
    EXPECT_EQ(copier.field(all, QStringLiteral("A")).toString(), QStringLiteral("eins"));
    EXPECT_FALSE(copier.field(all, QStringLiteral("nope")).isValid());
    db::Recordset turned = from.query(QStringLiteral("SELECT c, b, a FROM t WHERE c = 8"));
    copier.insert(turned, id2);
    EXPECT_EQ(copier.field(turned, QStringLiteral("a")).toString(), QStringLiteral("zwei"));
    EXPECT_EQ(to.scalar(QStringLiteral("SELECT group_concat(id || ':' || a || ':' || b || ':' || c, ' ') FROM "
                                       "(SELECT * FROM t ORDER BY id)"))
                  .toString(),
              QStringLiteral("1:eins:1.5:7 2:zwei:2.5:8"));
    db::Recordset partial = from.query(QStringLiteral("SELECT a, c FROM t"));
    EXPECT_THROW(copier.insert(partial, id1), db::DbError);
}

}  // namespace
