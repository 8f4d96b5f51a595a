// The properties of a unit node and the services of the sheet, calculation,
// price and report parts that the project window relies on.
#include <QDir>
#include <QFile>

#include "calc/load_services.h"
#include "platform/files/program_folder.h"
#include "prices/price_services.h"
#include "project/unit_properties.h"
#include "reports/report_services.h"
#include "unit_fixture.h"

using namespace gj;
using namespace gj::project;
using gj::test::UnitFixture;

namespace {

// ---- 项目属性 ----

class UnitProperties : public UnitFixture {
protected:
    // Row ids that SetUp fills in; the tests use them for table lookups through field() and for
    // tree lookups through handle().
    qint64 top = 0, single = 0, a = 0, b = 0;
    void SetUp() override {
        UnitFixture::SetUp();
        // The codes carry the tree: each level adds three digits, so 001 holds 001001, which holds
        // 001001001 and 001001002. The roll-up and area tests depend on this nesting and on the
        // costs 100 and 50 of the two lowest rows.
        top = unit("001", "项目");
        single = unit("001001", "单项");
        a = unit("001001001", "甲", QStringLiteral("土建"), 100, QStringLiteral("演示建筑装饰定额"));
        b = unit("001001002", "乙", QStringLiteral("土建"), 50);
        unit("001002", "别的单项");
        // Has to come after the inserts, because the tests select nodes of the tree built from
        // these rows.
        buildunittree(*s);
    }
    // The column name is spliced into the text because a bound parameter can only stand for a
    // value; the id is bound.
    QVariant field(qint64 id, const char* f) {
        return d().scalar(QStringLiteral("SELECT %1 FROM gcgl WHERE stid = ?").arg(QString::fromLatin1(f)), {id});
    }
};

// The eight texts come in the order bzsj, mc, lb, zj, xg, dw, dek, bl, and the kProp constants
// index the same list.
TEST_F(UnitProperties, LoadFillsTheBoxesFromTheSelectedRow) {
    selectunit(a);
    // The row changes after it was selected, so the expected texts show that the read goes to the
    // table and not to values kept from the selection.
    d().execute(QStringLiteral("UPDATE gcgl SET bzsj = '7', dw = '元/m2', bl = '一标段' WHERE stid = ?"), {a});
    EXPECT_EQ(readunitproperties(*s),
              (QStringList{"7", "甲", "土建", "100", "1", "元/m2", "演示建筑装饰定额", "一标段"}));
    // With no node selected the list still has eight entries, all empty, so indexing it with the
    // kProp constants stays valid.
    tree().select(-1);
    EXPECT_EQ(readunitproperties(*s), QStringList(8, QString()));
}

TEST_F(UnitProperties, TypingACostMakesAnEstimateWithoutLibrary) {
    selectunit(a);
    QStringList texts = readunitproperties(*s);
    // Works on the list in place: the library text is cleared and the kind becomes 估价, with
    // nothing saved yet.
    unitcosttyped(texts);
    EXPECT_EQ(texts[kPropDek], QString());
    EXPECT_EQ(texts[kPropLb], QStringLiteral("估价"));
}

TEST_F(UnitProperties, OkStoresBlanksButKeepsTheLibraryEmpty) {
    selectunit(a);
    QStringList texts = readunitproperties(*s);
    // A cleared box is stored as a single blank, not as an empty string; dek, cleared further
    // down, is the exception and stays empty.
    texts[kPropDw].clear();
    texts[kPropZj] = QStringLiteral("abc");  // not a number: the field keeps its value
    texts[kPropMc] = QStringLiteral("甲楼");
    ASSERT_TRUE(saveunitproperties(*s, texts));
    EXPECT_EQ(field(a, "dw").toString(), QStringLiteral(" "));
    EXPECT_EQ(field(a, "mc").toString(), QStringLiteral("甲楼"));
    // The save also renames the node in the tree already built, without another buildunittree.
    EXPECT_EQ(tree().node(handle(a)).text, QStringLiteral("甲楼"));
    EXPECT_EQ(field(a, "zj").toDouble(), 100);

    // Read again so that the second save starts from the stored values and differs from them only
    // in the two cleared boxes.
    texts = readunitproperties(*s);
    texts[kPropLb].clear();
    texts[kPropDek].clear();
    ASSERT_TRUE(saveunitproperties(*s, texts));
    EXPECT_EQ(field(a, "lb").toString(), QStringLiteral(" "));
    EXPECT_TRUE(field(a, "dek").toString().isEmpty());
    // Without library and kind the roll-up zeroes the node's totals.
    EXPECT_EQ(field(a, "zj").toDouble(), 0);

    // Such a node keeps a unit image but is no longer the first unit.
    buildunittree(*s);
    EXPECT_EQ(tree().node(handle(a)).image, 2);
    // The rebuild picks the current unit anew: a comes first by its code, but with a blank kind
    // and no library it is passed over for b.
    EXPECT_EQ(*s->curunit, b);
}

// The area travels downwards only: set on the middle node it reaches a and b, while the top node
// keeps its 1. Costs travel the other way.
TEST_F(UnitProperties, ANewAreaPassesToTheDescendantsAndTotalsRollUp) {
    selectunit(single);
    QStringList texts = readunitproperties(*s);
    texts[kPropXg] = QStringLiteral("2500");
    ASSERT_TRUE(saveunitproperties(*s, texts));
    for (qint64 id : {single, a, b}) EXPECT_EQ(field(id, "xg").toDouble(), 2500) << id;
    EXPECT_EQ(field(top, "xg").toDouble(), 1);
    // rolluptree ran: the upper nodes hold their children's totals.
    EXPECT_EQ(field(single, "zj").toDouble(), 150);
    // 100 from a and 50 from b make 150 in the middle node; its sibling 001002 adds nothing, so
    // the top node shows 150 as well.
    EXPECT_EQ(field(top, "zj").toDouble(), 150);
}

TEST_F(UnitProperties, AVanishedRowWritesNothing) {
    selectunit(a);
    // The texts are taken before the row is deleted, as with a dialog that is still open when its
    // row disappears.
    const QStringList texts = readunitproperties(*s);
    d().execute(QStringLiteral("DELETE FROM gcgl WHERE stid = ?"), {a});
    EXPECT_FALSE(saveunitproperties(*s, texts));
    // SetUp does no roll-up, so the total is still 0; a roll-up here would have brought in the 50
    // of b.
    EXPECT_EQ(field(single, "zj").toDouble(), 0);  // no roll-up either
}

// ---- deleterow ----

class DeleteRow : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // gcl, hj and dj start off non-zero so that zeroing them can be seen, and zj holds a text
        // to show that text columns are left alone.
        d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, lb, zj, gcl, hj, dj, mc) VALUES (5, 1, 1, '子目', 'z', 3, 30, 10, 'x')"));
        for (const char* t : {"hlb", "hsb", "gcf", "gcl", "cjhlb", "tznr"})
            d().execute(QStringLiteral("INSERT INTO %1 (id) VALUES (5)").arg(QString::fromLatin1(t)));
    }
    int left(const char* t) {
        return count(QStringLiteral("SELECT count(*) FROM %1 WHERE id = 5").arg(QString::fromLatin1(t)));
    }
};

// Every detail record keyed by the row goes, whatever the row's kind: a
// record left behind would belong to the next row given the id.
TEST_F(DeleteRow, RemovesEveryDetailRecordAndTheRow) {
    for (const char* lb : {"子目", "配合比", "清单", "分部", ""}) {
        // Each kind starts from a full set of records. The framework's own SetUp and TearDown run
        // around the loop too, so both must bear being called repeatedly.
        SetUp();
        sheet::deleterow(d(), {}, 5, QString::fromUtf8(lb));
        for (const char* t : {"hlb", "hsb", "gcf", "gcl", "cjhlb", "tznr", "tjb"}) EXPECT_EQ(left(t), 0) << lb << t;
        TearDown();
    }
}

TEST_F(DeleteRow, MinusOneKeepsTheRowWithItsNumbersZeroed) {
    // The "-1" switches from deleting to zeroing. The id is passed as text here and as a number in
    // the test above; both must address row 5.
    sheet::deleterow(d(), QStringLiteral("-1"), QStringLiteral("5"), QStringLiteral("子目"));
    db::Recordset rs = d().query(QStringLiteral("SELECT id, glid, bg, lb, zj, gcl, hj, dj, mc FROM tjb"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.number(QStringLiteral("id")), 5);   // the first eight fields stay
    EXPECT_EQ(rs.number(QStringLiteral("glid")), 1);
    EXPECT_EQ(rs.number(QStringLiteral("bg")), 1);
    EXPECT_EQ(rs.text(QStringLiteral("zj")), QStringLiteral("z"));  // text stays
    EXPECT_EQ(rs.text(QStringLiteral("mc")), QStringLiteral("x"));
    EXPECT_EQ(rs.number(QStringLiteral("gcl")), 0);
    EXPECT_EQ(rs.number(QStringLiteral("hj")), 0);
    // Keeping the row does not keep its details: these go as they do in a real deletion.
    EXPECT_EQ(left("hlb"), 0);
}

TEST_F(DeleteRow, AnEmptyOrTextIdDoesNothing) {
    // The last id begins with a valid number but is not one; taken as 5, or pasted into the
    // statement, it would delete the row.
    for (const QVariant& id : {QVariant(), QVariant(QStringLiteral("")), QVariant(QStringLiteral("5 or 1=1"))})
        sheet::deleterow(d(), {}, id, QStringLiteral("子目"));
    EXPECT_EQ(left("tjb"), 1);
    EXPECT_EQ(left("hlb"), 1);
}

// ---- setjjlb ----

class Services : public UnitFixture {
protected:
    // The current unit of the session and the owner, through glid, of the rows the tests insert.
    qint64 u = 0;
    void SetUp() override {
        UnitFixture::SetUp();
        u = unit("001", "单位", QStringLiteral("土建"));
        s->curunit = u;
    }
};

TEST_F(Services, SetjjlbGivesSheet19ItsLayoutOnceThenLoads) {
    // The sixteen columns of sheet 1 share the same yc, xs and width, so a value that differs in
    // sheet 19 was put there by setjjlb.
    for (int col = 1; col <= 16; ++col)
        d().execute(QStringLiteral("INSERT INTO bg (bgid, col, mc, gs, yc, xs, width) VALUES (1, ?, ?, ?, 0, '0.00', 900)"),
                    {col, QStringLiteral("列%1").arg(col), QStringLiteral("f%1").arg(col)});
    sheet::setjjlb(*s, s->pricingmode, {});
    EXPECT_EQ(loaded, QList<qint64>{u});
    // Ordering by rowid checks the order of insertion as well as the content.
    db::Recordset rs = d().query(QStringLiteral("SELECT col, mc, gs, yc, xs, width FROM bg WHERE bgid = 19 ORDER BY rowid"));
    QStringList got;
    for (; !rs.eof(); rs.moveNext())
        got << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(rs.text(QStringLiteral("col")), rs.text(QStringLiteral("mc")), rs.text(QStringLiteral("gs")),
                        rs.text(QStringLiteral("yc")), rs.text(QStringLiteral("xs")), rs.text(QStringLiteral("width")));
    // Columns 1 to 14 come from sheet 1, with 7 and 11 to 13 set to yc -1 and 14 renamed and
    // widened. Columns 15 to 21 are the sheet's own seven and replace 15 and 16 of sheet 1: 14 + 7
    // = 21.
    const QStringList expected = {
        "1 列1 f1 0 0.00 900",    "2 列2 f2 0 0.00 900",      "3 列3 f3 0 0.00 900",   "4 列4 f4 0 0.00 900",
        "5 列5 f5 0 0.00 900",    "6 列6 f6 0 0.00 900",      "7 列7 f7 -1 0.00 900",  "8 列8 f8 0 0.00 900",
        "9 列9 f9 0 0.00 900",    "10 列10 f10 0 0.00 900",   "11 列11 f11 -1 0.00 900", "12 列12 f12 -1 0.00 900",
        "13 列13 f13 -1 0.00 900", "14 人工费 f14 0 0.00 1200", "15 总工日数 grs -1 0.00 1200",
        "16 调整系数 jcxs 0 0.00 1200", "17 人工合计 rgf*gcl*jcxs 0 0.00 1200", "18 备注 note -1  1000",
        "19 章节编号 zj -1  ",     "20 关联编号 id1 -1  ",      "21 流水号 id -1  "};
    EXPECT_EQ(got, expected);

    // The second call finds the layout and adds no columns, yet it loads the unit again.
    sheet::setjjlb(*s, s->pricingmode, {});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bg WHERE bgid = 19")), 21);
    EXPECT_EQ(loaded.size(), 2);
}

TEST_F(Services, SetjjlbWithoutSheet1ColumnsStillAddsItsOwnSeven) {
    sheet::setjjlb(*s, 2, {});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM bg WHERE bgid = 19")), 7);
}

TEST_F(Services, ChazjMarksTheRowsOfChangedFeeFilesAndClearsTheMark) {
    const qint64 other = unit("002", "别的", QStringLiteral("土建"));
    d().execute(QStringLiteral("INSERT INTO fylist (id, lb, mc, note, glid) VALUES (1, 1, '建筑', '修改', ?)"), {u});
    d().execute(QStringLiteral("INSERT INTO fylist (id, lb, mc, note, glid) VALUES (3, 1, '另一', '修改', ?)"), {u});
    d().execute(QStringLiteral("INSERT INTO fylist (id, lb, mc, note, glid) VALUES (10, 10, '安装', ' ', ?)"), {u});
    d().execute(QStringLiteral("INSERT INTO fylist (id, lb, mc, note, glid) VALUES (1, 1, '建筑', '修改', ?)"), {other});
    struct Row {
        int id;
        qint64 glid;
        int bg;
        const char* fy;
        int zjid;  // expected after chazj and the roll-ups it starts
    };
    // Rows 1 and 2 are marked, then repriced by the roll-up of sheet 1; row
    // 5 of another unit keeps its mark until that unit is rolled up.
    const Row rows[] = {{1, u, 1, "", 1},     {2, u, 1, "3", 1},      {3, u, 10, "", 1},
                        {4, u, 10, "10", 1},  {5, other, 1, "1", 0},  {6, u, 1, "10", 1}};
    // Each row starts with zjid 1, so a 0 found afterwards was written by chazj and not yet
    // replaced by a roll-up.
    for (const Row& r : rows)
        d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, fy, zjid) VALUES (?, ?, ?, ?, 1)"),
                    {r.id, r.glid, r.bg, QString::fromLatin1(r.fy)});
    s->feetablesdirty = true;
    calc::chazj(*s);
    for (const Row& r : rows)
        EXPECT_EQ(d().scalar(QStringLiteral("SELECT zjid FROM tjb WHERE id = ?"), {r.id}).toInt(), r.zjid) << r.id;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fylist WHERE glid = ? AND note = '修改'"), {u}), 0);
    // Only the current unit's fee files lose their mark; the file with the same id in the other
    // unit still has its own change to answer for.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fylist WHERE glid = ? AND note = '修改'"), {other}), 1);
}

TEST_F(Services, LoadjsSetsSheetAndGridOfTheSheetTabs) {
    const std::pair<int, int> cases[] = {{1, 1}, {2, 10}, {8, 19}};
    int refreshed = 0;
    s->lowertabs.refreshed = [&](ProjectSession&) { ++refreshed; };
    for (auto [tab, sheet] : cases) {
        calc::loadjs(*s, 0, tab);
        EXPECT_EQ(s->cursheet, sheet);
        EXPECT_EQ(s->curgrid, sheet);
    }
    EXPECT_EQ(refreshed, 3);
    // Tab 5 is not a sheet tab, so the grid number set beforehand must come through unchanged.
    s->curgrid = 13;
    calc::loadjs(*s, 0, 5);
    EXPECT_EQ(s->curgrid, 13);
}

TEST_F(Services, TracematerialWithoutACurrentResourceShowsNoRows) {
    grid::GridData* g = s->window.mstj(15);
    g->setRowCount(6);
    g->setFixedRows(1);
    g->setText(3, 1, QStringLiteral("x"));
    // The second pass runs on the grid the first one emptied, so a grid with no body rows is
    // covered too.
    for (const bool uses : {true, false}) {
        s->gridevents.materialuses = uses;
        prices::tracematerial(*s);
        EXPECT_EQ(g->rowCount(), g->fixedRows());
    }
}

TEST_F(Services, PreparereportrowsCopiesTheUnitsPricedRows) {
    struct Row {
        int id;
        qint64 glid;
        int bg;
        int syid;
        int lbid;
        int delb;
        double hj;
        double sbf;
    };
    // Rows 1, 2 and 3 qualify: a non-zero hj or sbf is enough. Row 4 drops out through delb 1, row
    // 5 because both amounts are 0, and row 6 because it belongs to unit 99.
    const Row rows[] = {{1, u, 10, 1, 1, 0, 5, 0},  {2, u, 1, 2, 2, 0, 0, 3},  {3, u, 1, 1, 2, 0, 7, 0},
                        {4, u, 1, 3, 2, 1, 9, 0},   {5, u, 1, 4, 2, 0, 0, 0},  {6, 99, 1, 5, 2, 0, 4, 0}};
    for (const Row& r : rows)
        d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lbid, delb, hj, sbf, id1) VALUES (?,?,?,?,?,?,?,?, 42)"),
                    {r.id, r.glid, r.bg, r.syid, r.lbid, r.delb, r.hj, r.sbf});
    // A record left from an earlier run; it must be gone after the call, which refills the table
    // instead of adding to it.
    d().execute(QStringLiteral("INSERT INTO fbmc (id) VALUES (777)"));
    auto ids = [&] {
        QList<int> out;
        db::Recordset rs = d().query(QStringLiteral("SELECT id, id1 FROM fbmc ORDER BY rowid"));
        for (; !rs.eof(); rs.moveNext()) out << rs.field(QStringLiteral("id")).toInt();
        return out;
    };
    reports::preparereportrows(*s);
    // Sheet 1 comes first, ordered by syid (row 3 with 1, row 2 with 2), then row 1 of sheet 10.
    EXPECT_EQ(ids(), (QList<int>{3, 2, 1}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fbmc WHERE id1 IS NOT NULL")), 0);

    // In unit-price mode the row of sheet 10 is left out and id1 is carried over; in the first run
    // it came out null although each source row holds 42.
    s->unitpricemode = -1;
    reports::preparereportrows(*s);
    EXPECT_EQ(ids(), (QList<int>{3, 2}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM fbmc WHERE id1 = 42")), 2);
}

}  // namespace
