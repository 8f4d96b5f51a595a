// Fee formulas of format-A cost files in local form, the check every
// translated formula passes before it is stored, and the evaluation order of
// a fee file's rows.
#include <QHash>

#include "bwepc_fixture.h"
#include "exchange/foreign/bwepc_steps.h"
#include "exchange/foreign/fee_row_order.h"
#include "exchange/foreign/formula_check.h"
#include "project/project_schema.h"

namespace gj::test {
namespace {

using exchange::bwepc::translatefeeformula;

// The codes of the rows of one fee table (any case), as the translation
// looks them up: FFZ row 3, FFS row 8 (written after the row translated),
// FFZ12 row 5.
std::optional<QString> codes(const QString& name) {
    static const QHash<QString, QString> rows = {
        {QStringLiteral("FFZ"), QStringLiteral("F3")},
        {QStringLiteral("FFS"), QStringLiteral("F8")},
        {QStringLiteral("FFZ12"), QStringLiteral("F5")},
    };
    const auto it = rows.constFind(name.toUpper());
    if (it == rows.constEnd()) return std::nullopt;
    return *it;
}

TEST(BwepcFeeFormula, ForeignFeeBasesAndCodesBecomeLocalExpressions) {
    struct Case {
        const char* foreign;
        const char* wage;
        const char* local;
    };
    const Case cases[] = {
        {"定额费*0.05", "0", "(rgf+clf+jxf+glf)*gcl*0.05"},
        {"定额费+脚手架搭拆费", "0", "(rgf+clf+jxf+glf)*gcl"},
        {"人工费+材料费+机械费", "0", "RGF*gcl+CLF*gcl+JXF*gcl"},
        {"主材费-甲供主材费", "0", "(dezcf-dejgc)*gcl-dejgc*gcl"},
        {"ffz*0.1", "0", "F3*0.1"},
        // A code of a row written after this one is found as well.
        {"FFZ+FFS", "0", "F3+F8"},
        // Digits after a name's characters continue the name.
        {"FFZ12-FFZ", "0", "F5-F3"},
        // A pair of brackets around the whole formula goes ...
        {"(人工费+材料费)", "0", "RGF*gcl+CLF*gcl"},
        // ... but not one that closes before the end.
        {"(人工费+材料费)*(1+0.05)", "0", "(RGF*gcl+CLF*gcl)*(1+0.05)"},
        // The wage supplement of the file, "0" when it has none.
        {"人工工日数*工资津贴补差", "1.5", "grs*1.5"},
        {"人工工日数*工资津贴补差", "", "grs*0"},
        // Every zero term goes, however many, and only whole terms.
        {"人工费+脚手架搭拆费+泵送增加费+主材损耗费+不取费主材费+甲供主材损耗费+不取费定额费", "0", "RGF*gcl"},
        {"脚手架搭拆费+人工费", "0", "RGF*gcl"},
        {"FFZ+0.5-0.05", "0", "F3+0.5-0.05"},
        {"FFZ*0+1", "0", "F3*0+1"},
        {"人工费 * 0.1", "0", "RGF*gcl*0.1"},
        // A name that is neither a fee base nor a code stays as written.
        {"直接费+FFX", "0", "直接费+FFX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translatefeeformula(QString::fromUtf8(c.foreign), QString::fromUtf8(c.wage), codes),
                  QString::fromUtf8(c.local))
            << c.foreign;
}

TEST(BwepcFeeFormula, OnlyFormulasTheFeeEnginesCanEvaluatePass) {
    const exchange::FormulaVocabulary& program = exchange::feeprogramvocabulary();
    for (const char* ok : {"(rgf+clf+jxf+glf)*gcl", "RGF*gcl*0.05", "F1:F5+F9", "hj/gcl", "-F2*0.5", "F40", ".5*gcl",
                           "(clf+jxf)*gcl", ""})
        EXPECT_EQ(exchange::checkfeeformula(QString::fromLatin1(ok), program), QString()) << ok;
    for (const char* bad : {"RGF*gcl+直接费", "F41", "F5:F3", "rgf*(gcl", "abs(rgf)", "rgf;drop table tjb", "gcl/",
                            "1.2.3", "KCF", "F1:", "rgf gcl"})
        EXPECT_NE(exchange::checkfeeformula(QString::fromUtf8(bad), program), QString()) << bad;

    db::Database d;
    d.openMemory();
    project::createprojectdatabase(d);
    d.execute(QStringLiteral("INSERT INTO xtbl (glid, bl, je) VALUES (3, 'qsf', 0)"));
    d.execute(QStringLiteral("INSERT INTO xtbl (glid, bl, je) VALUES (7, 'other', 0)"));
    const exchange::FormulaVocabulary table = exchange::feetablevocabulary(d, 3);
    for (const char* ok : {"zjf+jzjf+KCF", "F3*0.09", "agrs*1.5", "qsf*0.1", "F120+DTTS", "F1:F4"})
        EXPECT_EQ(exchange::checkfeeformula(QString::fromLatin1(ok), table), QString()) << ok;
    for (const char* bad : {"小计+F1", "other", "rgf*gcl", "F0"})
        EXPECT_NE(exchange::checkfeeformula(QString::fromUtf8(bad), table), QString()) << bad;
}

// ---- evaluation order ----

QMap<int, int> order(const QList<exchange::FeeOrderRow>& rows) { return exchange::feerowsorder(rows).dh1; }

TEST(BwepcFeeRowOrder, EachRowComesAfterEveryRowItNames) {
    struct Case {
        const char* what;
        QList<exchange::FeeOrderRow> rows;
        QMap<int, int> dh1;
    };
    const QList<Case> cases = {
        {"a later row is numbered once the row before it is",
         {{1, "(rgf+clf+jxf+glf)*gcl", ""}, {2, "F1*0.1", ""}, {3, "F1+F2", ""}},
         {{1, 1}, {2, 2}, {3, 3}}},
        {"the F of RGF is no reference, F1 is",
         {{1, "F2+RGF*gcl", ""}, {2, "rgf*gcl", ""}},
         {{1, 2}, {2, 1}}},
        {"every term counts: F1-F2 and F2*F1 wait for both rows",
         {{1, "F3-F2", ""}, {2, "F4*F3", ""}, {3, "clf*gcl", ""}, {4, "jxf*gcl", ""}},
         {{1, 4}, {2, 3}, {3, 1}, {4, 2}}},
        {"a range waits for every row in it",
         {{1, "F2:F4", ""}, {2, "rgf", ""}, {3, "F2", ""}, {4, "F3", ""}},
         {{1, 4}, {2, 1}, {3, 2}, {4, 3}}},
        {"a range waits for its last row too",
         {{1, "F2:F4", ""}, {2, "rgf", ""}, {3, "clf", ""}, {4, "F5", ""}, {5, "jxf", ""}},
         {{1, 5}, {2, 1}, {3, 2}, {4, 4}, {5, 3}}},
        {"unit-price and total rows without references come last, rows reading them after",
         {{1, "hj/gcl", "dj"}, {2, "(clf+jxf)*gcl", "jctz"}, {3, "F1*2", ""}, {4, "rgf*gcl", "HJ"}, {5, "F2", ""}},
         {{1, 3}, {2, 1}, {3, 5}, {4, 4}, {5, 2}}},
        {"RGF1 and fy12zjf hold no reference", {{1, "RGF1+fy12zjf", ""}}, {{1, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(order(c.rows), c.dh1) << c.what;
}

TEST(BwepcFeeRowOrder, CirclesAndMissingRowsAreReportedNotHidden) {
    const exchange::FeeOrderResult r = exchange::feerowsorder(
        {{1, "F2", ""}, {2, "F1", ""}, {3, "F9+rgf", ""}, {4, "F4", ""}, {5, "clf", ""}});
    EXPECT_EQ(r.cyclic, (QList<int>{1, 2, 4}));
    EXPECT_EQ(r.dh1.value(1), 0);
    EXPECT_EQ(r.dh1.value(4), 0);
    EXPECT_EQ(r.dh1.value(3), 1) << "a row naming a missing row is still ordered";
    EXPECT_EQ(r.dh1.value(5), 2);
    EXPECT_EQ(r.missing, (QList<std::pair<int, int>>{{3, 9}}));

    // Written into the fee file of one unit; another unit's rows stay.
    db::Database d;
    d.openMemory();
    project::createprojectdatabase(d);
    for (const auto& [glid, row, gs] : {std::tuple{3, 1, "F2"}, std::tuple{3, 2, "F1"}, std::tuple{3, 3, "rgf"},
                                        std::tuple{4, 1, "rgf"}})
        d.execute(QStringLiteral("INSERT INTO zjb (glid, fy, \"row\", gs, dh1) VALUES (?, '5', ?, ?, 77)"),
                  {glid, row, QString::fromLatin1(gs)});
    const QStringList told = exchange::orderfeerows(d, 3, QStringLiteral("5"));
    EXPECT_EQ(rowsof(d, QStringLiteral("SELECT glid, \"row\", dh1 FROM zjb ORDER BY glid, \"row\"")),
              (QStringList{"3|1|0", "3|2|0", "3|3|1", "4|1|77"}));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("1、2"))) << told.first().toStdString();
    EXPECT_TRUE(exchange::orderfeerows(d, 3, QStringLiteral("6")).isEmpty()) << "an empty fee file";
}

}  // namespace
}  // namespace gj::test
