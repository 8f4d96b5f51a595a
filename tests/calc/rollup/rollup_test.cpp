// The roll-up of an item sheet: parent totalling by kind, option 38 and
// quantity 0, childless parents, the short roll-up, the empty sheet, the
// sheet-1 bill copy of sheet 10, and the full in-memory roll-up against
// pricing row by row with pricerow and totalling parent by parent.
#include "calc/rollup.h"

#include <QRandomGenerator>
#include <cmath>
#include <memory>

#include "calc/derived_items.h"
#include "calc/price_row.h"
#include "calc/tjb_fields.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/stored_rows.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::calc;

namespace {

struct Rollup : ::testing::Test {
    project::ProjectSession s{0};
    db::Database& d() { return *s.projectdb; }

    void SetUp() override {
        test::newprojectdb(s);
        s.curunit = 3;
        s.cursheet = 1;
        rollupstate(s) = {};
    }
    void program(const QString& fy, const QString& layer, int row, const QString& gs, const QString& fl1 = {},
                 const QString& dh = {}) {
        d().execute("INSERT INTO zjb (glid, fy, LayerID, \"row\", gs, fl1, dh) VALUES (3,?,?,?,?,?,?)",
                    {fy, layer, row, gs, fl1.isEmpty() ? QVariant() : QVariant(fl1), dh});
    }
    // A row of the sheet; items are marked priced (zjid 1) unless said.
    void row(qint64 id, const QString& lb, int delb, int lbid, qint64 parent, double gcl, int bg = 1,
             int zjid = 1) {
        d().execute(
            "INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, zjid, deh, mc, fy) "
            "VALUES (?,3,?,?,?,?,?,?,?,?,?,?,?)",
            {id, bg, id, lbid, parent, lb, delb, gcl, zjid, QStringLiteral("1-%1").arg(id),
             QStringLiteral("项目%1").arg(id), QString::number(bg)});
    }
    void set(qint64 id, const QString& assignments, const QVariantList& params = {}) {
        QVariantList p = params;
        p << id;
        d().execute("UPDATE tjb SET " + assignments + " WHERE id = ?", p);
    }
    void resource(qint64 id, const QString& cjid, int cjlb, double dedj, double scdj, double shl,
                  const QString& mc = {}) {
        d().execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES (?,1,?,?,'元',?,?,?,1,?)",
                    {id, cjid, mc.isEmpty() ? cjid : mc, dedj, scdj, shl, cjlb});
    }
    double num(qint64 id, const QString& field) {
        return d().scalar("SELECT " + field + " FROM tjb WHERE id = ?", {id}).toDouble();
    }
    QVariant raw(qint64 id, const QString& field) { return d().scalar("SELECT " + field + " FROM tjb WHERE id = ?", {id}); }
};

// Three levels: heading 1 > bill 2 > items 3, 4.
void smallSheet(Rollup& t, double billQty, double h3, double h4) {
    t.row(1, "分部", 0, 0, 0, 1);
    t.row(2, "清单", 2, 1, 1, billQty);
    t.row(3, "子目", 3, 2, 2, 1);
    t.row(4, "子目", 3, 2, 2, 1);
    t.set(3, "hj = ?, dj = ?, rgf = 10, sbf = 0", {h3, h3});
    t.set(4, "hj = ?, dj = ?, rgf = 20, sbf = 0", {h4, h4});
}

}  // namespace

TEST_F(Rollup, ParentsAreTotalledByKindQuantityAndOption38) {
    struct Case {
        const char* name;
        double billQty;
        bool option38;
        double billDj, billHj, headHj, headDj;
        double h3 = 600.006, h4 = 400;
    };
    const Case cases[] = {
        // 1000.006 / 4 = 250.0015: dj 250.00; option 38 off: 4 x 250.00; on: the sum formatted.
        {"bill of 4, option 38 off", 4, false, 250.00, 1000.00, 1000.00, 1000.00},
        {"bill of 4, option 38 on", 4, true, 250.00, 1000.01, 1000.01, 1000.01},
        // Quantity 0 divides by 1.
        {"bill of 0", 0, false, 1000.01, 1000.01, 1000.01, 1000.01},
        // 0.25 / 2 = 0.125: the price format takes a half away from zero.
        {"a tie in the bill's unit price", 2, false, 0.13, 0.26, 0.26, 0.26, 0.125, 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d().execute("DELETE FROM tjb");
        smallSheet(*this, c.billQty, c.h3, c.h4);
        s.optionflags[38] = c.option38 ? -1 : 0;
        rollupsheet(s, 1);
        EXPECT_DOUBLE_EQ(num(2, "dj"), c.billDj);
        EXPECT_DOUBLE_EQ(num(2, "hj"), c.billHj);
        EXPECT_DOUBLE_EQ(num(1, "hj"), c.headHj);
        EXPECT_DOUBLE_EQ(num(1, "dj"), c.headDj);
        // Per-unit labour: (10 + 20) / Q.
        EXPECT_DOUBLE_EQ(num(2, "rgf"), c.billQty == 0 ? 30 : 30 / c.billQty);
    }
}

TEST_F(Rollup, HeadingKeepsTheUnroundedSumAndFormatsItsPrice) {
    row(1, "分部", 0, 0, 0, 1);
    row(3, "子目", 3, 1, 1, 2);
    row(4, "子目", 3, 1, 1, 1);
    set(3, "hj = 600.006, jctz = 1.005, zjf = 3.333, dezcf = 1.0000004, F1 = 1.23456789", {});
    set(4, "hj = 400, jctz = 1.0, zjf = 1.0, dezcf = 0, F1 = 1", {});
    program("1", "001", 1, "hj");
    rollupsheet(s, 1);
    EXPECT_DOUBLE_EQ(num(1, "hj"), 1000.006);
    EXPECT_DOUBLE_EQ(num(1, "dj"), 1000.01);
    EXPECT_DOUBLE_EQ(num(1, "jctz"), 2.0);  // 2.005 rounds to the even digit
    EXPECT_DOUBLE_EQ(num(1, "zjf"), 4.33);
    EXPECT_DOUBLE_EQ(num(1, "dezcf"), 2.000001);  // 2 x 1.0000004 per unit, 6 decimals
    EXPECT_DOUBLE_EQ(num(1, "F1"), 2.234568);
}

TEST_F(Rollup, ParentWithoutValuedChildrenIsZeroedButAFormulaRowKeepsItsAmounts) {
    row(1, "分部", 0, 0, 0, 1);
    row(2, "清单", 2, 1, 1, 2);
    row(3, "子目", 3, 2, 2, 1);
    set(3, "hj = 0, sbf = 0", {});
    set(2, "hj = 55, dj = 27.5, rgf = 9, hj1 = 3, dj1 = 1.5, jctz = 4, dejgc = 7", {});
    row(5, "分项", 0, 0, 0, 1);
    row(6, "子目", 3, 1, 5, 1);
    set(6, "hj = 0, sbf = 0", {});
    set(5, "jsgs = '{zjf*0.1}', hj = 80, dj = 80, rgf = 4", {});
    rollupsheet(s, 1);
    for (const char* f : {"hj", "dj", "hj1", "dj1", "rgf", "jctz", "sbf"}) EXPECT_EQ(num(2, f), 0) << f;
    EXPECT_DOUBLE_EQ(num(2, "dejgc"), 7);  // not among the fields zeroed
    EXPECT_DOUBLE_EQ(num(5, "hj"), 80);
    EXPECT_DOUBLE_EQ(num(5, "dj"), 80);
    EXPECT_EQ(num(5, "rgf"), 0);
    EXPECT_TRUE(rollupstate(s).formulaflag);
}

TEST_F(Rollup, EmptySheetStopsWithoutTheCommonEnd) {
    s.pricesdirty = true;
    rollupsheet(s, 1);
    EXPECT_TRUE(s.pricesdirty);
    EXPECT_TRUE(s.recalcflags[1]);
    EXPECT_TRUE(s.recalcflags[3]);
    EXPECT_TRUE(rollupstate(s).lastrollupsheet1);
    row(1, "分部", 0, 0, 0, 1);
    rollupsheet(s, 1);
    EXPECT_FALSE(s.pricesdirty);
}

TEST_F(Rollup, ShortRollupTotalsTheAncestorsOfTheGridRow) {
    program("1", "001", 1, "rgf*gcl", "", "hj");
    program("1", "002", 2, "hj/gcl", "", "dj");
    row(1, "分部", 0, 0, 0, 1);
    row(2, "清单", 2, 1, 1, 2);
    row(3, "子目", 3, 2, 2, 3);
    row(9, "分部", 0, 0, 0, 1);  // another heading, left alone
    set(9, "hj = 77", {});
    resource(3, "R1", 1, 50, 50, 1);
    s.feetablesdirty = true;
    ASSERT_EQ(pricerow(s, 3, 1), PriceRowOutcome::Priced);
    grid::GridData* g = s.window.mstj(1);
    ASSERT_NE(g, nullptr);
    g->setColCount(6);
    g->setRowCount(3);
    g->setRowTexts(2, 5, {QStringLiteral("3")});
    g->setCurrentCell(2, 2);

    s.pricesdirty = true;
    rollupsheet(s, 5);
    EXPECT_DOUBLE_EQ(num(3, "hj"), 150);
    EXPECT_DOUBLE_EQ(num(2, "hj"), 150);
    EXPECT_DOUBLE_EQ(num(2, "dj"), 75);
    EXPECT_DOUBLE_EQ(num(1, "hj"), 150);
    EXPECT_DOUBLE_EQ(num(9, "hj"), 77);
    EXPECT_TRUE(s.pricesdirty);  // mode 5 stops before the common end

    rollupsheet(s, 4);
    EXPECT_FALSE(s.pricesdirty);
}

TEST_F(Rollup, ShortRollupOfAParentDividesByOneAtQuantityZero) {
    row(1, "分部", 0, 0, 0, 1);
    row(2, "清单", 2, 1, 1, 0);
    row(3, "子目", 3, 2, 2, 1);
    set(2, "hj = 40, dj = 999", {});
    set(3, "hj = 40", {});
    grid::GridData* g = s.window.mstj(1);
    g->setColCount(6);
    g->setRowCount(3);
    g->setRowTexts(2, 5, {QStringLiteral("2")});
    g->setCurrentCell(2, 2);
    rollupsheet(s, 5);
    EXPECT_DOUBLE_EQ(num(2, "dj"), 40);
}

// A parent under the cursor is totalled by the short roll-up as the full
// roll-up totals it: the same numbers whichever way it went, where the
// quotient of its own total (1000.01 / 0.3 = 3333.37 beside the full
// roll-up's 3333.35; 1000.02 / 7 a hair under 142.86) differs.
TEST_F(Rollup, ShortRollupOfTheRowUnderTheCursorStoresWhatTheFullOneStores) {
    grid::GridData* g = s.window.mstj(1);
    g->setColCount(6);
    g->setRowCount(3);
    g->setRowTexts(2, 5, {QStringLiteral("2")});
    g->setCurrentCell(2, 2);
    for (double q : {0.3, 45.0, 7.0}) {
        SCOPED_TRACE(q);
        d().execute("DELETE FROM tjb");
        smallSheet(*this, q, 600.006, 400);
        rollupsheet(s, 1);
        // The bill's and the heading's figures, to the last bit.
        const auto figures = [&] {
            QStringList out;
            for (const char* f : {"dj", "hj", "rgf"})
                for (qint64 id : {2, 1}) out << QString::number(num(id, f), 'g', 17);
            return out;
        };
        const QStringList full = figures();
        // The bill's unit price as a quantity typed over it leaves it.
        set(2, "dj = 0", {});
        rollupsheet(s, 5);
        EXPECT_EQ(figures(), full);
    }
}

TEST_F(Rollup, SheetTenBillsTakeTheirPriceFromSheetOneInUnitPriceMode) {
    row(1, "清单", 2, 0, 0, 4);
    set(1, "deh = '010101001001', dj = 25, hj = 100, grs = 8, rgf = 3, zjf = 40", {});
    row(11, "分部", 0, 0, 0, 1, 10);
    row(12, "清单", 2, 1, 11, 2, 10);
    set(12, "debh = '010101001001', grs = 1, zjf = NULL", {});
    row(13, "清单", 2, 1, 11, 2, 10);
    set(13, "debh = '999'", {});
    s.unitpricemode = -1;
    s.cursheet = 10;
    rollupsheet(s, 1);
    EXPECT_DOUBLE_EQ(num(12, "dj"), 25);
    EXPECT_DOUBLE_EQ(num(12, "hj"), 50);
    EXPECT_DOUBLE_EQ(num(12, "rgf"), 3);
    EXPECT_DOUBLE_EQ(num(12, "grs"), 4);        // half of 8
    EXPECT_FALSE(raw(12, "zjf").isValid() && !raw(12, "zjf").isNull());  // empty stays empty
    EXPECT_FALSE(rollupstate(s).lastrollupsheet1);
}

// Sheet 10 in unit-price mode totals a bill's equipment alone, per unit of
// the bill: a bill of quantity 0 takes its items' whole equipment, in the
// full roll-up and in the short one an item's edit starts.
TEST_F(Rollup, SheetTenBillOfQuantityZeroTakesItsItemsEquipmentWhole) {
    row(11, "分部", 0, 0, 0, 1, 10);
    row(12, "清单", 2, 1, 11, 0, 10);
    row(13, "子目", 3, 2, 12, 2, 10);
    set(13, "sbf = 5, hj = 0", {});
    s.unitpricemode = -1;
    s.cursheet = 10;
    rollupsheet(s, 1);
    EXPECT_DOUBLE_EQ(num(12, "sbf"), 10);

    set(12, "sbf = 0", {});
    grid::GridData* g = s.window.mstj(10);
    ASSERT_NE(g, nullptr);
    g->setColCount(6);
    g->setRowCount(4);
    g->setRowTexts(3, 5, {QStringLiteral("13")});
    g->setCurrentCell(3, 2);
    rollupsheet(s, 5);
    EXPECT_DOUBLE_EQ(num(12, "sbf"), 10);
}

// Equipment priced by a program of its own (fee file 30: 设备原价, 运杂费,
// 设备购置费) under a bill of program 1 (人工费, 材料费, 直接工程费): its
// amount is the bill's and the heading's, as is its equipment, but its fee
// values are none of their columns; equipment the bill's own program
// prices adds its columns as any item does. The same whether the sheet is
// rolled up whole or a parent is totalled on its own.
TEST_F(Rollup, EquipmentOfAProgramOfItsOwnAddsItsAmountButNotItsFeeColumns) {
    program("1", "001", 1, "rgf*gcl");
    program("1", "002", 2, "clf*gcl");
    program("1", "003", 3, "F1+F2");
    program("30", "001", 1, "sbf");
    program("30", "002", 2, "f1", "4", "sbyf");
    program("30", "003", 3, "f1+f2", "", "sbf");
    row(1, "分部", 0, 0, 0, 1);
    row(2, "清单", 2, 1, 1, 1);
    row(3, "子目", 3, 2, 2, 1);
    row(4, "设备", 3, 2, 2, 2);
    row(5, "设备", 3, 2, 2, 1);
    set(3, "hj = 100, F1 = 40, F2 = 60, F3 = 100", {});
    set(4, "fy = '30', hj = 3120, sbf = 1560, F1 = 1500, F2 = 60, F3 = 1560", {});
    set(5, "hj = 10, sbf = 10, F1 = 4, F2 = 6, F3 = 10", {});
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "the sheet rolled up" : "parent by parent");
        d().execute("UPDATE tjb SET hj = 0, dj = 0, sbf = 0, F1 = 0, F2 = 0, F3 = 0 WHERE id IN (1, 2)");
        if (whole) {
            rollupsheet(s, 1);
        } else {
            totalparent(s, 2, true);
            totalparent(s, 1, true);
        }
        for (const qint64 parent : {2, 1}) {
            SCOPED_TRACE(parent);
            EXPECT_DOUBLE_EQ(num(parent, "hj"), 3230);
            EXPECT_DOUBLE_EQ(num(parent, "sbf"), 3130);
            EXPECT_DOUBLE_EQ(num(parent, "F1"), 44);
            EXPECT_DOUBLE_EQ(num(parent, "F2"), 66);
            EXPECT_DOUBLE_EQ(num(parent, "F3"), 110);
        }
    }
}

namespace {

// A generated unit: 3 headings, 4 bills each (one of quantity 0), 5 items
// each with resources of classes 1 to 3 and one percentage resource.
void generatedUnit(Rollup& t) {
    t.program("1", "001", 1, "(rgf+clf+jxf)*gcl");
    t.program("1", "002", 2, "F1", "12.5", "glf");
    t.program("1", "003", 3, "F1*0.07", "", "lr");
    t.program("1", "004", 4, "F1+F2+F3", "", "hj");
    t.program("1", "005", 5, "hj/gcl", "", "dj");
    // A column over a field no other rule reads, stored in a field no
    // other rule sets.
    t.program("1", "006", 6, "F4*unitxs", "", "sbyf");
    QRandomGenerator rng(17);
    qint64 id = 1;
    for (int h = 0; h < 3; ++h) {
        const qint64 head = id++;
        t.row(head, "分部", 0, 0, 0, 1);
        for (int b = 0; b < 4; ++b) {
            const qint64 bill = id++;
            t.row(bill, "清单", 2, 1, head, b == 3 ? 0 : 1 + b * 2.5);
            for (int i = 0; i < 5; ++i) {
                const qint64 item = id++;
                t.row(item, "子目", 3, 2, bill, 0.5 + rng.bounded(1000) / 37.0, 1, 0);
                t.set(item, "unitxs = ?", {1 + rng.bounded(9) / 4.0});
                t.resource(item, "R", 1, 30 + rng.bounded(50), 40 + rng.bounded(50), 0.3 + rng.bounded(9) / 7.0);
                t.resource(item, "M", 2, 10 + rng.bounded(300) / 3.0, 12 + rng.bounded(300) / 3.0, 1.17);
                t.resource(item, "J", 3, 80, 95.5, 0.013 * (1 + rng.bounded(5)));
                t.resource(item, "Q", 2, 0, 0, 1.5, "其他材料费");
                t.d().execute("UPDATE hlb SET dw = '%' WHERE id = ? AND cjid = 'Q'", {item});
            }
        }
    }
}

}  // namespace

TEST_F(Rollup, FullRollupEqualsPricingRowByRowAndTotallingParentByParent) {
    // Lines whose texts pricing reads: working days, a percentage of the
    // other materials, owner-supplied material, an empty name and unit.
    const auto textLines = [this] {
        resource(3, "L", 1, 50, 60, 2);
        d().execute("UPDATE hlb SET dw = '工日' WHERE id = 3 AND cjid = 'L'");
        resource(4, "P", 2, 0, 0, 5, "其他材料");
        d().execute("UPDATE hlb SET dw = '%' WHERE id = 4 AND cjid = 'P'");
        resource(5, "O", 2, 20, 30, 1);
        d().execute("UPDATE hlb SET note = '甲供材' WHERE id = 5 AND cjid = 'O'");
        resource(6, "N", 1, 20, 30, 1);
        d().execute("UPDATE hlb SET mc = NULL, dw = NULL WHERE id = 6 AND cjid = 'N'");
        // Items of another fee file, named as written, with spaces and as
        // another number, and an item of a fee file no program has.
        program("2", "001", 1, "(rgf+clf+jxf)*gcl*2", "", "hj");
        program("2", "002", 2, "hj/gcl", "", "dj");
        set(4, "fy = '2'");
        set(5, "fy = ' 2 '");
        set(6, "fy = '2.0'");
        set(7, "fy = '7'");
    };
    generatedUnit(*this);
    textLines();
    s.optionflags[38] = 0;
    rollupsheet(s, 1);
    const QList<QVariantList> fast = [&] {
        QList<QVariantList> out;
        for (db::Recordset rs = d().query("SELECT * FROM tjb ORDER BY id"); !rs.eof(); rs.moveNext()) {
            QVariantList r;
            for (int k = 0; k < rs.fieldCount(); ++k) r << rs.field(k);
            out << r;
        }
        return out;
    }();
    const QList<QVariantList> fastHlb = [&] {
        QList<QVariantList> out;
        for (db::Recordset rs = d().query("SELECT id, cjid, dedj, scdj FROM hlb ORDER BY stid"); !rs.eof(); rs.moveNext())
            out << QVariantList{rs.field(0), rs.field(1), rs.field(2), rs.field(3)};
        return out;
    }();

    // The reference on a fresh copy: pricerow per marked item, then each
    // parent by its own aggregate, deepest level first.
    d().execute("DELETE FROM tjb");
    d().execute("DELETE FROM hlb");
    d().execute("DELETE FROM zjb");
    generatedUnit(*this);
    textLines();
    s.feetablesdirty = true;
    for (int level = 2; level >= 0; --level) {
        std::vector<std::pair<qint64, QString>> ids;
        for (db::Recordset rs = d().query("SELECT id, lb FROM tjb WHERE lbid = ? ORDER BY syid, id", {level});
             !rs.eof(); rs.moveNext())
            ids.emplace_back(rs.field(0).toLongLong(), rs.field(1).toString());
        for (const auto& [rid, lb] : ids) {
            if (isitemkind(lb)) pricerow(s, rid, 1);
            else totalparent(s, rid, true);
        }
    }
    int rowIndex = 0;
    int compared = 0;
    for (db::Recordset rs = d().query("SELECT * FROM tjb ORDER BY id"); !rs.eof(); rs.moveNext(), ++rowIndex) {
        ASSERT_LT(rowIndex, fast.size());
        for (int k = 0; k < rs.fieldCount(); ++k) {
            const QVariant a = fast[rowIndex][k], b = rs.field(k);
            if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) {
                EXPECT_NEAR(a.toDouble(), b.toDouble(), 1e-9) << "row " << rowIndex << " " << rs.fieldNames().at(k).toStdString();
                ++compared;
            } else {
                EXPECT_EQ(a, b) << "row " << rowIndex << " " << rs.fieldNames().at(k).toStdString();
            }
        }
    }
    EXPECT_EQ(rowIndex, fast.size());
    EXPECT_GT(compared, 0);
    int h = 0;
    for (db::Recordset rs = d().query("SELECT id, cjid, dedj, scdj FROM hlb ORDER BY stid"); !rs.eof(); rs.moveNext(), ++h) {
        EXPECT_NEAR(fastHlb[h][2].toDouble(), rs.field(2).toDouble(), 1e-9);
        EXPECT_NEAR(fastHlb[h][3].toDouble(), rs.field(3).toDouble(), 1e-9);
    }
    // The totals are real: a heading carries its bills.
    const double bills = d().scalar("SELECT SUM(hj) FROM tjb WHERE dwxs = 1").toDouble();
    EXPECT_GT(bills, 0);
    EXPECT_NEAR(num(1, "hj"), bills, 1e-9);
    EXPECT_EQ(d().scalar("SELECT COUNT(*) FROM tjb WHERE lb = '子目' AND zjid <> 1").toInt(), 0);
    // The column over unitxs was priced from the stored factor.
    EXPECT_GT(d().scalar("SELECT MIN(sbyf) FROM tjb WHERE lb = '子目'").toDouble(), 0);
}

TEST_F(Rollup, ModesOneTwoAndThreeGiveTheSameResult) {
    QList<QList<double>> results;
    for (int mode : {1, 2, 3}) {
        d().execute("DELETE FROM tjb");
        d().execute("DELETE FROM hlb");
        d().execute("DELETE FROM zjb");
        generatedUnit(*this);
        rollupsheet(s, mode);
        QList<double> r;
        for (db::Recordset rs = d().query("SELECT hj, dj, rgf, glf, F1 FROM tjb ORDER BY id"); !rs.eof(); rs.moveNext())
            for (int k = 0; k < 5; ++k) r << rs.field(k).toDouble();
        results << r;
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

namespace {

// Every stored value of the unit's rows and resources (the resources
// without the running numbers they are stored with).
std::vector<std::string> unitdump(Rollup& t) {
    return test::storedrows(t.d(), {"SELECT * FROM tjb ORDER BY id",
                                    "SELECT id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, note FROM hlb "
                                    "ORDER BY id, stid"});
}

}  // namespace

// The roll-up that counts every row as marked leaves every stored value as
// marking the rows and rolling up do: on a sheet never rolled up, on one
// rolled up before (nothing to write but the marks of parents), with rows
// outside every level, rows without a mark and an unpriced heading item,
// and on a sheet whose rule rows need the marks written first. The sheet
// holds most rows of the file, so its lines are read in stored order, or
// few of them (its lines looked up by row); an id two rows share and a
// text id take each of their lines as the lookup by row does.
TEST_F(Rollup, RepricedRollupLeavesWhatMarkingEveryRowLeaves) {
    enum class Extra { None, SharedId, TextId, FewOfTheFilesRows };
    struct Case {
        const char* name;
        int mode;
        bool rolledupbefore;
        bool rulerow;
        Extra extra = Extra::None;
    } cases[] = {
        {"never rolled up", 1, false, false},
        {"rolled up before", 1, true, false},
        {"mode 2, rolled up before", 2, true, false},
        {"a rule row", 1, false, true},
        {"an id two rows share", 1, false, false, Extra::SharedId},
        {"a row of a text id", 1, false, false, Extra::TextId},
        {"a sheet of few of the file's rows", 1, false, false, Extra::FewOfTheFilesRows},
    };
    const auto build = [this](const Case& c) {
        d().execute("DELETE FROM tjb");
        d().execute("DELETE FROM hlb");
        d().execute("DELETE FROM zjb");
        generatedUnit(*this);
        // Some items priced before, a row outside every level and a heading
        // item pricing leaves alone.
        d().execute("UPDATE tjb SET zjid = 1 WHERE id IN (3, 4, 9)");
        row(90, "子目", 3, -1, 2, 2);
        row(91, "子目", 0, 2, 2, 1);
        resource(91, "R", 1, 30, 40, 1);
        if (c.rulerow) {
            row(92, "子目", 3, 2, 2, 0);
            set(92, "jsgs = 'jzmj', dw = 'm2'");
            resource(92, "R", 1, 30, 40, 1);
        }
        // Rows of another sheet keep what they hold.
        row(95, "子目", 3, 2, 0, 1, 10);
        // Lines no row of the sheet takes: of another sheet's row, of
        // another unit's, and of no row.
        resource(95, "R", 1, 30, 40, 1);
        d().execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, zjid) "
                    "VALUES (96, 4, 1, 96, 2, 2, '子目', 3, 1, 0)");
        resource(96, "R", 1, 50, 60, 2);
        resource(97, "R", 1, 50, 60, 2);
        switch (c.extra) {
            case Extra::None:
                break;
            case Extra::SharedId:
                row(5, "子目", 3, 2, 2, 3, 1, 0);
                break;
            case Extra::TextId:
                d().execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, zjid, fy) "
                            "VALUES ('x', 3, 1, 98, 2, 2, '子目', 3, 2, 0, '1')");
                resource(97, "R", 1, 30, 40, 1);
                d().execute("UPDATE hlb SET id = 'x' WHERE id = 97 AND shl = 1");
                break;
            case Extra::FewOfTheFilesRows:
                for (int k = 0; k < 200; ++k)
                    d().execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb) VALUES (?, 4, 1, ?, 0, '分部')",
                                {1000 + k, 1000 + k});
                break;
        }
        if (c.rolledupbefore) {
            d().execute("UPDATE tjb SET zjid = 0 WHERE bg = 1");
            rollupsheet(s, c.mode);
        }
        // Marks of every kind on parents and on the row outside the levels.
        d().execute("UPDATE tjb SET zjid = NULL WHERE id IN (1, 8)");
        d().execute("UPDATE tjb SET zjid = 2 WHERE id = 14");
        d().execute("UPDATE tjb SET zjid = 1 WHERE id IN (2, 90)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c);
        const std::vector<std::string> start = unitdump(*this);
        rollupsheetrepriced(s, c.mode);
        const std::vector<std::string> repriced = unitdump(*this);

        build(c);
        ASSERT_EQ(unitdump(*this), start);
        d().execute("UPDATE tjb SET zjid = 0 WHERE glid = 3 AND bg = 1");
        rollupsheet(s, c.mode);
        const std::vector<std::string> plain = unitdump(*this);
        ASSERT_EQ(repriced.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(repriced[i], plain[i]);
        EXPECT_NE(plain, start);
    }
}

// The sheet's rows are read in the order its index keeps and put in sheet
// order (syid, then id) in memory, their children found among the parents
// of the whole file. A parent field stored as a real anywhere in the file
// sends the read through the query that sorts and looks each row's
// children up: both reads leave the same stored values. The heading's
// items share one syid and are stored out of id order, their totals
// cancelling only when added in sheet order; an item pricing clears has
// children on another sheet or in another unit, which keep the costs it
// would lose without them.
TEST_F(Rollup, SheetReadInIndexOrderLeavesWhatTheSortedReadLeaves) {
    enum class Extra { OutOfOrder, ChildOnAnotherSheet, ChildInAnotherUnit };
    struct Case {
        const char* name;
        Extra extra;
    } cases[] = {
        {"items of one syid stored out of id order", Extra::OutOfOrder},
        {"a child on another sheet", Extra::ChildOnAnotherSheet},
        {"a child in another unit", Extra::ChildInAnotherUnit},
    };
    const auto build = [this](const Case& c, bool sortedread) {
        d().execute("DELETE FROM tjb");
        d().execute("DELETE FROM hlb");
        d().execute("DELETE FROM zjb");
        generatedUnit(*this);
        switch (c.extra) {
            case Extra::OutOfOrder:
                // In sheet order 10, 20, 30: 1e16 - 1e16 + 1 = 1; in stored
                // order 30, 10, 20 the 1 is lost.
                row(200, "分部", 0, 0, 0, 1);
                for (const auto& [id, hj] : {std::pair{30, 1.0}, {10, 1e16}, {20, -1e16}}) {
                    row(id + 200, "子目", 3, 1, 200, 1);
                    set(id + 200, "syid = 201, hj = ?, dj = ?", {hj, hj});
                }
                break;
            case Extra::ChildOnAnotherSheet:
            case Extra::ChildInAnotherUnit:
                row(210, "费用", 1, 2, 2, 1, 1, 0);
                set(210, "dj = 0, csf = 55");
                d().execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb) VALUES (211, ?, ?, 211, 3, 210, '子目')",
                            {c.extra == Extra::ChildInAnotherUnit ? 4 : 3,
                             c.extra == Extra::ChildOnAnotherSheet ? 10 : 1});
                break;
        }
        if (sortedread)
            d().execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb) VALUES (999, 4, 1, 999, 0, 2.5, '分部')");
    };
    const auto dump = [this] {
        return test::storedrows(d(), {"SELECT * FROM tjb WHERE id <> 999 ORDER BY id",
                                      "SELECT id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, note FROM hlb "
                                      "ORDER BY id, stid"});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c, false);
        rollupsheet(s, 1);
        const std::vector<std::string> inIndexOrder = dump();
        if (c.extra == Extra::OutOfOrder) EXPECT_EQ(num(200, "hj"), 1);
        else EXPECT_EQ(num(210, "csf"), 55);

        build(c, true);
        rollupsheet(s, 1);
        const std::vector<std::string> sorted = dump();
        ASSERT_EQ(inIndexOrder.size(), sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(inIndexOrder[i], sorted[i]);
    }
}

// The full roll-up of a sheet whose marked rows are most of the file's rows
// reads every line of the file in stored order and keeps those of its
// marked rows; with the same rows among many others it looks each marked
// row's lines up through the sheet (t.zjid = 0). Both leave the same stored
// values: items priced before whose lines changed since keep their amounts,
// and a line whose id is stored as a blob is no row's.
TEST_F(Rollup, MarkedRowsTakeTheSameLinesReadFromTheWholeFileAsLookedUpByRow) {
    enum class Extra { None, BlobIdLine };
    struct Case {
        const char* name;
        Extra extra;
    } cases[] = {
        {"items priced before", Extra::None},
        {"a line of a blob id", Extra::BlobIdLine},
    };
    const auto build = [this](const Case& c, bool fewofthefilesrows) {
        d().execute("DELETE FROM tjb");
        d().execute("DELETE FROM hlb");
        d().execute("DELETE FROM zjb");
        generatedUnit(*this);
        d().execute("UPDATE tjb SET zjid = 1 WHERE id IN (3, 4, 9)");
        d().execute("UPDATE hlb SET scdj = scdj * 3 WHERE id IN (3, 4, 9)");
        switch (c.extra) {
            case Extra::None:
                break;
            case Extra::BlobIdLine:
                resource(5, "R", 1, 500, 600, 3);
                d().execute("UPDATE hlb SET id = CAST('5' AS BLOB) WHERE id = 5 AND dedj = 500");
                break;
        }
        if (fewofthefilesrows)
            for (int k = 0; k < 200; ++k)
                d().execute("INSERT INTO tjb (id, glid, bg, syid, lbid, lb) VALUES (?, 4, 1, ?, 0, '分部')",
                            {1000 + k, 1000 + k});
    };
    const auto dump = [this] {
        return test::storedrows(d(), {"SELECT * FROM tjb WHERE glid = 3 ORDER BY id",
                                      "SELECT id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, note FROM hlb "
                                      "ORDER BY id, stid"});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c, false);
        const std::vector<std::string> start = dump();
        const double before = num(3, "hj");
        rollupsheet(s, 1);
        const std::vector<std::string> wholefile = dump();
        EXPECT_EQ(num(3, "hj"), before);
        EXPECT_NE(wholefile, start);

        build(c, true);
        rollupsheet(s, 1);
        const std::vector<std::string> byrow = dump();
        ASSERT_EQ(wholefile.size(), byrow.size());
        for (size_t i = 0; i < byrow.size(); ++i) EXPECT_EQ(wholefile[i], byrow[i]);
    }
}
