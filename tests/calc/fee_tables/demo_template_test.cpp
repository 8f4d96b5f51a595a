// The fee tables of the shipped 演示清单计价 template recalculated from
// sheet totals set by hand: every amount checked to the cent against the
// template's own formulas and rates.
#include <QFile>
#include <memory>

#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_table_rows.h"
#include "calc/fee_tables.h"
#include "fee_tables_fixture.h"
#include "platform/db/recordset.h"
#include "project/project_references.h"
#include "project/project_session.h"
#include "project/unit_load.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::calc;

namespace {

struct DemoTemplate : ::testing::Test {
    project::ProjectSession s{0};
    db::Database& d() { return *s.projectdb; }

    void SetUp() override {
        test::templatecopy(s, QStringLiteral("演示清单计价"));
        s.curunit = 3;
        s.totalfmt = QStringLiteral("0.00");
        // The unit's sheet 1 as a roll-up left it (the template's variable
        // set names the sheet totals the fee formulas read).
        d().execute(
            "INSERT INTO tjb (glid, bg, lb, lbid, gcl, hj, rgf, scrgf, jctz) "
            "VALUES (3, 1, '工程', 0, 1, 123456.78, 30000, 33000, 1234.56)");
        // The labour price difference the resource summary left: 3000.
        d().execute("UPDATE xtbl SET je = 3000 WHERE glid = 3 AND bl = 'zrgjc'");
    }
    double je(const QString& table, const QString& layer, const QString& scope = QStringLiteral("syid = 3")) {
        return d()
            .scalar(QStringLiteral("SELECT je FROM %1 WHERE %2 AND LayerID = ?").arg(table, scope), {layer})
            .toDouble();
    }
    double var(const QString& bl) {
        return d().scalar("SELECT je FROM xtbl WHERE glid = 3 AND bl = ?", {bl}).toDouble();
    }
};

}  // namespace

TEST_F(DemoTemplate, UnitRecalculationFillsEveryFeeTable) {
    const FeeRunReport r = recalcunitfees(s);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.badformulas.isEmpty()) << r.badformulas.join(" | ").toStdString();
    EXPECT_TRUE(test::prompts().texts().isEmpty());

    struct Case {
        const char* table;
        const char* layer;
        double je;
    } cases[] = {
        // 措施项目: 分部分项 zjf + jzjf = 123456.78 at 3 %, 0.5 %, 0.3 %, and their total.
        {"csxmb", "001", 3703.70},
        {"csxmb", "002", 617.28},
        {"csxmb", "003", 370.37},
        {"csxmb", "004", 4691.35},
        // 规费: rgf + jrgf 30000 at 20 % and 8 %.
        {"qtgzf", "001", 6000.00},
        {"qtgzf", "002", 2400.00},
        {"qtgzf", "003", 8400.00},
        // 价差: the labour, material and machine differences of the resource
        // summary, each line rounded once; no tax here.
        {"jzjc", "001", 3000.00},
        {"jzjc", "002", 0},
        {"jzjc", "003", 0},
        {"jzjc", "004", 3000.00},
        // 其他措施: 0.2 % and 0.1 % of 分部分项.
        {"qtcsf", "001", 246.91},
        {"qtcsf", "002", 123.46},
        {"qtcsf", "003", 370.37},
        {"qtxmf", "005", 0},
        // 默认取费: 分部分项 zjf, 措施 jzjf + qsf + dlf, 其他 qtf, 规费 lxf; the
        // 价差 is inside the items' market prices, no line of its own; 税金
        // 9 % of those four (136918.50 → 12322.665, the half cent up) once;
        // the total F1:F5.
        {"hzb", "001", 123456.78},
        {"hzb", "002", 5061.72},
        {"hzb", "003", 0},
        {"hzb", "004", 8400.00},
        {"hzb", "005", 12322.67},
        {"hzb", "006", 149241.17},
    };
    for (const Case& c : cases)
        EXPECT_MONEY_EQ(je(c.table, c.layer, c.table == QStringLiteral("hzb") ? "glid = 3 AND syid = 0" : "syid = 3"),
                        c.je)
            << c.table << " " << c.layer;

    // The unit's fee totals from the default summary.
    EXPECT_MONEY_EQ(var("gf"), 8400.00);
    EXPECT_MONEY_EQ(var("sj"), 12322.67);
    EXPECT_MONEY_EQ(var("zzj"), 149241.17);
    EXPECT_MONEY_EQ(d().scalar("SELECT zj FROM gcgl WHERE stid = 3").toDouble(), 149241.17);
    EXPECT_MONEY_EQ(d().scalar("SELECT sl FROM gcgl WHERE stid = 3").toDouble(), 12322.67);
    EXPECT_MONEY_EQ(var("dlf"), 370.37);
    EXPECT_MONEY_EQ(var("lxf"), 8400.00);
    EXPECT_MONEY_EQ(var("zjf"), 123456.78);
    EXPECT_MONEY_EQ(var("qsf"), 4691.35);
    EXPECT_MONEY_EQ(var("qsf_1"), 3703.70);
    EXPECT_MONEY_EQ(var("jzljc"), 3000.00);
    EXPECT_MONEY_EQ(var("azljc"), 0);
    EXPECT_MONEY_EQ(d().scalar("SELECT qsf FROM gcgl WHERE stid = 3").toDouble(), 4691.35);
    EXPECT_MONEY_EQ(d().scalar("SELECT jzf FROM gcgl WHERE stid = 3").toDouble(), 123456.78);
    EXPECT_FALSE(s.recalcflags[3]);
    EXPECT_FALSE(s.recalcflags[4]);
    EXPECT_EQ(s.feesummaryfile, 0);
}

TEST_F(DemoTemplate, GeneralContractorFeeFollowsTheProvisionalWork) {
    d().execute("UPDATE qtxmf SET gs = '50000' WHERE syid = 3 AND LayerID = '002'");
    ASSERT_TRUE(jfjs(s, "qtxmf").ok);
    EXPECT_MONEY_EQ(je("qtxmf", "004"), 750);  // 1.5 % of 暂估价
    EXPECT_MONEY_EQ(je("qtxmf", "005"), 50750);
    EXPECT_MONEY_EQ(var("qtf"), 50750);
}

TEST(FeeTableTakeOver, TakenOverMeasureTableIsRecalculated) {
    const QString source = test::tempDir() + QStringLiteral("/other.vxqd");
    ASSERT_TRUE(QFile::copy(test::dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), source));
    project::ProjectSession s{0};
    test::newprojectdb(s);
    s.projectdb->execute("INSERT INTO gcgl (stid, syid, mc) VALUES (3, '001001001', '单位工程')");
    s.projectdb->execute("INSERT INTO xtbl (glid, syid, bl, mc) VALUES (3, '0501', 'qsf', 'qsf')");
    s.curunit = 3;
    s.quotalibname = QStringLiteral("演示建筑装饰定额");
    s.feetablekind = 1;
    s.fees.rebl("zjf", 10000);

    ASSERT_EQ(project::yyqtwj(s, source), project::ReferenceOutcome::Replaced)
        << test::FeeTablesFixture::told();

    // The template's rows at 3 %, 0.5 % and 0.3 % of 10000 and their total.
    const double expected[] = {300, 50, 30, 380};
    int n = 0;
    for (db::Recordset rs = s.projectdb->query("SELECT je FROM csxmb WHERE syid = 3 ORDER BY LayerID");
         !rs.eof(); rs.moveNext(), ++n) {
        ASSERT_LT(n, 4);
        EXPECT_MONEY_EQ(rs.number("je"), expected[n]) << n;
    }
    EXPECT_EQ(n, 4);
    EXPECT_MONEY_EQ(s.projectdb->scalar("SELECT je FROM xtbl WHERE glid = 3 AND bl = 'qsf'").toDouble(), 380);
}

// Both templates keep their fee tables in the order the program stores:
// showing each program, summary and table and storing its order again
// changes no row number and no level code; and every fee grid has its
// column layout, with the row number, level code and key hidden.
TEST(DemoTemplates, FeeTablesAreStoredAsTheProgramStoresThemAndHaveLayouts) {
    for (const char* name : {"演示清单计价", "演示定额预算"}) {
        project::ProjectSession s{0};
        db::Database& d = test::templatecopy(s, QString::fromUtf8(name));
        auto order = [&](const QString& table, const QString& number) {
            QStringList out;
            for (db::Recordset rs = d.query(QStringLiteral("SELECT rowid, %1, LayerID FROM %2 ORDER BY rowid")
                                                .arg(number, table));
                 !rs.eof(); rs.moveNext())
                out << rs.field(0).toString() + "|" + rs.field(1).toString() + "|" + rs.field(2).toString();
            return out;
        };
        const QStringList zjb = order("zjb", "\"row\""), hzb = order("hzb", "id");
        QList<QStringList> six;
        for (const QString& t : feetablenames()) six << order(t, "id");
        ASSERT_FALSE(zjb.isEmpty());
        ASSERT_FALSE(hzb.isEmpty());

        for (db::Recordset units = d.query("SELECT stid FROM gcgl"); !units.eof(); units.moveNext()) {
            s.curunit = qint64(units.number("stid"));
            for (db::Recordset rs = d.query("SELECT DISTINCT fy FROM zjb WHERE glid = ?", {*s.curunit}); !rs.eof();
                 rs.moveNext()) {
                xszjb(s, rs.text("fy"));
                ASSERT_TRUE(savetableorder(s, 6, "zjb"));
            }
            for (db::Recordset rs = d.query("SELECT DISTINCT syid FROM hzb WHERE glid = ?", {*s.curunit}); !rs.eof();
                 rs.moveNext()) {
                xsjfb(s, int(rs.number("syid")));
                ASSERT_TRUE(savetableorder(s, 13, "hzb"));
            }
            for (int kind = 1; kind <= 6; ++kind) {
                s.feetablekind = kind;
                xscsb(s, QString::number(kind));
                ASSERT_TRUE(savetableorder(s, 11));
            }
        }
        EXPECT_EQ(order("zjb", "\"row\""), zjb) << name;
        EXPECT_EQ(order("hzb", "id"), hzb) << name;
        for (int k = 0; k < 6; ++k) EXPECT_EQ(order(feetablenames()[k], "id"), six[k]) << name << " " << k;

        // Layouts: grid 11 by table kind (11 … 14) and the fee summary (18).
        for (auto [bgid, columns] : {std::pair{11, 21}, std::pair{12, 21}, std::pair{13, 21}, std::pair{14, 21},
                                     std::pair{18, 12}}) {
            EXPECT_EQ(d.scalar("SELECT count(*) FROM bg WHERE bgid = ?", {bgid}).toInt(), columns) << bgid;
            EXPECT_EQ(d.scalar("SELECT count(*) FROM bg WHERE bgid = ? AND col > ? AND yc = 0", {bgid, columns - 3})
                          .toInt(),
                      0)
                << bgid;
        }
        EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::FeeTablesFixture::told();
    }
}
