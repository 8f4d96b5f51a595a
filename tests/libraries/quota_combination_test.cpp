// Quota combination: the expression's terms and coefficients, the merged
// composition with its adjustment and management-fee rows, and the write
// into the item's resources, on a small library whose figures are worked by
// hand:
//   Q1 (10m3): R1 labour 2 x 100, M1 material 10 x 10, X1 mix 2 x 50, J1 machine 1 x 200;
//              stated labour 250 (50 above its composition), material 300 (100 above), machines 200.
//   Q2 (m3):   R1 1, M1 5, J1 0.5; stated exactly as composed (100, 50, 100).
//   overheads ylglf Q1 30, Q2 10; elglf Q1 20, Q2 8; slglf Q1 10, Q2 0.
#include "../sheet/code_entry/code_entry_fixture.h"
#include "libraries/quota_combination.h"

namespace gj::test {
namespace {

using libraries::CombinationOutcome;
using libraries::CombineTerm;

TEST(CombinationTerms, ExpressionsGiveTermsAndCoefficients) {
    struct Case {
        const char* expression;
        std::vector<CombineTerm> terms;
    } cases[] = {
        {"1-1+1-5*2", {{"1-1", 1, 1, 1, 1}, {"1-5", 2, 1, 1, 1}}},
        {"1-1+1-5*a1.5", {{"1-1", 1, 1, 1, 1}, {"1-5", 1, 1.5, 1, 1}}},
        {"1-1+1-5*a1.2b1.1", {{"1-1", 1, 1, 1, 1}, {"1-5", 1, 1.2, 1.1, 1}}},
        // A term without "*" keeps the coefficients of the term before it.
        {"1-1*2+1-5", {{"1-1", 2, 1, 1, 1}, {"1-5", 2, 1, 1, 1}}},
        {"1-1+1-5*1。5", {{"1-1", 1, 1, 1, 1}, {"1-5", 1.5, 1, 1, 1}}},
        // A later number for the same slot replaces the earlier one.
        {"1-1*2j3", {{"1-1", 3, 1, 1, 1}}},
        {"1-1*c0.8", {{"1-1", 1, 1, 1, 0.8}}},
        // At most four terms; empty heads are skipped.
        {"A+B+C+D+E", {{"A", 1, 1, 1, 1}, {"B", 1, 1, 1, 1}, {"C", 1, 1, 1, 1}, {"D", 1, 1, 1, 1}}},
        {"A++B", {{"A", 1, 1, 1, 1}, {"B", 1, 1, 1, 1}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(libraries::parseterms(QString::fromUtf8(c.expression)), c.terms);
    }
}

TEST(CombinationTerms, DialogExpressionRefusesTheMainCodeAsAuxiliary) {
    bool duplicate = true;
    EXPECT_EQ(libraries::combinationexpression(QStringLiteral("Q1"), {{"Q2", "2"}, {"", "3"}, {"Q3", "1.5"}}, &duplicate),
              QStringLiteral("Q1+Q2*2+Q3*1.5"));
    EXPECT_FALSE(duplicate);
    EXPECT_TRUE(libraries::combinationexpression(QStringLiteral("Q1"), {{"Q2", "2"}, {"Q1", "1"}}, &duplicate).isEmpty());
    EXPECT_TRUE(duplicate);
}

class Combination : public CodeEntryFixture {
protected:
    void SetUp() override {
        CodeEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        const QString path = tempDir() + QStringLiteral("/组合.dde");
        QFile::remove(path);
        {
            db::Database lib;
            lib.open(path, db::OpenMode::Create);
            lib.executeScript(QStringLiteral(
                "CREATE TABLE cjb (cjid Text(20), mc Text(100), dw Text(20), dedj Double, cjlb Short Integer, "
                "xhgg Text(100), sc YesNo Integer);"
                "CREATE TABLE deb (id Long Integer, deh Text(20), mc Text(100), dw Text(20), dergf Double, "
                "declf Double, dejxf Double, ylglf Double, elglf Double, slglf Double);"
                "CREATE TABLE decjb (id INTEGER PRIMARY KEY AUTOINCREMENT, deh Text(20), cjid Text(20), sl Double);"
                "INSERT INTO cjb VALUES ('R1', '综合工日', '工日', 100, 1, NULL, 0);"
                "INSERT INTO cjb VALUES ('M1', '钢材', 'kg', 10, 2, 'Q235', -1);"
                "INSERT INTO cjb VALUES ('X1', '砂浆', 'm3', 50, 4, 'M5', 0);"
                "INSERT INTO cjb VALUES ('J1', '搅拌机', '台班', 200, 3, NULL, 0);"
                "INSERT INTO deb VALUES (1, 'Q1', '主定额', '10m3', 250, 300, 200, 30, 20, 10);"
                "INSERT INTO deb VALUES (2, 'Q2', '辅助定额', 'm3', 100, 50, 100, 10, 8, 0);"
                "INSERT INTO decjb (deh, cjid, sl) VALUES ('Q1', 'R1', 2), ('Q1', 'M1', 10), ('Q1', 'X1', 2), "
                "('Q1', 'J1', 1);"
                "INSERT INTO decjb (deh, cjid, sl) VALUES ('Q2', 'R1', 1), ('Q2', 'M1', 5), ('Q2', 'J1', 0.5);"));
        }
        openquotalib(path, db::OpenMode::ReadOnly);
        app::appstate().region.regioncode = QStringLiteral("G");
        s->optionflags.fill(0);
        s->regionclass = QStringLiteral("一类");
        cursor(kItem);
        s->currowid = kItem;
    }

    // code -> (column 5..8 amounts, total, price, class)
    const libraries::CombinationRow* rowof(const libraries::Combination& c, const char* code) {
        for (const auto& r : c.rows)
            if (r.code == QLatin1String(code)) return &r;
        return nullptr;
    }
    QStringList codes(const libraries::Combination& c) {
        QStringList out;
        for (const auto& r : c.rows) out << r.code;
        return out;
    }
};

TEST_F(Combination, MergesTheTermsWithAdjustmentsAndFees) {
    const libraries::Combination c = libraries::zhde(*s, QStringLiteral("Q1"), QStringLiteral("Q1+Q2*2"));
    ASSERT_TRUE(c.found);
    // One row per resource, ordered by class; adjustments after the compositions of their class, the fee last.
    EXPECT_EQ(codes(c), (QStringList{"R1", "rgtz", "M1", "cltz", "J1", "X1", "glf"}));
    EXPECT_EQ(c.headers[0], QStringLiteral("Q1 含量"));
    EXPECT_EQ(c.headers[1], QStringLiteral("Q2 含量"));
    EXPECT_EQ(c.headers[2], QStringLiteral("辅助定额2含量"));
    const auto* r1 = rowof(c, "R1");
    EXPECT_DOUBLE_EQ(r1->amounts[0], 2);
    EXPECT_DOUBLE_EQ(r1->amounts[1], 2);  // Q2 twice
    EXPECT_DOUBLE_EQ(r1->total, 4);
    EXPECT_DOUBLE_EQ(rowof(c, "M1")->total, 20);
    EXPECT_DOUBLE_EQ(rowof(c, "J1")->total, 2);
    // Q1's labour 250 against 2 x 100, material 300 against 10 x 10 + 2 x 50; Q2 is fully itemised.
    EXPECT_DOUBLE_EQ(rowof(c, "rgtz")->total, 50);
    EXPECT_EQ(rowof(c, "rgtz")->name, QStringLiteral("A 人工调整"));
    EXPECT_DOUBLE_EQ(rowof(c, "cltz")->total, 100);
    EXPECT_EQ(rowof(c, "jxtz"), nullptr);
    // Overheads of class 一类: 30 for Q1 and 2 x 10 for Q2.
    EXPECT_DOUBLE_EQ(rowof(c, "glf")->total, 50);
    EXPECT_EQ(rowof(c, "glf")->cls, 8);
}

TEST_F(Combination, CoefficientsActOnTheirClassesOnly) {
    struct Case {
        const char* expression;
        double labour, material, machine, mix;
    } cases[] = {
        {"Q1+Q2*a1.5", 2 + 1.5, 10 + 5, 1 + 0.5, 2},
        {"Q1+Q2*b2c3", 2 + 1, 10 + 10, 1 + 1.5, 2},
        {"Q1*2+Q2", 4 + 2, 20 + 10, 2 + 1, 4},  // Q2 keeps j = 2 of Q1
        {"Q1+Q2*1。5", 2 + 1.5, 10 + 7.5, 1 + 0.75, 2},
        {"Q1*b2", 2, 20, 1, 4},  // the mix is material
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expression);
        const auto c = libraries::zhde(*s, QStringLiteral("Q1"), QString::fromUtf8(k.expression));
        EXPECT_DOUBLE_EQ(rowof(c, "R1")->total, k.labour);
        EXPECT_DOUBLE_EQ(rowof(c, "M1")->total, k.material);
        EXPECT_DOUBLE_EQ(rowof(c, "J1")->total, k.machine);
        EXPECT_DOUBLE_EQ(rowof(c, "X1")->total, k.mix);
    }
}

TEST_F(Combination, OptionsRegionAndClassChangeTheFeeRows) {
    s->optionflags[46] = -1;  // 定额组价不计取补差: the adjustments carry price 0
    auto c = libraries::zhde(*s, QStringLiteral("Q1"), QStringLiteral("Q1"));
    EXPECT_DOUBLE_EQ(rowof(c, "rgtz")->price, 0);
    EXPECT_DOUBLE_EQ(rowof(c, "cltz")->price, 0);
    s->optionflags[46] = 0;
    s->regionclass = QStringLiteral("二类");
    c = libraries::zhde(*s, QStringLiteral("Q1"), QStringLiteral("Q1"));
    EXPECT_DOUBLE_EQ(rowof(c, "glf")->total, 20);
    EXPECT_DOUBLE_EQ(rowof(c, "rgtz")->price, 1);
    app::appstate().region.regioncode = QStringLiteral("5");
    c = libraries::zhde(*s, QStringLiteral("Q1"), QStringLiteral("Q1"));
    EXPECT_EQ(codes(c), (QStringList{"R1", "M1", "J1", "X1"}));
}

TEST_F(Combination, WritesTheItemsResources) {
    d().execute(QStringLiteral("DELETE FROM hlb WHERE id = ?"), {kItem});
    d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dedj, scdj, shl, cjlb) VALUES (?, 1, 'OLD', '旧', 1, 1, 1, 2)"),
                {kItem});
    d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dw, dedj, scdj, cjlb) VALUES ('M1', '钢材', 'kg', 10, 12, 2)"));
    const auto r = libraries::combinequota(*s, QStringLiteral("Q1"), QStringLiteral("Q1+Q2*2"));
    ASSERT_EQ(r.outcome, CombinationOutcome::Written) << r.message.toStdString();
    struct Line {
        QString code;
        double market, amount;
        int cls, sc;
        QString size;
    };
    std::vector<Line> lines;
    for (db::Recordset h = d().query(QStringLiteral("SELECT cjid, scdj, shl, cjlb, sc, xhgg, lb FROM hlb WHERE id = ? "
                                                    "ORDER BY stid"),
                                     {kItem});
         !h.eof(); h.moveNext()) {
        EXPECT_EQ(h.number(QStringLiteral("lb")), 1);
        lines.push_back({h.text(QStringLiteral("cjid")), h.number(QStringLiteral("scdj")), h.number(QStringLiteral("shl")),
                         int(h.number(QStringLiteral("cjlb"))), int(h.number(QStringLiteral("sc"))),
                         h.text(QStringLiteral("xhgg"))});
    }
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].code, QStringLiteral("R1"));
    EXPECT_EQ(lines[2].code, QStringLiteral("M1"));
    EXPECT_DOUBLE_EQ(lines[2].market, 12);  // the project's market price
    EXPECT_NE(lines[2].sc, 0);  // the library marks it
    EXPECT_EQ(lines[2].size, QStringLiteral("Q235"));
    EXPECT_EQ(lines[3].code, QStringLiteral("cltz"));
    EXPECT_DOUBLE_EQ(lines[3].market, 1);  // adjustments keep the library price
    EXPECT_DOUBLE_EQ(lines[6].amount, 50);
    // Machines and mixes reach the project's price list.
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = 'X1'")).isValid());
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT 1 FROM cjb WHERE cjid = 'J1'")).isValid());
}

TEST_F(Combination, NothingFoundKeepsTheResourcesAndZeroFeeIsLeftOut) {
    d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dedj, scdj, shl, cjlb) VALUES (?, 1, 'OLD', '旧', 1, 1, 1, 2)"),
                {kItem});
    const int before = resources(kItem);
    EXPECT_EQ(libraries::combinequota(*s, QStringLiteral("ZZ"), QStringLiteral("ZZ+YY*2")).outcome,
              CombinationOutcome::NoTerms);
    EXPECT_EQ(resources(kItem), before);
    EXPECT_EQ(libraries::combinequota(*s, QString(), QStringLiteral("Q1")).outcome, CombinationOutcome::NoMainCode);
    EXPECT_EQ(resources(kItem), before);

    s->regionclass = QStringLiteral("三类");  // Q2's slglf is 0
    ASSERT_EQ(libraries::combinequota(*s, QStringLiteral("Q2"), QStringLiteral("Q2")).outcome, CombinationOutcome::Written);
    EXPECT_FALSE(d().scalar(QStringLiteral("SELECT 1 FROM hlb WHERE id = ? AND cjid = 'glf'"), {kItem}).isValid());
    EXPECT_EQ(resources(kItem), 3);
}

}  // namespace
}  // namespace gj::test
