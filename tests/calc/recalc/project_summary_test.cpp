// The project summary split into building, equipment, installation and
// other cost by row kind; rows linked from project files; the kinds a
// summary without kind column gets from its names.
#include <QFileInfo>

#include "../fee_tables/fee_tables_fixture.h"
#include "calc/fee_display.h"
#include "calc/fee_tables.h"
#include "calc/project_summary.h"
#include "platform/grid/grid_data.h"
#include "project/project_schema.h"

using namespace gj;
using namespace gj::calc;

namespace {

struct Summary : test::FeeTablesFixture {
    void SetUp() override {
        FeeTablesFixture::SetUp();
        s.curgrid = 18;
        for (auto [name, v] : {std::pair{"A", 5000.0}, {"B", 100.0}, {"sbf", 300.0}, {"jsbf", 200.0},
                               {"jzzj", 8000.0}, {"azzj", 1500.0}, {"jzljc", 60.0}, {"azljc", 30.0}, {"jzmj", 0.0}})
            s.fees.rebl(QString::fromLatin1(name), v);
    }
    void row(int id, const char* mc, const char* lb, const char* gs, double je, const QString& note = {}) {
        d().execute("INSERT INTO xmb (glid, id, syid, LayerID, mc, lb, gs, je, note, hj, jzf) "
                    "VALUES (3, ?, ?, ?, ?, ?, ?, ?, ?, 0, 9)",
                    {id, id, QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0')), QString::fromUtf8(mc),
                     QString::fromUtf8(lb), QString::fromUtf8(gs), je, note});
    }
    // Shows the summary in grid 18 and splits it.
    void split() {
        xsxmb(s);
        splitsummary(s);
    }
    double field(int id, const char* f) {
        return d().scalar(QStringLiteral("SELECT %1 FROM xmb WHERE glid = 3 AND id = ?").arg(QLatin1String(f)), {id})
            .toDouble();
    }
    // The grid cell of a row's field (columns by the field-name row).
    QString cell(int id, const char* f) {
        grid::GridData& g = *s.window.mstj(18);
        const int names = g.fixedRows() - 1;
        for (int c = 0; c < g.colCount(); ++c)
            if (g.text(names, c).trimmed().toLower() == QLatin1String(f))
                for (int r = g.fixedRows(); r < g.rowCount(); ++r)
                    if (g.text(r, 0).toInt() == id) return g.text(r, c);
        return QStringLiteral("?");
    }
    struct Expect {
        int id;
        double jzf, sbf, azf, qsf;
    };
    void check(const std::vector<Expect>& rows) {
        for (const Expect& e : rows) {
            SCOPED_TRACE(e.id);
            EXPECT_MONEY_EQ(field(e.id, "jzf"), e.jzf);
            EXPECT_MONEY_EQ(field(e.id, "sbf"), e.sbf);
            EXPECT_MONEY_EQ(field(e.id, "azf"), e.azf);
            EXPECT_MONEY_EQ(field(e.id, "qsf"), e.qsf);
            // The grid shows what was stored.
            EXPECT_MONEY_EQ(cell(e.id, "jzf").toDouble(), e.jzf);
            EXPECT_MONEY_EQ(cell(e.id, "qsf").toDouble(), e.qsf);
        }
    }
};

}  // namespace

TEST_F(Summary, EachKindFillsItsColumns) {
    d().execute("INSERT INTO tjb (id, glid, bg, lb, lbid, deh) VALUES (77, 3, 1, '工程', 0, 'A')");
    row(1, "建筑工程", "建筑", "A+sbf", 5300);
    row(2, "装饰工程", "建筑", "B*2", 250);
    row(3, "安装工程", "安装", "azzj+jsbf", 1700);
    row(4, "设备购置费", "设备", "sbf+jsbf", 500);
    row(5, "价差", "价差", "jzljc+azljc", 90);
    row(6, "其他费用", "其他", "", 400);
    row(7, "合计", "合计", "f1+f2+f3", 7250);
    row(8, "比例(%)", "比例", "", 55);
    row(9, "单位投资", "指标", "", 0);
    row(10, "单项", "单项", "f1+f4", 0);
    row(11, "说明", "", "", 0);
    split();
    check({
        {1, 5000, 300, 0, 0},  // sbf the rest after "+", jzf the formula without it
        {2, 200, 0, 0, 50},    // names neither sbf nor jzzj
        {3, 0, 200, 1500, 0},  // jsbf, then azzj itself
        {4, 0, 500, 0, 0},
        {5, 60, 0, 30, 0},
        {6, 0, 0, 0, 400},
        // f1 … f6 the column's values of the rows above: rows 1 to 3.
        {7, 5200, 500, 1500, 50},
        // 100 × (column / 7250 to 4 decimals); qsf from the grid's je 100.
        {8, 71.72, 6.90, 20.69, 0.69},
        // jzmj 0 divides by 1.
        {9, 5200, 500, 1500, 50},
        // f1 + f4 in each column, je too.
        {10, 5000, 800, 0, 0},
        {11, 9, 0, 0, 0},  // no kind: left alone
    });
    EXPECT_EQ(d().scalar("SELECT sl FROM xmb WHERE glid = 3 AND id = 1").toInt(), 77);
    EXPECT_TRUE(d().scalar("SELECT sl FROM xmb WHERE glid = 3 AND id = 2").isNull());  // no row B
    // A ratio row's je 100 stays in the grid alone.
    EXPECT_EQ(cell(8, "je"), QStringLiteral("100"));
    EXPECT_MONEY_EQ(field(8, "je"), 55);
    EXPECT_MONEY_EQ(field(9, "je"), 7250);
    EXPECT_MONEY_EQ(field(10, "je"), 5800);
    // The column references are gone: the next fee-table run reads no
    // stale f1.
    EXPECT_FALSE(s.parser.constant(QStringLiteral("f1")).has_value());
    EXPECT_FALSE(s.parser.constant(QStringLiteral("f10")).has_value());
}

TEST_F(Summary, RatiosAndIndicatorsRoundHalfToEvenAndNeedATotal) {
    row(1, "比例", "比例", "", 0);   // before any total row
    row(2, "单位投资", "指标", "", 0);
    row(3, "工程", "建筑", "B/100", 32);
    row(4, "合计", "合计", "f3", 32);
    row(5, "比例", "比例", "", 0);
    row(6, "单位投资", "指标", "", 0);
    row(7, "合计", "合计", "f3", 0);
    row(8, "比例", "比例", "", 0);  // over a total of 0
    s.fees.rebl(QStringLiteral("jzmj"), 8.0);
    split();
    check({
        {1, 0, 0, 0, 100},  // je 100 in the grid, nothing else
        {2, 0, 0, 0, 0},
        {3, 1, 0, 0, 31},
        {4, 1, 0, 0, 31},
        // 1 / 32 = 0.03125 → 0.0312 (to even), × 100.
        {5, 3.12, 0, 0, 96.88},
        // 1 / 8 = 0.125 → 0.12; 31 / 8 = 3.875 → 3.88; je 32 / 8 = 4.
        {6, 0.12, 0, 0, 3.88},
        {8, 0, 0, 0, 100},
    });
    EXPECT_MONEY_EQ(field(6, "je"), 4);
}

TEST_F(Summary, LinkedRowsReadTheVariablesOfTheSameUnit) {
    variable("0190", "jzzj", 8100);
    variable("0191", "sbf", 310);
    variable("0192", "azzj", 1510);
    variable("0190", "jzzj", 999, 4);  // another unit's
    // A linked project file with its own variables of unit 3.
    const QString other = test::tempDir() + QStringLiteral("/linked.vxqd");
    {
        db::Database f;
        f.open(other, db::OpenMode::Create);
        project::createprojectdatabase(f);
        f.execute("INSERT INTO xtbl (glid, bl, je) VALUES (3, 'jzzj', 700), (3, 'x', 5), (4, 'sbf', 9)");
    }
    row(1, "本工程", "关联", "{jzzj}{sbf}{azzj}", 9920);
    row(2, "另一工程", "关联", "{x}乘}{sbf}{jzzj}", 800, other);
    row(3, "缺文件", "关联", "{jzzj}", 50, QStringLiteral("/nonexistent/none.vxqd"));
    row(4, "合计", "合计", "f1+f2", 10720);
    split();
    check({
        {1, 8100, 310, 1510, 0},  // je stays; qsf = 9920 − 9920
        {2, 5, 0, 700, 95},       // a piece without "{" uses up no column
        {3, 0, 0, 0, 0},
        {4, 8105, 310, 2210, 95},
    });
    EXPECT_MONEY_EQ(field(1, "je"), 9920);
    EXPECT_MONEY_EQ(field(3, "je"), 0);
    EXPECT_TRUE(QFileInfo::exists(other));
}

TEST_F(Summary, SmallGridsAreLeftAlone) {
    grid::GridData& g = *s.window.mstj(18);
    g.setRowCount(2);
    g.setColCount(15);
    g.setFixedRows(1);
    g.setText(0, 5, QStringLiteral("jzf"));
    g.setText(1, 4, QStringLiteral("合计"));
    g.setText(1, 5, QStringLiteral("7"));
    splitsummary(s);
    EXPECT_EQ(g.text(1, 5), QStringLiteral("7"));
}

TEST_F(Summary, TheFeeTableRunSplitsAfterItEvaluates) {
    row(1, "建筑工程", "建筑", "jzzj", 0);
    row(2, "工程总投资", "合计", "F1", 0);
    d().execute("UPDATE xmb SET hj = -1 WHERE id = 2");
    const FeeRunReport r = jfjs(s, QStringLiteral("xmb"), QStringLiteral("-1"), 0);
    ASSERT_TRUE(r.ok);
    check({{1, 8000, 0, 0, 0}, {2, 8000, 0, 0, 0}});
    EXPECT_MONEY_EQ(field(2, "je"), 8000);
}

TEST_F(Summary, KindsFromTheNames) {
    struct Case {
        const char* mc;
        bool hjbefore;
        const char* lb;
        bool hj;
    } cases[] = {
        {"工程费用小计", false, "小计", false},    // the first row
        {"静态投资", false, "合计", true},
        {"第三行小计", false, "其他", false},      // only the first two rows
        {"合计比例", false, "比例", true},         // a later test wins, hj stays
        {"建设期年价差", false, "价差", false},
        {"单位投资", false, "指标", false},
        {"动态投资比例", false, "比例", false},    // 态投资 with 比例 is no total
        {"预备费", true, "其他", true},            // hj is never cleared
    };
    int id = 1;
    for (const Case& c : cases) {
        d().execute("INSERT INTO xmb (glid, id, mc, lb, hj) VALUES (3, ?, ?, '建筑', ?)",
                    {id++, QString::fromUtf8(c.mc), c.hjbefore ? -1 : 0});
    }
    d().execute("INSERT INTO xmb (glid, id, mc, lb, hj) VALUES (4, 1, '小计', '建筑', 0)");
    normalisesummary(s);
    id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mc);
        EXPECT_EQ(d().scalar("SELECT lb FROM xmb WHERE glid = 3 AND id = ?", {id}).toString(), QString::fromUtf8(c.lb));
        EXPECT_EQ(d().scalar("SELECT hj FROM xmb WHERE glid = 3 AND id = ?", {id}).toInt() != 0, c.hj);
        ++id;
    }
    EXPECT_EQ(d().scalar("SELECT lb FROM xmb WHERE glid = 4").toString(), QStringLiteral("建筑"));
}

// The codes of the building and installation rows are looked up together;
// each must find what its own statement finds: the unit's first row by
// rowid whose code equals it ignoring ASCII case (a later id or another
// unit's earlier row does not count), nothing for a code no row has, and
// nothing for a first row without an id, whatever rows come after it.
// Either way the unit's rows are read: one pass over the table while the
// unit has most of its rows, its index entries once other units have more.
TEST_F(Summary, CodesLookedUpTogetherFindWhatEachCodesStatementFinds) {
    d().executeScript(
        "INSERT INTO tjb (id, glid, bg, lb, deh) VALUES (1, 4, 1, '子目', 'A'), (20, 3, 1, '子目', 'b'), "
        "(NULL, 3, 1, '子目', 'N'), (10, 3, 10, '子目', 'a'), (30, 3, 1, '子目', 'N'), (5, 3, 1, '子目', 'B'), "
        "(2, 3, 1, '子目', 'A');");
    row(1, "建筑工程", "建筑", "A+sbf", 0);
    row(2, "安装工程", "安装", "b", 0);
    row(3, "装饰工程", "建筑", "B*2", 0);
    row(4, "安装二", "安装", "n", 0);
    row(5, "建筑二", "建筑", "a", 0);
    row(6, "其他费用", "其他", "A", 0);
    const auto links = [&](bool together) {
        d().execute("UPDATE xmb SET sl = -5");
        setsummarycodelookups(together);
        split();
        setsummarycodelookups(true);
        QStringList out;
        for (int id = 1; id <= 6; ++id)
            out << QString::number(d().scalar("SELECT sl FROM xmb WHERE glid = 3 AND id = ?", {id}).toInt());
        return out;
    };
    const QStringList expected = {"10", "20", "-5", "-5", "10", "-5"};
    EXPECT_EQ(links(false), expected);
    EXPECT_EQ(links(true), expected);
    d().execute("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 40) "
                "INSERT INTO tjb (id, glid, bg, lb, deh) SELECT 100 + k, 4, 1, '子目', 'b' FROM n");
    EXPECT_EQ(links(false), expected);
    EXPECT_EQ(links(true), expected);
}
