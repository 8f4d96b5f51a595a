// The quota-budget demo template's price calculators worked out from the
// demo library: every labour grade, utility and machine comes to the
// library's own price, so opening a calculator and closing it changes no
// total of the demo.
#include <QFile>

#include "calc/fee_tables.h"
#include "platform/db/database.h"
#include "prices/labour_prices.h"
#include "prices/material_formula.h"
#include "prices/price_list.h"
#include "prices/utility_prices.h"
#include "project/project_session.h"
#include "support/project_db.h"

namespace gj::test {
namespace {

// Checks that the demo template's price calculators reproduce the prices its library already
// holds. For each test the fixture copies the template into a new session, opens a private copy of
// the quota library, and puts nine resources on the price list. The tests then run the labour and
// utility calculators on that session and read the results back from the project database.
// Template, library, class settings and resource codes are set up in that order, before a
// calculator runs.
class DemoCalculators : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;

    void SetUp() override {
        s = std::make_unique<project::ProjectSession>(0);
        templatecopy(*s, QStringLiteral("演示定额预算"));
        s->curunit = 3;
        // The library is opened from a copy in the temp directory, so the build's data file stays
        // untouched. QFile::copy does not overwrite, so a quotas.dde already there would fail the
        // assertion and the test body would not run.
        const QString copy = tempDir() + QStringLiteral("/quotas.dde");
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/定额文件/演示建筑装饰定额.dde"), copy));
        s->libraries.quotalibdb = std::make_unique<db::Database>();
        s->libraries.quotalibdb->open(copy, db::OpenMode::ReadOnly);
        s->projectclass = QStringLiteral("一类工程");
        s->regionclass = QStringLiteral("一类");
        // Two lookups in one: xtxx holds the name of the chosen template, and that name selects
        // the formula text in gs.
        s->matpriceformula = d().scalar(QStringLiteral("SELECT gs FROM GljMaterialCalTempletSort WHERE CalSort = "
                                                       "(SELECT nr FROM xtxx WHERE mc = '材料单价计算')"))
                                 .toString();
        for (const char* code : {"000101", "000102", "000103", "020501", "020502", "020510", "305001", "305002", "305003"})
            prices::addtopricelist(*s, QString::fromLatin1(code), s->slot());
    }
    db::Database& d() { return *s->projectdb; }
    // The field name is spliced into the SQL because a column cannot be bound as a parameter; the
    // code is bound. A code that is not on the price list reads as 0.
    double price(const QString& code, const QString& field = QStringLiteral("dedj")) {
        return d().scalar(QStringLiteral("SELECT %1 FROM cjb WHERE cjid = ?").arg(field), {code}).toDouble();
    }
};

TEST_F(DemoCalculators, FormulaTemplatesAreAcceptedAndNamed) {
    EXPECT_EQ(s->matpriceformula, QStringLiteral("(dedj+dwyf)*(1+cgbgfl/100)"));
    // An empty fault text means the formula is accepted, so each stored template must yield an
    // empty string.
    for (const QString& name : prices::formulatemplatenames(d()))
        EXPECT_TRUE(prices::materialformulafault(prices::formulatemplate(d(), name)->formula).isEmpty()) << name.toStdString();
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'DJJS'")).toString(),
              QStringLiteral("定额价加运杂费及采保费"));
}

TEST_F(DemoCalculators, LabourGradesComeToTheLibraryPrices) {
    EXPECT_EQ(prices::calclabourprices(*s), 3);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("000101")), 92);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("000102")), 138);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("000103"), QStringLiteral("scdj")), 184);
    // A layerid takes four characters a level, so length 12 selects the third level of the
    // build-ups.
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM PriceManulCalFoundation WHERE length(layerid) = 12")).toInt(), 12);
}

TEST_F(DemoCalculators, UtilitySheetsComeToTheLibraryPrices) {
    prices::UtilityCalculator u(*s);
    u.load();
    // The generator set from its composition.
    EXPECT_EQ(u.machines().text(2, 5), QStringLiteral("1620"));
    // The tab number is also the index into utilitycodes(), which is why counting starts at 1.
    // Each sheet is recalculated before the fee engine evaluates it, and a failed evaluation ends
    // the test before a stale price can be compared.
    for (int tab = 1; tab <= 3; ++tab) {
        u.tabclick(tab);
        u.recalcutility();
        ASSERT_TRUE(calc::jfjs(*s, QStringLiteral("fdjs"), u.utilitycodes()[size_t(tab)], 3).ok);
    }
    const std::pair<const char*, double> results[] = {{"020502", 0.9}, {"020510", 0.165}, {"020501", 4.5}};
    for (const auto& [code, value] : results) {
        // A non-zero hj marks the result row of a sheet. The same figure is expected there and in
        // the price list.
        EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT je FROM fdjs WHERE syid = ? AND hj <> 0"), {QString::fromLatin1(code)})
                             .toDouble(),
                         value)
            << code;
        EXPECT_DOUBLE_EQ(price(QString::fromLatin1(code)), value) << code;
    }
    // The snapshot is taken after the recalculation and before closing, so a difference can come
    // from close() alone. Sorting by cjid keeps the two lists comparable row by row.
    const QStringList before = rowsof(d(), QStringLiteral("SELECT cjid, dedj, scdj FROM cjb ORDER BY cjid"));
    u.close();
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT cjid, dedj, scdj FROM cjb ORDER BY cjid")), before);
}

}  // namespace
}  // namespace gj::test
