// pricerow on a project database: reading a row and its resources, writing
// what pricing changed in one go, compiling when the programs are stale,
// the grid-row form with its row refresh, and a quota item priced by the
// shipped demo template's program.
#include "calc/price_row.h"
#include "support/failing_writes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>

#include "calc/tjb_fields.h"
#include "platform/db/query.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"
#include "project/project_session.h"
#include "sheet/refresh_row.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::calc;

namespace {

struct PriceRow : ::testing::Test {
    project::ProjectSession s{0};
    db::Database& d() { return *s.projectdb; }

    void SetUp() override {
        test::newprojectdb(s);
        s.curunit = 3;
        s.cursheet = 1;
    }
    void program(const QString& fy, const QString& layer, int row, const QString& gs, const QString& fl1 = {},
                 const QString& dh = {}) {
        d().execute("INSERT INTO zjb (glid, fy, LayerID, \"row\", gs, fl1, dh) VALUES (3,?,?,?,?,?,?)",
                    {fy, layer, row, gs, fl1.isEmpty() ? QVariant() : QVariant(fl1), dh});
    }
    void item(qint64 id, const QString& lb, int delb, double gcl, const QVariant& fy = {},
              qint64 parent = 0) {
        d().execute(
            "INSERT INTO tjb (id, glid, bg, syid, lb, delb, gcl, dj, hj, fy, dwxs, deh, mc) "
            "VALUES (?,3,1,?,?,?,?,0,0,?,?,?,?)",
            {id, id, lb, delb, gcl, fy, parent, QStringLiteral("1-%1").arg(id),
             QStringLiteral("项目%1").arg(id)});
    }
    void resource(qint64 id, const QString& cjid, int cjlb, double dedj, double scdj, double shl,
                  const QString& dw = QStringLiteral("元"), const QString& mc = {}) {
        d().execute(
            "INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES (?,1,?,?,?,?,?,?,1,?)",
            {id, cjid, mc.isEmpty() ? cjid : mc, dw, dedj, scdj, shl, cjlb});
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return d().scalar(sql, params); }
};

}  // namespace

TEST_F(PriceRow, PricesFromResourcesAndProgramAndWritesOnlyWhatChanged) {
    program("1", "001", 1, "(rgf+clf+jxf)*gcl");
    program("1", "002", 2, "F1", "10", "glf");
    program("1", "003", 3, "F1+F2", "", "hj");
    program("1", "004", 4, "hj/gcl", "", "dj");
    item(10, "子目", 3, 4);
    d().execute("UPDATE tjb SET note = 'kept', lr = NULL, zjid = 0 WHERE id = 10");
    resource(10, "R1", 1, 30, 35, 1, "工日");
    resource(10, "M1", 2, 12.5, 14, 2);
    resource(10, "QT", 2, 0, 0, 3, "%", "其他费用");
    s.feetablesdirty = true;

    EXPECT_EQ(pricerow(s, 10, 1), PriceRowOutcome::Priced);
    EXPECT_FALSE(s.feetablesdirty);
    db::Recordset rs = d().query("SELECT * FROM tjb WHERE id = 10");
    // Labour 30; material 25 plus 3 x 0.55 of 其他费用 (1% of 55 each).
    EXPECT_DOUBLE_EQ(rs.number("rgf"), 30);
    EXPECT_DOUBLE_EQ(rs.number("clf"), 26.65);
    EXPECT_DOUBLE_EQ(rs.number("F1"), 226.6);
    EXPECT_DOUBLE_EQ(rs.number("F2"), 22.66);
    EXPECT_DOUBLE_EQ(rs.number("glf"), 5.67);  // 22.66 / 4 = 5.665, a tie away from zero
    EXPECT_DOUBLE_EQ(rs.number("hj"), 249.26);
    EXPECT_DOUBLE_EQ(rs.number("dj"), 62.32);  // 62.315
    EXPECT_MONEY_EQ(rs.number("grs"), 4);
    EXPECT_EQ(rs.number("zjid"), 1);
    EXPECT_EQ(rs.text("note"), QStringLiteral("kept"));
    EXPECT_TRUE(rs.isNull("lr"));
    EXPECT_TRUE(rs.isNull("F5"));
    // The percentage resource got its prices.
    EXPECT_MONEY_EQ(value("SELECT dedj FROM hlb WHERE id = 10 AND cjid = 'QT'").toDouble(), 0.55);
    EXPECT_MONEY_EQ(value("SELECT scdj FROM hlb WHERE id = 10 AND cjid = 'QT'").toDouble(), 0.63);
}

TEST_F(PriceRow, ResourcesAreTakenInTheirStoredOrder) {
    // Two 其他费用 lines: the first stored (code ZQ, after AQ by code) is
    // the percentage resource; the other keeps its price and counts in
    // the base.
    item(10, "子目", 3, 1);
    item(11, "子目", 3, 1);
    for (qint64 id : {10, 11}) {
        resource(id, "R1", 1, 100, 100, 1, "工日");
        resource(id, "ZQ", 2, 0, 0, 2, "%", "其他费用");
        resource(id, "AQ", 2, 7, 7, 1, "元", "其他费用");
    }
    pricerow(s, 10, 1);
    pricerows(s, {11}, 1);
    for (qint64 id : {10, 11}) {
        EXPECT_DOUBLE_EQ(value("SELECT dedj FROM hlb WHERE id = ? AND cjid = 'ZQ'", {id}).toDouble(), 1.07) << id;
        EXPECT_DOUBLE_EQ(value("SELECT dedj FROM hlb WHERE id = ? AND cjid = 'AQ'", {id}).toDouble(), 7) << id;
        EXPECT_DOUBLE_EQ(value("SELECT clf FROM tjb WHERE id = ?", {id}).toDouble(), 9.14) << id;
    }
}

TEST_F(PriceRow, APercentagePriceIsWrittenUnlessEveryLineOfItsCodeHoldsIt) {
    item(10, "子目", 3, 1);
    resource(10, "R1", 1, 100, 100, 1, "工日");
    resource(10, "QT", 2, 0, 0, 2, "%", "其他费用");
    resource(10, "qt", 2, 0, 0, 3, "%", "其他费用");  // the same code in other case
    pricerow(s, 10, 1);
    auto prices = [&] {
        return QList<double>{value("SELECT dedj FROM hlb WHERE cjid = 'QT' COLLATE BINARY").toDouble(),
                             value("SELECT dedj FROM hlb WHERE cjid = 'qt' COLLATE BINARY").toDouble()};
    };
    EXPECT_EQ(prices(), (QList<double>{1, 1}));
    // One line of the code was changed behind pricing's back: both are written again.
    d().execute("UPDATE hlb SET dedj = 5 WHERE cjid = 'qt' COLLATE BINARY");
    pricerows(s, {10}, 1);
    EXPECT_EQ(prices(), (QList<double>{1, 1}));
    // The base moves: the new price reaches both.
    d().execute("UPDATE hlb SET dedj = 200 WHERE cjid = 'R1'");
    pricerow(s, 10, 1);
    EXPECT_EQ(prices(), (QList<double>{2, 2}));
}

TEST_F(PriceRow, AMissingRowChangesNothing) {
    item(10, "子目", 3, 4);
    EXPECT_EQ(pricerow(s, 999, 1), PriceRowOutcome::NoRow);
    EXPECT_EQ(value("SELECT zjid FROM tjb WHERE id = 10"), QVariant());
}

TEST_F(PriceRow, ChildrenAndHeadingsAndTheUnitPriceShortcut) {
    item(1, "清单", 2, 2);
    item(2, "子目", 3, 2, {}, 1);
    item(3, "分部", 0, 1);
    d().execute("UPDATE tjb SET dj = 120, hj = 0 WHERE id IN (1, 3)");
    EXPECT_EQ(pricerow(s, 1, 1), PriceRowOutcome::Priced);
    EXPECT_EQ(value("SELECT dj FROM tjb WHERE id = 1").toDouble(), 120);  // has a child: keeps its price
    EXPECT_EQ(value("SELECT zjid FROM tjb WHERE id = 1").toInt(), 1);
    EXPECT_EQ(pricerow(s, 3, 1), PriceRowOutcome::NotPriced);
    EXPECT_EQ(value("SELECT zjid FROM tjb WHERE id = 3"), QVariant());
    EXPECT_EQ(pricerow(s, 3, 5), PriceRowOutcome::Priced);
    EXPECT_EQ(value("SELECT dj FROM tjb WHERE id = 3").toDouble(), 0);

    s.unitpricemode = -1;
    s.cursheet = 10;
    d().execute("UPDATE tjb SET dj = 7, zjid = 0 WHERE id = 2");
    EXPECT_EQ(pricerow(s, 2, 1), PriceRowOutcome::UnitPriceShortcut);
    EXPECT_EQ(value("SELECT hj FROM tjb WHERE id = 2").toDouble(), 14);
    EXPECT_EQ(value("SELECT zjid FROM tjb WHERE id = 2").toInt(), 0);
}

TEST_F(PriceRow, ProgramsOfAnotherUnitAreRecompiledBeforePricing) {
    program("1", "001", 1, "gcl*100", "", "hj");
    item(10, "子目", 3, 2);
    s.curunit = 4;
    composefeeformulas(s);  // unit 4 has no program
    s.curunit = 3;
    EXPECT_FALSE(s.feetablesdirty);
    pricerow(s, 10, 1);
    EXPECT_EQ(value("SELECT hj FROM tjb WHERE id = 10").toDouble(), 200);
}

TEST_F(PriceRow, OutsideTextStaysData) {
    // A fee file id, a resource code and a formula full of SQL are only data.
    program("1' OR 1=1 --", "001", 1, "1); DELETE FROM tjb; --", "", "hj");
    item(10, "子目", 3, 2, QStringLiteral("1' OR 1=1 --"));
    resource(10, "x' OR '1'='1", 1, 5, 5, 1);
    pricerow(s, 10, 1);
    EXPECT_EQ(value("SELECT count(*) FROM tjb").toInt(), 1);
    EXPECT_EQ(value("SELECT rgf FROM tjb WHERE id = 10").toDouble(), 5);
    EXPECT_EQ(value("SELECT F1 FROM tjb WHERE id = 10").toDouble(), 0);  // the refused column
    // Reported once per compilation, not once per priced row.
    pricerow(s, 10, 1);
    ASSERT_EQ(gj::test::prompts().texts().size(), 1);
    EXPECT_TRUE(gj::test::prompts().firsttext().contains(QStringLiteral("第 1 行")));
}

TEST_F(PriceRow, ByGridRowTakesTheIdFromTheLastColumnAndRedrawsTheRow) {
    program("1", "001", 1, "rgf*gcl", "", "hj");
    program("1", "002", 2, "hj/gcl", "", "dj");
    item(10, "子目", 3, 5);
    item(11, "子目", 3, 1);
    resource(10, "R1", 1, 20, 20, 1);
    d().execute("UPDATE tjb SET check1 = -1 WHERE id = 10");
    s.sheetfieldlists[0] = "syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,iif(gcl>0,1,0),check1,id";

    grid::GridData g(5, 14, 2, 1);
    g.setText(2, 13, "11");
    g.setText(3, 13, "10");
    g.setText(3, 9, "old");
    g.setText(3, 11, "keep");
    EXPECT_EQ(pricerow(s, g, 3, 1), PriceRowOutcome::Priced);
    EXPECT_EQ(g.text(3, 10), QStringLiteral("100"));
    EXPECT_EQ(g.text(3, 9), QStringLiteral("20"));
    EXPECT_EQ(g.text(3, 3), QStringLiteral("子目"));
    EXPECT_EQ(g.text(3, 8), QStringLiteral("5"));
    EXPECT_EQ(g.text(3, 6), QString());                // fy is empty
    EXPECT_EQ(g.text(3, 11), QStringLiteral("keep"));  // an expression that is no plain field
    EXPECT_EQ(g.check(3, 12), grid::CheckState::Ticked);
    EXPECT_EQ(g.text(2, 10), QString());  // the other row is untouched

    // An empty id column prices id 0, which does not exist.
    EXPECT_EQ(pricerow(s, g, 4, 1), PriceRowOutcome::NoRow);
}

namespace {

// A generated unit of every kind of row pricing treats apart: quota items
// with labour, material, machine, mix, main-material and equipment
// resources, owner-supplied and provisional ones, the three percentage
// resources; bills and headings with children, a childless content row
// with a price, a 0 heading, main-material, equipment and estimate rows,
// an empty kind, fee file "0", ticked marks and chapters with a rate.
void generatedUnit(project::ProjectSession& s, quint32 seed) {
    db::Database& d = *s.projectdb;
    s.curunit = 3;
    s.cursheet = 1;
    s.optionflags[23] = -1;
    auto program = [&](const char* fy, int row, const char* gs, const char* fl1 = nullptr, const char* dh = "") {
        d.execute("INSERT INTO zjb (glid, fy, LayerID, \"row\", gs, fl1, dh) VALUES (3,?,?,?,?,?,?)",
                  {fy, QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0')), row, gs,
                   fl1 ? QVariant(fl1) : QVariant(), dh});
    };
    program("1", 1, "(rgf+clf+jxf)*gcl");
    program("1", 2, "F1", "12.5", "glf");
    program("1", 3, "F1*0.07", nullptr, "lr");
    program("1", 4, "[gjf]*0.1+[spt]*0.2+[R1]");
    program("1", 5, "(clf+jxf)*gcl", nullptr, "jctz");
    program("1", 6, "F1:F5", nullptr, "hj");
    program("1", 7, "hj/gcl", nullptr, "dj");
    program("2", 1, "(rgf+sbf)*gcl", nullptr, "hj");
    program("2", 2, "0", "4.5", "sbyf");

    QRandomGenerator rng(seed);
    auto any = [&](double lo, double hi) { return lo + (hi - lo) * rng.bounded(10000) / 10000.0; };
    qint64 id = 1;
    auto row = [&](const QString& lb, int delb, int lbid, qint64 parent, double gcl, const QVariant& fy,
                   double dj = 0) {
        const qint64 me = id++;
        d.execute("INSERT INTO tjb (id, glid, bg, syid, lbid, dwxs, lb, delb, gcl, dj, hj, fy, zj, zjid, deh, mc) "
                  "VALUES (?,3,1,?,?,?,?,?,?,?,0,?,?,0,?,?)",
                  {me, me, lbid, parent, lb, delb, gcl, dj, fy, QString::number(1 + me % 3),
                   QStringLiteral("D-%1").arg(me), QStringLiteral("行%1").arg(me)});
        return me;
    };
    auto resource = [&](qint64 item, const QString& cjid, int cjlb, const QString& dw, const QString& mc = {},
                        const QString& note = {}) {
        d.execute("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb, note) VALUES (?,1,?,?,?,?,?,?,?,?,?)",
                  {item, cjid, mc.isEmpty() ? cjid : mc, dw, any(1, 400), any(1, 450), any(0.01, 3), any(0.8, 1.2),
                   cjlb, note.isEmpty() ? QVariant() : QVariant(note)});
    };
    for (int h = 0; h < 3; ++h) {
        const qint64 head = row(QStringLiteral("分部"), h == 2 ? 0 : 1, 0, 0, 1, QStringLiteral("1"));
        d.execute("UPDATE tjb SET jcxs = ? WHERE id = ?", {2.5 * (h + 1), head});
        for (int b = 0; b < 3; ++b) {
            const qint64 bill = row(QStringLiteral("清单"), 2, 1, head, 1 + b * 2.5, QStringLiteral("1"), 99);
            for (int i = 0; i < 6; ++i) {
                const QVariant fy = i == 4 ? QVariant(QStringLiteral("0")) : QVariant(QStringLiteral("1"));
                const qint64 item = row(i == 5 ? QString() : QStringLiteral("子目"), 3, 2, bill, any(0, 40), fy);
                if (i % 2) d.execute("UPDATE tjb SET check1 = -1 WHERE id = ?", {item});
                if (i % 3 == 0) d.execute("UPDATE tjb SET check2 = -1, sh = 1.05, zl = 2 WHERE id = ?", {item});
                resource(item, QStringLiteral("R1"), 1, QStringLiteral("工日"));
                resource(item, QStringLiteral("M1"), 2, QStringLiteral("kg"));
                resource(item, QStringLiteral("M2"), 2, QStringLiteral("kg"), {}, QStringLiteral("甲供材"));
                resource(item, QStringLiteral("J1"), 3, QStringLiteral("台班"));
                resource(item, QStringLiteral("P1"), 4, QStringLiteral("m3"));
                resource(item, QStringLiteral("Z1"), 5, QStringLiteral("m2"), {}, i % 2 ? QStringLiteral("甲供材") : QString());
                resource(item, QStringLiteral("Z2"), 5, QStringLiteral("m2"), {}, QStringLiteral("暂定材料"));
                resource(item, QStringLiteral("S1"), 6, QStringLiteral("台"));
                resource(item, QStringLiteral("QTF"), 2, QStringLiteral("%"), QStringLiteral("其他费用"));
                resource(item, QStringLiteral("QTC"), 2, QStringLiteral("%"), QStringLiteral("其他材料"));
                resource(item, QStringLiteral("QTJ"), 3, QStringLiteral("%"), QStringLiteral("其他船机"));
                if (i == 0) {
                    const qint64 main = row(QStringLiteral("主材"), 4, 3, item, any(1, 5), QStringLiteral("1"));
                    resource(main, QStringLiteral("Z3"), 5, QStringLiteral("m2"));
                }
            }
        }
        const qint64 equipment = row(QStringLiteral("设备"), 3, 1, head, 2, QStringLiteral("2"));
        resource(equipment, QStringLiteral("S2"), 6, QStringLiteral("台"));
        row(QStringLiteral("估价"), 3, 1, head, 3, QStringLiteral("1"), 40);
        const qint64 estimate = row(QStringLiteral("估价"), 3, 1, head, 2, QStringLiteral("1"));
        resource(estimate, QStringLiteral("R1"), 1, QStringLiteral("工日"));
        row(QStringLiteral("内容"), 2, 1, head, 1, QStringLiteral("1"), 120);
    }
}

QList<QVariantList> everyRow(db::Database& d, const QString& table) {
    QList<QVariantList> out;
    for (db::Recordset rs = d.query("SELECT * FROM " + table + " ORDER BY rowid"); !rs.eof(); rs.moveNext()) {
        QVariantList r;
        for (int k = 0; k < rs.fieldCount(); ++k) r << rs.field(k);
        out << r;
    }
    return out;
}

}  // namespace

TEST(PriceRows, InOneRunTheUnitComesOutAsPricedRowByRow) {
    for (int mode : {1, 5}) {
        project::ProjectSession byRow{0}, inBulk{0};
        test::newprojectdb(byRow);
        test::newprojectdb(inBulk);
        generatedUnit(byRow, 41);
        generatedUnit(inBulk, 41);
        // Every row, shuffled; one given twice, one that does not exist.
        std::vector<qint64> ids;
        for (db::Recordset rs = byRow.projectdb->query("SELECT id FROM tjb"); !rs.eof(); rs.moveNext())
            ids.push_back(rs.field(0).toLongLong());
        std::shuffle(ids.begin(), ids.end(), std::mt19937(mode));
        ids.push_back(ids[3]);
        ids.push_back(9999);
            ASSERT_GT(ids.size(), 80u);

        for (qint64 id : ids) pricerow(byRow, id, mode);
        pricerows(inBulk, ids, mode);

        for (const char* table : {"tjb", "hlb"}) {
            const QList<QVariantList> a = everyRow(*byRow.projectdb, table), b = everyRow(*inBulk.projectdb, table);
            ASSERT_EQ(a.size(), b.size()) << table;
            for (int r = 0; r < a.size(); ++r)
                for (int k = 0; k < a[r].size(); ++k)
                    ASSERT_EQ(a[r][k], b[r][k]) << table << " row " << r << " column " << k << " mode " << mode;
        }
        // Real pricing happened: items carry costs, programs and marks.
        EXPECT_EQ(inBulk.projectdb->scalar("SELECT COUNT(*) FROM tjb WHERE lb = '子目' AND zjid <> 1").toInt(), 0);
        EXPECT_GT(inBulk.projectdb->scalar("SELECT SUM(hj) FROM tjb WHERE lb = '子目'").toDouble(), 0);
        EXPECT_GT(inBulk.projectdb->scalar("SELECT SUM(F4) FROM tjb WHERE lb = '子目'").toDouble(), 0);
        EXPECT_GT(inBulk.projectdb->scalar("SELECT SUM(jgc) FROM tjb").toDouble(), 0);
        EXPECT_GT(inBulk.projectdb->scalar("SELECT SUM(dedj) FROM hlb WHERE dw = '%'").toDouble(), 0);
    }
}

TEST(PriceRows, AFailurePartWayLeavesEveryRowAsItWas) {
    project::ProjectSession s{0};
    test::newprojectdb(s);
    generatedUnit(s, 5);
    db::Database& d = *s.projectdb;
    std::vector<qint64> ids;
    for (db::Recordset rs = d.query("SELECT id FROM tjb ORDER BY id"); !rs.eof(); rs.moveNext())
        ids.push_back(rs.field(0).toLongLong());
    gj::test::runtriggers(d);
    d.execute("CREATE TRIGGER stop BEFORE UPDATE ON tjb WHEN NEW.id = 30 BEGIN SELECT RAISE(ABORT, 'stopped'); END");
    const QList<QVariantList> tjb = everyRow(d, "tjb"), hlb = everyRow(d, "hlb");
    EXPECT_THROW(pricerows(s, ids, 1), db::DbError);
    EXPECT_EQ(everyRow(d, "tjb"), tjb);
    EXPECT_EQ(everyRow(d, "hlb"), hlb);
    EXPECT_EQ(d.transactionDepth(), 0);
}

// A row priced inside a transaction its caller holds (as an import prices
// row after row) comes out as one priced on its own, whether its writes
// are one statement or several (a row with percentage resources).
TEST(PriceRows, InsideACallersTransactionEachRowComesOutAsOnItsOwn) {
    for (int mode : {1, 5}) {
        project::ProjectSession alone{0}, inside{0};
        test::newprojectdb(alone);
        test::newprojectdb(inside);
        generatedUnit(alone, 43);
        generatedUnit(inside, 43);
        std::vector<qint64> ids;
        for (db::Recordset rs = alone.projectdb->query("SELECT id FROM tjb ORDER BY id"); !rs.eof(); rs.moveNext())
            ids.push_back(rs.field(0).toLongLong());
        ids.push_back(ids[5]);  // priced again: nothing left to write
        ids.push_back(9999);
        std::vector<PriceRowOutcome> outcomes[2];
        for (qint64 id : ids) outcomes[0].push_back(pricerow(alone, id, mode));
        {
            db::Transaction tx(*inside.projectdb);
            for (qint64 id : ids) outcomes[1].push_back(pricerow(inside, id, mode));
            tx.commit();
        }
        EXPECT_EQ(outcomes[0], outcomes[1]) << mode;
        for (const char* table : {"tjb", "hlb"})
            EXPECT_EQ(everyRow(*alone.projectdb, table), everyRow(*inside.projectdb, table)) << table << mode;
        EXPECT_GT(inside.projectdb->scalar("SELECT SUM(dedj) FROM hlb WHERE dw = '%'").toDouble(), 0);
    }
}

// A row whose writes fail inside the caller's transaction is left as it
// was, whether the failing write is its only one or comes after others;
// what the caller wrote before stays and its transaction goes on.
TEST(PriceRows, AFailedRowInsideACallersTransactionIsLeftAsItWas) {
    struct Case {
        const char* name;
        const char* trigger;  // makes the row's pricing fail
    };
    const Case cases[] = {
        {"its only write", "CREATE TRIGGER stop BEFORE UPDATE ON tjb WHEN NEW.id = ? BEGIN SELECT RAISE(ABORT, 'x'); END"},
        {"a percentage price after its row",
         "CREATE TRIGGER stop BEFORE UPDATE ON hlb WHEN NEW.id = ? BEGIN SELECT RAISE(ABORT, 'x'); END"},
    };
    for (const Case& c : cases) {
        project::ProjectSession s{0};
        test::newprojectdb(s);
        generatedUnit(s, 5);
        db::Database& d = *s.projectdb;
        gj::test::runtriggers(d);
        // An item with percentage resources, and one priced before it.
        const qint64 before = d.scalar("SELECT MIN(id) FROM tjb WHERE lb = '子目'").toLongLong();
        const qint64 failing = d.scalar("SELECT MIN(id) FROM tjb WHERE lb = '子目' AND id > ? AND "
                                        "id IN (SELECT id FROM hlb WHERE dw = '%')",
                                        {before})
                                   .toLongLong();
        ASSERT_GT(before, 0) << c.name;
        ASSERT_GT(failing, before) << c.name;
        d.execute(QString::fromLatin1(c.trigger).replace(QLatin1Char('?'), QString::number(failing)));
        const QList<QVariantList> tjb = everyRow(d, "tjb"), hlb = everyRow(d, "hlb");
        db::Transaction tx(d);
        d.execute("UPDATE tjb SET note = 'caller' WHERE id = ?", {before});
        pricerow(s, before, 1);
        const QList<QVariantList> tjbBefore = everyRow(d, "tjb"), hlbBefore = everyRow(d, "hlb");
        EXPECT_NE(tjbBefore, tjb) << c.name;
        EXPECT_THROW(pricerow(s, failing, 1), db::DbError) << c.name;
        EXPECT_EQ(everyRow(d, "tjb"), tjbBefore) << c.name;
        EXPECT_EQ(everyRow(d, "hlb"), hlbBefore) << c.name;
        EXPECT_EQ(d.transactionDepth(), 1) << c.name;
        tx.commit();
        EXPECT_EQ(d.scalar("SELECT note FROM tjb WHERE id = ?", {before}).toString(), QStringLiteral("caller"));
    }
}

// The store reads each row's lines as readresourcelines reads them into
// the row's list: every kind of stored value in every column (NULL, empty
// text, invalid UTF-8, a number in a text column, text in a number column,
// -0.0, integers and reals, a blob), in a table that keeps values as stored
// and in one whose columns but the id are Yes/No, lines out of stid order,
// ids stored as real, text and NULL, and texts that repeat and change.
// The list reader without its pool of texts reads the same lists.
TEST(ResourceStore, EveryStoredValueComesOutAsTheListReaderGivesIt) {
    // id, stid, cjid, mc, dw, note, dedj, scdj, shl, xs, cjlb
    const char* const lines[] = {
        "1, 5, 'A', '名称', '元', NULL, 1, 2.5, -0.0, 1e308, 2",
        "1, 3, 'A', '名称', '元', '', '12.5', ' 3 ', 'x', '', 2.7",
        "1, NULL, 'ab', 'abc', 'm2', 'note', NULL, x'01', 0.0, 9007199254740993, '3'",
        "2.0, 2.5, 12, 1.5, NULL, x'00ff', -7, '+4', '1e3', 0, 'x'",
        "'3', '7', CAST(x'ff41' AS TEXT), CAST(x'ff41' AS TEXT), '', 'abc', 0.1, 0.2, 0.3, 0.4, NULL",
        "3, -0.0, 'abc', 'ab', 'abc', 'abc', 1, 1, 1, 1, -1",
        "NULL, 1, 'A', NULL, NULL, NULL, 1, 2, 3, 4, 5",
        "9007199254740993, 1, 'B', 'B', 'B', 'B', 1, 2, 3, 4, 5",
        "2, 1, '', '', '', '', '', '', '', '', ''",
        // Codes, names, units and notes that come after or with a code
        // another time are other texts of the same length.
        "1, 8, 'A', '名牌', '元', NULL, 1, 1, 1, 1, 1",
        "1, 9, 'ab', 'abc', 'm2', 'note', 1, 1, 1, 1, 1",
        "1, 10, 'A', '名称', '元', NULL, 1, 1, 1, 1, 1",
        "1, 11, 'xy', 'xy', 'm3', 'note', 1, 1, 1, 1, 1",
        "1, 12, 'ab', 'abd', 'm3', 'nate', 1, 1, 1, 1, 1",
    };
    const auto bits = [](double v) {
        quint64 b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // The store passing over lines whose id is not stored as an integer
    // takes what the list reader takes from a query that leaves them out.
    struct Case {
        const char* declared;
        bool integerIdsOnly;
    } cases[] = {{"", false}, {"YesNo Blob", false}, {"", true}, {"YesNo Blob", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.declared << (c.integerIdsOnly ? ", integer ids only" : ""));
        const char* const declared = c.declared;
        db::Database d;
        d.openMemory();
        QStringList columns = {QStringLiteral("id")};
        for (const char* name : {"stid", "cjid", "mc", "dw", "note", "dedj", "scdj", "shl", "xs", "cjlb"})
            columns << QStringLiteral("%1 %2").arg(QLatin1String(name), QLatin1String(declared));
        d.execute("CREATE TABLE lines (" + columns.join(", ") + ")");
        for (const char* line : lines) d.execute(QStringLiteral("INSERT INTO lines VALUES (%1)").arg(QLatin1String(line)));
        const QString sql = "SELECT id, stid, cjid, mc, dw, note, dedj, scdj, shl, xs, cjlb FROM lines ORDER BY rowid";
        // Rows 0 .. 3 take ids 1, 2, 3 and 0 (a NULL id reads as 0); the
        // row of the last id is past the rows asked for.
        const std::map<qint64, qint64> rowofid = {{1, 0}, {2, 1}, {3, 2}, {0, 3}, {9007199254740993, 9}};
        const auto rowof = [&rowofid](qint64 id) -> qint64 {
            const auto it = rowofid.find(id);
            return it == rowofid.end() ? -1 : it->second;
        };
        std::vector<std::vector<ResourceLine>> plain(4);
        {
            db::Query q(d, c.integerIdsOnly ? QString(sql).replace("ORDER BY", "WHERE typeof(id) = 'integer' ORDER BY")
                                            : sql);
            readresourcelines(q, [&](qint64 id) -> std::vector<ResourceLine>* {
                const qint64 r = rowof(id);
                return r >= 0 && r < 4 ? &plain[size_t(r)] : nullptr;
            });
        }
        // Read without a pool, the lists are the same.
        std::vector<std::vector<ResourceLine>> direct(4);
        {
            db::Query q(d, c.integerIdsOnly ? QString(sql).replace("ORDER BY", "WHERE typeof(id) = 'integer' ORDER BY")
                                            : sql);
            readresourcelines(
                q,
                [&](qint64 id) -> std::vector<ResourceLine>* {
                    const qint64 r = rowof(id);
                    return r >= 0 && r < 4 ? &direct[size_t(r)] : nullptr;
                },
                false);
        }
        ResourceStore store;
        {
            db::Query q(d, sql);
            store.read(q, 4, rowof, c.integerIdsOnly);
        }
        size_t total = 0;
        for (size_t r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            std::vector<ResourceLine> got{ResourceLine{}};  // emptied by take
            store.take(r, got);
            ASSERT_EQ(got.size(), plain[r].size());
            ASSERT_EQ(direct[r].size(), plain[r].size());
            total += got.size();
            for (size_t k = 0; k < got.size(); ++k) {
                SCOPED_TRACE(k);
                const ResourceLine &a = got[k], &b = plain[r][k], &e = direct[r][k];
                const QString* ta[] = {&a.cjid, &a.mc, &a.dw, &a.note};
                const QString* tb[] = {&b.cjid, &b.mc, &b.dw, &b.note};
                const QString* te[] = {&e.cjid, &e.mc, &e.dw, &e.note};
                for (int t = 0; t < 4; ++t) {
                    EXPECT_EQ(*ta[t], *tb[t]) << t;
                    EXPECT_EQ(ta[t]->isNull(), tb[t]->isNull()) << t;
                    EXPECT_EQ(*te[t], *tb[t]) << "without a pool " << t;
                    EXPECT_EQ(te[t]->isNull(), tb[t]->isNull()) << "without a pool " << t;
                }
                EXPECT_EQ(bits(e.dedj), bits(b.dedj));
                EXPECT_EQ(bits(e.xs), bits(b.xs));
                EXPECT_EQ(e.cjlb, b.cjlb);
                EXPECT_EQ(e.stid, b.stid);
                EXPECT_EQ(bits(a.dedj), bits(b.dedj));
                EXPECT_EQ(bits(a.scdj), bits(b.scdj));
                EXPECT_EQ(bits(a.shl), bits(b.shl));
                EXPECT_EQ(bits(a.xs), bits(b.xs));
                EXPECT_EQ(a.cjlb, b.cjlb);
                EXPECT_EQ(a.stid, b.stid);
            }
        }
        // Lines reached the rows at all (a reader that keeps none passes
        // the comparison above).
        EXPECT_GE(total, c.integerIdsOnly ? 4u : 6u);
    }
}

TEST(RefreshRow, FindsTheGridRowByIdOrDoesNothing) {
    project::ProjectSession s{0};
    test::newprojectdb(s);
    s.curunit = 3;
    s.cursheet = 10;
    s.projectdb->execute(
        "INSERT INTO tjb (id, glid, bg, lb, mc, gcl, dj, hj) VALUES (5, 3, 10, '子目', 'x', 0, 3, 0)");
    s.sheetfieldlists[1] = "syid,deh,lb,mc,dw,fy,jsgs,gcl,dj,hj,id";
    grid::GridData g(4, 12, 2, 1);
    g.setText(3, 11, "5");
    g.setText(3, 10, "9");

    int row = -1;
    sheet::refreshrow(s, g, row, 5);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(g.text(3, 4), QStringLiteral("x"));
    EXPECT_EQ(g.text(3, 8), QStringLiteral("0"));  // the quantity column keeps a 0
    EXPECT_EQ(g.text(3, 9), QStringLiteral("3"));
    EXPECT_EQ(g.text(3, 10), QString());  // amounts from column 9 on show no 0

    int missing = -1;
    sheet::refreshrow(s, g, missing, 77);
    EXPECT_EQ(missing, -1);
}

TEST(DemoTemplates, AQuotaItemOnTheMainRoadComesOutPriced) {
    // The bill template's item total is its 综合合价 (direct cost, 企业管理费 and
    // 利润); the quota budget's is the direct cost. Neither charges tax.
    struct Case {
        const char* name;
        double hj, dj;
    };
    for (const Case& c : {Case{"演示清单计价.vxqd", 837.5, 83.75}, Case{"演示定额预算.vxqd", 750, 75}}) {
        const char* name = c.name;
        const QString src = gj::test::dataBuild() + QStringLiteral("/模板文件/") + QString::fromUtf8(name);
        const QString path = QDir(gj::test::tempDir()).filePath(QStringLiteral("demo.vxqd"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(src, path)) << name;
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

        project::ProjectSession s{0};
        s.projectdb = std::make_unique<db::Database>();
        s.projectdb->open(path, db::OpenMode::ReadWrite);
        s.curunit = 3;
        s.cursheet = 1;
        s.feetablesdirty = true;
        db::Database& d = *s.projectdb;
        d.execute(
            "INSERT INTO tjb (id, glid, bg, syid, lb, delb, gcl, dj, hj, deh, mc) "
            "VALUES (900, 3, 1, 1, '子目', 3, 10, 0, 0, 'A1-1', '人工挖土方')");
        d.execute(
            "INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) VALUES "
            "(900,1,'R1','综合工日','工日',50,50,0.5,1,1), (900,1,'M1','材料','kg',20,20,2,1,2),"
            "(900,1,'J1','机械','台班',10,10,1,1,3)");

        ASSERT_EQ(pricerow(s, 900, 1), PriceRowOutcome::Priced) << name;
        EXPECT_TRUE(s.feeformulas.problems().isEmpty()) << s.feeformulas.problemText().toStdString();
        db::Recordset rs = d.query("SELECT * FROM tjb WHERE id = 900");
        // Direct cost 750; management fee 15% and profit 10% of labour and
        // machines (350).
        EXPECT_DOUBLE_EQ(rs.number("zjgcf"), 750) << name;
        EXPECT_DOUBLE_EQ(rs.number("F6"), 52.5) << name;
        EXPECT_DOUBLE_EQ(rs.number("glf"), 5.25) << name;
        EXPECT_DOUBLE_EQ(rs.number("lr"), 3.5) << name;
        EXPECT_EQ(rs.number("sj"), 0) << name;
        EXPECT_DOUBLE_EQ(rs.number("hj"), c.hj) << name;
        EXPECT_DOUBLE_EQ(rs.number("dj"), c.dj) << name;
        EXPECT_EQ(rs.number("jctz"), 0) << name;
        d.close();
    }
}
