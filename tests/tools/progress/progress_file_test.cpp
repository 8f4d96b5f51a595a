// The progress file without a window: periods and their names, the division
// of a project, the period boxes, quantities typed as values or chapter
// shares, the adjustment by a factor and the chart series.
#include <QDate>
#include <QFile>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "project/project_schema.h"
#include "support/project_db.h"
#include "support/test_support.h"
#include "tools/progress/progress_file.h"
#include "tools/progress/progress_quantities.h"

namespace gj::test {
namespace {

using tools::periodnames;

struct NamesCase {
    const char* date;
    int count;
    const char* unit;
    QStringList expected;
};

TEST(ProgressPeriods, NamesByUnitAndStart) {
    const int year = 2026;
    const std::vector<NamesCase> cases = {
        {"2010年11月", 4, "月", {"10年11月", "10年12月", "11年1月", "11年2月"}},
        {"2009年", 3, "期", {"1期", "2期", "3期"}},
        {"2009年12月5日", 0, "期", {"1期"}},
        {"2009年12月", -3, "月", {"09年12月"}},
        // Without 年: month 1 of the current year.
        {"11月", 2, "月", {"26年1月", "26年2月"}},
        // Quarters start at the quarter of the start month.
        {"2010年7月", 3, "季度", {"10年3季度", "10年4季度", "11年1季度"}},
        {"2010年1月", 1, "季度", {"10年1季度"}},
        // A start in a quarter's last month is still in that quarter.
        {"2010年12月", 3, "季度", {"10年4季度", "11年1季度", "11年2季度"}},
        {"2011年3月", 2, "季度", {"11年1季度", "11年2季度"}},
        {"2010年年月", 2, "月", {"10年1月", "10年2月"}},
        {"2099年12月", 2, "月", {"99年12月", "00年1月"}},
    };
    for (const NamesCase& c : cases)
        EXPECT_EQ(periodnames(QString::fromUtf8(c.date), c.count, QString::fromUtf8(c.unit), year), c.expected)
            << c.date << " " << c.count << c.unit;
}

// What the period dialog takes as a start date, and how it hands it on.
TEST(ProgressPeriods, StartDatesAreDatesOnly) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"2026年3月1日", "2026年3月1日"},
        {" 2026 年 03 月 01 日 ", "2026年3月1日"},
        {"2026年11月", "2026年11月"},
        {"26年3月", "26年3月"},
        // The preset 年月日 with only the year typed in.
        {"2026年月日", "2026年"},
        {"2026年", "2026年"},
        {"2026-11-5", "2026年11月5日"},
        {"2026/03/01", "2026年3月1日"},
        {"2024年2月29日", "2024年2月29日"},
        // No dates: the digits of a whole date before the preset, the
        // preset alone, a month or day that does not exist, mixed forms.
        {"20260101年月日", nullptr},
        {"年月日", nullptr},
        {"", nullptr},
        {"明年三月", nullptr},
        {"2026年13月", nullptr},
        {"2026年0月", nullptr},
        {"2025年2月29日", nullptr},
        {"2026年日", nullptr},
        {"2026年3月1日前", nullptr},
        {"2026-3/1", nullptr},
        {"202年3月", nullptr},
    };
    for (const auto& [typed, expected] : cases) {
        const std::optional<QString> got = tools::startdatetext(QString::fromUtf8(typed));
        if (expected)
            EXPECT_EQ(got.value_or(QStringLiteral("(refused)")), QString::fromUtf8(expected)) << typed;
        else
            EXPECT_FALSE(got.has_value()) << typed << " -> " << got->toStdString();
    }
}

class ProgressFile : public ::testing::Test {
protected:
    db::Database progress;
    QString projectpath;

    void SetUp() override {
        const QString path = tempDir() + QStringLiteral("/p.vxjd");
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/进度管理.vxjd"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        progress.open(path, db::OpenMode::ReadWrite);
        projectpath = tempDir() + QStringLiteral("/工程.vxqd");
        project::ProjectSession s(0);
        db::Database& d = newprojectdb(s, projectpath);
        d.execute(QStringLiteral("INSERT INTO gcgl (stid, mc) VALUES (3, '单位一'), (4, '单位二')"));
        // Unit totals as the fee engine leaves them; glid 0 is no unit.
        d.execute(QStringLiteral("INSERT INTO xtbl (glid, bl, je) VALUES (3, 'zzj', 600.01), (4, 'zzj', 400), "
                                 "(0, 'zzj', 99999), (3, 'zjf', 500), (4, 'zjf', 300.02)"));
        struct R {
            int id, bg, syid, lbid;
            const char *lb, *zj, *deh;
            double gcl;
        };
        for (const R& r : {R{1, 1, 1, 0, "工程", "", "", 1}, R{2, 1, 2, 1, "分部", "A", "A", 1},
                           R{3, 1, 3, 2, "清单", "A", "010101", 100}, R{4, 1, 4, 3, "子目", "A", "A1-5", 40},
                           R{5, 1, 5, 1, "分部", "B", "B", 1}, R{6, 1, 6, 2, "清单", "B", "010401", 10},
                           R{7, 10, 1, 3, "费用", "C", "", 1}})
            d.execute(QStringLiteral("INSERT INTO tjb (id, bg, syid, lbid, lb, zj, deh, mc, dw, gcl, glid) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'm3', ?, 3)"),
                      {r.id, r.bg, r.syid, r.lbid, QString::fromUtf8(r.lb), QString::fromUtf8(r.zj),
                       QString::fromUtf8(r.deh), QStringLiteral("行%1").arg(r.id), r.gcl});
    }

    void divide(int n = 4) {
        tools::divideperiods(progress, projectpath, QStringLiteral("2010年11月"), n, QStringLiteral("月"), 2026);
    }
    QStringList rows(const QString& sql) { return rowsof(progress, sql); }
    double q(qint64 id, const QString& period) {
        return progress.scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(db::quoteIdentifier(period)),
                               {id})
            .toDouble();
    }
};

TEST_F(ProgressFile, DivisionSharesTheUnitTotalsAndCopiesEveryRow) {
    tools::setprogressproject(progress, projectpath);
    divide();
    EXPECT_EQ(tools::progressproject(progress), projectpath);
    // 1000.01 / 4 and 800.02 / 4 to the cent (halves away from zero); the
    // total on every period.
    EXPECT_EQ(rows(QStringLiteral("SELECT syid, lb, mc, zj, jd, jhcb FROM gcxx ORDER BY rowid")),
              (QStringList{"1|3|10年11月|1000.01|250|200.01", "2|3|10年12月|1000.01|250|200.01",
                           "3|3|11年1月|1000.01|250|200.01", "4|3|11年2月|1000.01|250|200.01"}));
    QStringList cols;
    for (const db::ColumnInfo& c : progress.columns(QStringLiteral("tjb"))) cols << c.name;
    EXPECT_EQ(cols, tools::kProgressFixedFields + QStringList({"10年11月", "10年12月", "11年1月", "11年2月"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id, lb, zj, gcl, \"isnull\"(deh), \"isnull\"(\"10年11月\") FROM tjb "
                                  "WHERE id IN (1, 4) ORDER BY id")),
              (QStringList{"1|工程||1|-1|-1", "4|子目|A|40|0|-1"}));
    EXPECT_EQ(progress.scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(), 7);

    // Divided again: the earlier periods and columns are gone. Each period's
    // share is kept to the cent: 1000.04 / 2 is 500.02.
    {
        db::Database project;
        project.open(projectpath, db::OpenMode::ReadWrite);
        project.execute(QStringLiteral("UPDATE xtbl SET je = 600.04 WHERE glid = 3 AND bl = 'zzj'"));
    }
    tools::divideperiods(progress, projectpath, QStringLiteral("2009年"), 2, QStringLiteral("期"), 2026);
    EXPECT_EQ(tools::periods(progress), (QStringList{"1期", "2期"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT mc, jd FROM gcxx ORDER BY rowid")), (QStringList{"1期|500.02", "2期|500.02"}));
    EXPECT_EQ(progress.columns(QStringLiteral("tjb")).size(), tools::kProgressFixedFields.size() + 2);
    EXPECT_EQ(progress.scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(), 7);
}

TEST_F(ProgressFile, AProjectThatCannotBeReadGivesPeriodsWithoutRows) {
    const QString text = tempDir() + QStringLiteral("/文本.vxqd");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a project");
    }
    for (const QString& bad : {tempDir() + QStringLiteral("/无.vxqd"), text}) {
        tools::divideperiods(progress, bad, QStringLiteral("2009年"), 2, QStringLiteral("期"), 2026);
        EXPECT_EQ(rows(QStringLiteral("SELECT mc, zj, jd FROM gcxx ORDER BY rowid")),
                  (QStringList{"1期|0|0", "2期|0|0"}));
        EXPECT_EQ(progress.scalar(QStringLiteral("SELECT count(*) FROM tjb")).toInt(), 0);
    }
}

TEST_F(ProgressFile, BoxesStoreNumbersAndRenamingKeepsTheQuantities) {
    divide(2);
    EXPECT_TRUE(tools::setperiodfield(progress, QStringLiteral("10年11月"), QStringLiteral("gq"), QStringLiteral("300.5")));
    EXPECT_TRUE(tools::setperiodfield(progress, QStringLiteral("10年11月"), QStringLiteral("note"), QStringLiteral("基础完成")));
    // A text that is no number is not stored; nor a field the boxes do not have.
    EXPECT_FALSE(tools::setperiodfield(progress, QStringLiteral("10年11月"), QStringLiteral("fk"), QStringLiteral("1' OR 1=1")));
    EXPECT_FALSE(tools::setperiodfield(progress, QStringLiteral("10年11月"), QStringLiteral("syid"), QStringLiteral("9")));
    EXPECT_EQ(tools::periodfield(progress, QStringLiteral("10年11月"), QStringLiteral("gq")), QStringLiteral("300.5"));
    EXPECT_EQ(tools::periodfield(progress, QStringLiteral("10年11月"), QStringLiteral("fk")), QString());
    EXPECT_EQ(tools::periodfield(progress, QStringLiteral("10年11月"), QStringLiteral("note")), QStringLiteral("基础完成"));

    // Derived boxes: 完成比例 and 应收款.
    EXPECT_EQ(tools::completiontext(QStringLiteral("300.5"), QStringLiteral("500.005")), QStringLiteral("60.10"));
    EXPECT_EQ(tools::completiontext(QStringLiteral("300"), QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(tools::receivabletext(QStringLiteral("300.5"), QStringLiteral("100")), QStringLiteral("200.50"));
    EXPECT_EQ(tools::receivabletext(QStringLiteral("300.5"), QString()), QStringLiteral("300.50"));

    ASSERT_TRUE(tools::setperiodquantity(progress, 3, QStringLiteral("10年11月"), QStringLiteral("30")));
    ASSERT_TRUE(tools::renameperiod(progress, QStringLiteral("10年11月"), QStringLiteral("基础阶段")));
    EXPECT_EQ(tools::periods(progress), (QStringList{"基础阶段", "10年12月"}));
    EXPECT_EQ(q(3, QStringLiteral("基础阶段")), 30);
    EXPECT_EQ(tools::periodfield(progress, QStringLiteral("基础阶段"), QStringLiteral("gq")), QStringLiteral("300.5"));
    // Names that are taken (a period, a fixed field) or empty are refused.
    for (const char* taken : {"10年12月", "gcl", "GCL", " "})
        EXPECT_FALSE(tools::renameperiod(progress, QStringLiteral("基础阶段"), QString::fromUtf8(taken))) << taken;
    EXPECT_EQ(tools::periods(progress), (QStringList{"基础阶段", "10年12月"}));
}

TEST_F(ProgressFile, TypedQuantitiesAndChapterShares) {
    divide(2);
    const QString p = QStringLiteral("10年12月");
    ASSERT_TRUE(tools::setperiodquantity(progress, 3, p, QStringLiteral("30")));
    EXPECT_EQ(q(3, p), 30);
    // 0.25 on a 分部 row: every row of chapter A gets a quarter of its total.
    ASSERT_TRUE(tools::setperiodquantity(progress, 2, p, QStringLiteral("0.25")));
    EXPECT_EQ(rows(QStringLiteral("SELECT id, \"10年12月\" FROM tjb WHERE \"10年12月\" IS NOT NULL ORDER BY id")),
              (QStringList{"2|0.25", "3|25", "4|10"}));
    // Nothing changes for a text that is no number, an unknown period or row,
    // or a period name written as SQL.
    EXPECT_FALSE(tools::setperiodquantity(progress, 3, p, QStringLiteral("abc")));
    EXPECT_FALSE(tools::setperiodquantity(progress, 3, QStringLiteral("无此期"), QStringLiteral("1")));
    EXPECT_FALSE(tools::setperiodquantity(progress, 99, p, QStringLiteral("1")));
    EXPECT_FALSE(tools::setperiodquantity(progress, 3, QStringLiteral("gcl"), QStringLiteral("1")));
    EXPECT_FALSE(tools::setperiodquantity(progress, 3, QStringLiteral("x\" = 1 --"), QStringLiteral("1")));
    EXPECT_EQ(q(3, p), 25);
    EXPECT_EQ(progress.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = 3")).toDouble(), 100);
    // An empty cell clears the row alone.
    ASSERT_TRUE(tools::setperiodquantity(progress, 3, p, QString()));
    EXPECT_TRUE(progress.scalar(QStringLiteral("SELECT \"10年12月\" FROM tjb WHERE id = 3")).isNull());
    EXPECT_EQ(q(4, p), 10);
}

TEST_F(ProgressFile, AdjustmentOnlyWhereThePeriodsLeaveRoom) {
    divide(2);
    const QString p1 = QStringLiteral("10年11月"), p2 = QStringLiteral("10年12月");
    // Row 3 has 60 % of its total in period 1; row 6 nothing yet.
    ASSERT_TRUE(tools::setperiodquantity(progress, 3, p1, QStringLiteral("60")));
    const QMap<qint64, double> shown = tools::adjustperiod(progress, {1, 3, 6, 7, 99}, p2, 0.5, false);
    // The top row (level 0), the 费用 row and the row with 60 % done stay.
    EXPECT_EQ(shown, (QMap<qint64, double>{{6, 5.0}}));
    EXPECT_EQ(q(6, p2), 5);
    EXPECT_TRUE(progress.scalar(QStringLiteral("SELECT \"10年12月\" FROM tjb WHERE id IN (3, 7)")).isNull());

    // By chapter: every row of the adjusted row's chapter.
    const QMap<qint64, double> chapter = tools::adjustperiod(progress, {4}, p2, 0.3, true);
    EXPECT_EQ(chapter, (QMap<qint64, double>{{4, 12.0}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id, \"10年12月\" FROM tjb WHERE zj = 'A' ORDER BY id")),
              (QStringList{"2|0.3", "3|30", "4|12"}));
    EXPECT_TRUE(tools::adjustperiod(progress, {4}, QStringLiteral("无此期"), 0.3, true).isEmpty());
}

TEST_F(ProgressFile, ChartRunningTotalsAndLabels) {
    divide(4);
    const QStringList ps = tools::periods(progress);
    const char* values[4][5] = {{"100", "80", "50", "40", "80"},  // gq, fk, sk, sjcb, ... (jd 250)
                                {"200", "0", "150", "200", "0"},
                                {"0", "0", "0", "0", "0"},
                                {"300", "300", "0", "250", "0"}};
    for (int i = 0; i < 4; ++i) {
        tools::setperiodfield(progress, ps[i], QStringLiteral("gq"), QString::fromUtf8(values[i][0]));
        tools::setperiodfield(progress, ps[i], QStringLiteral("fk"), QString::fromUtf8(values[i][1]));
        tools::setperiodfield(progress, ps[i], QStringLiteral("sk"), QString::fromUtf8(values[i][2]));
        tools::setperiodfield(progress, ps[i], QStringLiteral("sjcb"), QString::fromUtf8(values[i][3]));
    }
    using V = QList<std::optional<double>>;
    const tools::ProgressChart byprogress = tools::progresschart(progress, false);
    EXPECT_EQ(byprogress.labels, (QStringList{"10年11月", "12月", "11年1月", "2月"}));
    EXPECT_EQ(byprogress.maximum, 1000.01);
    ASSERT_EQ(byprogress.series.size(), 4);
    EXPECT_EQ(byprogress.series[0].name, QStringLiteral("计划"));
    EXPECT_EQ(byprogress.series[0].values, (V{250, 500, 750, 1000}));
    EXPECT_EQ(byprogress.series[1].values, (V{100, 300, std::nullopt, 600}));
    EXPECT_EQ(byprogress.series[2].values, (V{80, std::nullopt, std::nullopt, 380}));

    const tools::ProgressChart bycost = tools::progresschart(progress, true);
    ASSERT_EQ(bycost.series.size(), 5);
    EXPECT_EQ(bycost.series[4].name, QStringLiteral("工程利润"));
    // 工期造价 equal to 实际成本 (period 2) gives the profit no new point.
    EXPECT_EQ(bycost.series[4].values, (V{60, std::nullopt, std::nullopt, 110}));
    EXPECT_EQ(bycost.series[2].values, (V{200.01, 400.02, 600.03, 800.04}));

    EXPECT_EQ(tools::periodlabels({"1期", "2期"}), (QStringList{"1期", "2期"}));
}

}  // namespace
}  // namespace gj::test
