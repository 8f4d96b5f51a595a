// Prices from elsewhere: a coefficient over summary rows or a class, a
// price file with its alternatives offered for choice, another project's
// market prices, and the files chosen in the window's three combos.
#include <QDir>
#include <QFile>

#include "market_prices_fixture.h"
#include "prices/market_prices.h"
#include "sheet/market_price_pick.h"
#include "support/escape_at_call.h"

namespace gj::test {
namespace {

// Answers the offers of alternative prices from a script: the index of the
// item to pick, or -1 to leave the price; records what was offered.
struct ScriptedChooser : prices::PriceChooser {
    // Used up from the front, one entry per offer. An empty list counts as -1, so a chooser
    // without picks leaves the price at each offer.
    QList<int> picks;
    // Grows together with codes, one entry per offer, so offered[i] holds the alternatives shown
    // for codes[i].
    QList<QStringList> offered;
    QStringList codes;  // the code of the grid's current row at each offer
    // The row and its items are noted before the pick is made, so an offer answered with -1 is
    // recorded too.
    void offer(project::ProjectSession& s, int row, const QStringList& items) override {
        const grid::GridData& g = *s.window.mstj(12);
        // The offered row must be the grid's current one. If it is not, "?" goes into codes and
        // the test's comparison of codes fails.
        codes << (g.currentRow() == row ? g.text(row, 1) : QStringLiteral("?"));
        offered << items;
        const int pick = picks.isEmpty() ? -1 : picks.takeFirst();
        // Only the item's text is handed over, not the row, which is why the current row is
        // checked above. A pick must be a valid index into items.
        if (pick >= 0) sheet::pickmarketprice(s, items.at(pick));
    }
};

// A price file made of SQL: its jgk and jgsy rows as "code:price" and
// "code:quoted:price:note".
QString makepricefile(const QString& path, const QStringList& jgk, const QStringList& jgsy) {
    // Each row is split at every colon, so no part may contain one, and each part must be present
    // because p is indexed unchecked. "W1:W2:5.5:自来水" becomes cjid W1, cjid1 W2, scdj 5.5 and the
    // note 自来水.
    db::Database f;
    f.open(path, db::OpenMode::Create);
    // Both price tables are created even when their lists are empty, so a file made from two empty
    // lists still has the whole set of tables.
    f.executeScript(QStringLiteral(
        "CREATE TABLE jgk (cjid Text(20), scdj Double);"
        "CREATE TABLE jgsy (cjid Text(20), cjid1 Text(20), scdj Double, note Text(60));"
        "CREATE TABLE xt (mc Text(50), yj Text(50), Version Text(10), zy Text(40));"
        "INSERT INTO xt VALUES ('测试', '测试价格', 'V2.0', '演示建筑装饰定额');"));
    for (const QString& row : jgk) {
        const QStringList p = row.split(QLatin1Char(':'));
        f.execute(QStringLiteral("INSERT INTO jgk VALUES (?, ?)"), {p[0], p[1].toDouble()});
    }
    for (const QString& row : jgsy) {
        const QStringList p = row.split(QLatin1Char(':'));
        f.execute(QStringLiteral("INSERT INTO jgsy VALUES (?, ?, ?, ?)"), {p[0], p[1], p[2].toDouble(), p[3]});
    }
    // Closed before the path is returned, because the code under test opens the file by itself.
    f.close();
    return path;
}

// The open is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value. The local QFile flushes and closes when it goes out of scope, so the text is on disk for
// the caller.
QString textfile(const QString& path, const QByteArray& text) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// A file that cannot be opened reads as empty.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PriceSources : public MarketPriceUnit {
protected:
    // Joins the text of each prompt since the last clear, questions as well as messages. An empty
    // result is how the tests check that nothing was asked or told.
    QString told() const { return prompts().texts().join(QStringLiteral(" | ")); }
    // Creates the folders above the path but not the file itself, so it serves both to place a
    // file and to name the path a lookup should return.
    QString home(const QString& relative) {
        const QString p = programFolder() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(p).absolutePath());
        return p;
    }
};

// ---- coefficient ----------------------------------------------------------

TEST_F(PriceSources, OneSelectedRowAsksFirstAndNoChangesNothing) {
    summary().setCurrentCell(rowof(QStringLiteral("C1")), 7);
    // The answer is queued before the call, because the question is put and answered inside
    // savexs.
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(prices::savexs(*s, 1.1, QStringLiteral("*")));
    EXPECT_EQ(told(), QStringLiteral("是否对所有工料机的市场价格进行调整？"));
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 300);
    EXPECT_FALSE(s->pricesdirty);
}

TEST_F(PriceSources, OneSelectedRowScalesAllResourcesOrOneClassUnrounded) {
    struct Case {
        const char* lbmc;
        double c1, r1;  // a material and a labour resource afterwards
    };
    // "*" means every class, while "2" is the cjlb of C1 but not of R1, which has 1. So C1 becomes
    // 333.9 in both cases, and R1 becomes 111.3 only with "*".
    for (const Case& c : {Case{"*", 300 * 1.113, 100 * 1.113}, Case{"2", 300 * 1.113, 100}}) {
        // Each case needs a fresh project. Without this the second coefficient would land on
        // prices already scaled, and C1 would reach 300 × 1.113 × 1.113 = 371.6307.
        SetUp();
        SCOPED_TRACE(c.lbmc);
        // The selected row is labour in both cases. With class "2" it is R1 that stays and C1 that
        // changes, so with a single row the class decides and not the selection.
        summary().setCurrentCell(rowof(QStringLiteral("R1")), 7);
        prompts().answer(ui::Answer::Yes);
        ASSERT_TRUE(prices::savexs(*s, 1.113, QString::fromUtf8(c.lbmc)));
        for (const QString table : {"cjb", "rcj", "hlb"}) {
            EXPECT_DOUBLE_EQ(price(table, QStringLiteral("C1")), c.c1) << table.toStdString();
            EXPECT_DOUBLE_EQ(price(table, QStringLiteral("R1")), c.r1) << table.toStdString();
        }
        EXPECT_TRUE(s->pricesdirty);
        // The category is shown again with the new prices.
        EXPECT_DOUBLE_EQ(summary().text(rowof(QStringLiteral("C1")), 7).toDouble(), c.c1);
    }
}

TEST_F(PriceSources, ARangeScalesExactlyItsCodesAndTheirMainMaterialRowsWhateverTheClass) {
    // Selected upwards, from Z1 to S1: S1, W1, Z1.
    summary().setCurrentCell(rowof(QStringLiteral("Z1")), 7);
    summary().setSelectionEnd(rowof(QStringLiteral("S1")), 7);
    // The expected prices rely on exactly one row, W1, lying between S1 and Z1 in the grid's
    // order.
    ASSERT_EQ(rowof(QStringLiteral("Z1")) - rowof(QStringLiteral("S1")), 2);
    // Class "3" is that of J1, which lies outside the range and keeps 250, while S1 (class 2) and
    // Z1 (class 5) are scaled. With a range the class is ignored.
    ASSERT_TRUE(prices::savexs(*s, 1.1, QStringLiteral("3")));
    EXPECT_TRUE(told().isEmpty()) << told().toStdString();
    for (const QString table : {"cjb", "rcj", "hlb"}) {
        EXPECT_DOUBLE_EQ(price(table, QStringLiteral("S1")), 60 * 1.1) << table.toStdString();
        EXPECT_DOUBLE_EQ(price(table, QStringLiteral("Z1")), 40 * 1.1) << table.toStdString();
        EXPECT_DOUBLE_EQ(price(table, QStringLiteral("C1")), 300) << table.toStdString();
        EXPECT_DOUBLE_EQ(price(table, QStringLiteral("J1")), 250) << table.toStdString();
    }
    // Checked in the price list only: no item has W1 as a resource row of its own, so hlb holds no
    // price for it.
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("W1")), 5 * 1.1);
    // The main-material rows coded Z1 in every unit; mixes are not re-priced.
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT id, zc FROM tjb WHERE deh = 'Z1' ORDER BY id")),
              (QStringList{"8|44", "9|44"}));
    // M1 contains both S1 and W1. Re-pricing it would have given 0.3 × 300 + 1.1 × 66 + 0.3 × 5.5
    // = 164.25.
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("M1")), 157.5);
    // Item 4 uses S1 directly and items 8 and 9 use Z1. Items 1 and 2 reach S1 only through their
    // mixes, so they keep their priced mark.
    EXPECT_EQ(unpriced(), (QStringList{"4", "8", "9"}));
}

TEST_F(PriceSources, ACoefficientOrClassThatIsNoNumberChangesNothing) {
    summary().setCurrentCell(rowof(QStringLiteral("C1")), 7);
    // The class must be "*" or a number as a whole; text that merely begins with a number is
    // refused. The refusal comes before the question that a single selected row would otherwise
    // bring up.
    EXPECT_FALSE(prices::savexs(*s, 1.1, QStringLiteral("2 or 1=1")));
    EXPECT_FALSE(prices::savexs(*s, std::nan(""), QStringLiteral("*")));
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 300);
    EXPECT_TRUE(told().isEmpty());
}

// ---- price file ------------------------------------------------------------

TEST_F(PriceSources, APriceFileOffersAlternativesAndTakesOtherPricesOnTheFirstCategory) {
    // The rows cover the separate paths: C1 has a new price, S1 an equal one, W1 and R1 have
    // alternatives besides their jgk price, and X9 is a code the project does not have.
    const QString file = makepricefile(tempDir() + QStringLiteral("/季度.vxjg"),
                                       {"C1:320", "S1:60", "W1:9", "R1:120", "X9:1"},
                                       {"W1:W2:5.5:自来水", "W1:W3:7:井水", "R1:R2:130:技工"});
    // Another category is shown: the import goes to the first one (全部).
    show(QStringLiteral("材料"), QStringLiteral("\\分部分项\\材料"));
    // Labour is not in the materials category, so an offer for R1 can come only after the import
    // has switched to the first category.
    ASSERT_LT(rowof(QStringLiteral("R1")), 0);
    ScriptedChooser chooser;
    // The picks are matched to the offers in the order the rows are offered, R1 before W1.
    chooser.picks = {-1, 1};  // R1 left as it is, W1 the second quote
    const prices::PriceFileImport r = prices::drscjg(*s, file, chooser);
    EXPECT_TRUE(r.opened);
    // Only C1 counts as changed. W1 takes its price through the chooser and is counted under
    // offered, as is R1, which was left alone.
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(r.offered, 2);
    EXPECT_EQ(s->window.summarynodepath, QStringLiteral("\\全部"));
    EXPECT_EQ(chooser.codes, (QStringList{"R1", "W1"}));
    EXPECT_EQ(chooser.offered[1], (QStringList{sheet::marketpriceitem(QStringLiteral("5.5"), QStringLiteral("自来水")),
                                               sheet::marketpriceitem(QStringLiteral("7"), QStringLiteral("井水"))}));
    // The comparison above builds its expected text with marketpriceitem itself, so this literal
    // is what fixes the spacing between price and note.
    EXPECT_EQ(chooser.offered[1][0], QStringLiteral("5.5       自来水"));

    grid::GridData& g = summary();
    // C1 from jgk, bold, stored, its mixes re-priced.
    const int c1 = rowof(QStringLiteral("C1"));
    EXPECT_EQ(g.text(c1, 7), QStringLiteral("320"));
    EXPECT_TRUE(g.isBold(c1, 7));
    EXPECT_DOUBLE_EQ(price(QStringLiteral("hlb"), QStringLiteral("C1")), 320);
    // The sum is 96 + 66 + 2.1 = 164.1. Its last term uses W1 at 7, so the mix follows the picked
    // quote as well as the price from jgk.
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("M1")), 0.3 * 320 + 66 + 0.3 * 7);
    // S1 already had the file's price: untouched.
    EXPECT_FALSE(g.isBold(rowof(QStringLiteral("S1")), 7));
    // Alternatives are never taken from jgk: R1 keeps its price, W1 has the
    // quote picked.
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("R1")), 100);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("W1")), 7);
    // Totals and differences of the rows from their cells (quantity 10).
    EXPECT_DOUBLE_EQ(g.text(c1, 10).toDouble(), 3200);
    // Column 11 is market less quota price, 320 − 300 = 20, and column 12 is that difference times
    // the quantity, 20 × 10 = 200.
    EXPECT_DOUBLE_EQ(g.text(c1, 11).toDouble(), 20);
    EXPECT_DOUBLE_EQ(g.text(c1, 12).toDouble(), 200);
    const int w1 = rowof(QStringLiteral("W1"));
    // W1 went from 5 to the picked 7, so the difference is 2 × 10 = 20. Rows priced through the
    // chooser get their totals renewed too.
    EXPECT_DOUBLE_EQ(g.text(w1, 12).toDouble(), 20);
}

TEST_F(PriceSources, AFileThatIsNoPriceFileIsToldAndChangesNothing) {
    const QString text = textfile(tempDir() + QStringLiteral("/坏.vxjg"), "not a database");
    db::Database nojgsy;
    const QString partial = tempDir() + QStringLiteral("/缺表.vxjg");
    nojgsy.open(partial, db::OpenMode::Create);
    // This file has a readable jgk but no jgsy. If jgk were applied before the missing table was
    // noticed, C1 would end at 1 instead of 300.
    nojgsy.executeScript(QStringLiteral("CREATE TABLE jgk (cjid Text(20), scdj Double); INSERT INTO jgk VALUES ('C1', 1);"));
    nojgsy.close();
    for (const QString& file : {text, partial}) {
        // Cleared for each file, so that the message of the first cannot satisfy the check for the
        // second.
        prompts().clear();
        ScriptedChooser chooser;
        EXPECT_FALSE(prices::drscjg(*s, file, chooser).opened);
        EXPECT_TRUE(told().contains(QFileInfo(file).fileName())) << told().toStdString();
    }
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 300);
    EXPECT_FALSE(s->pricesdirty);
}

// ---- another project -------------------------------------------------------

TEST_F(PriceSources, AnotherProjectGivesTheChangedMarketPricesOfTheListedRows) {
    project::ProjectSession other(1);
    const QString path = tempDir() + QStringLiteral("/别的工程.vxqd");
    newprojectdb(other, path);
    other.projectdb->executeScript(QStringLiteral(
        "INSERT INTO cjb (cjid, dedj, scdj) VALUES ('C1', 300, 330), ('S1', 50, 60), ('W1', 5, 5.5),"
        "  ('M1', 157.5, 157.5), ('R1', 100, 110);"));
    other.projectdb->close();
    // With read permission only, the import has to manage without writing to the other project.
    // The byte comparison at the end confirms that the file stayed as it was.
    QFile::setPermissions(path, QFile::ReadOwner);
    const QByteArray before = contents(path);
    // The materials of sheet 1: R1 is not listed and keeps its price; S1 has
    // that price already; M1's market price is its quota price there.
    show(QStringLiteral("材料"), QStringLiteral("\\分部分项\\材料"));
    // The two are C1 (330) and W1 (5.5).
    EXPECT_EQ(prices::importprojectprices(*s, path), 2);
    EXPECT_EQ(told(), QStringLiteral("导入工程文件成功！共更新[2]条市场价格"));
    EXPECT_EQ(prompts().shown().last().style, ui::Style::Information);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("hlb"), QStringLiteral("C1")), 330);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("W1")), 5.5);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("R1")), 100);
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("S1")), 60);
    const int c1 = rowof(QStringLiteral("C1"));
    EXPECT_EQ(summary().text(c1, 7), QStringLiteral("330"));
    EXPECT_TRUE(summary().isBold(c1, 7));
    EXPECT_EQ(contents(path), before);
}

// Esc pressed while another project's prices go in stops the import at
// that row with every price, stored and shown, as it was; the bar is reset.
TEST_F(PriceSources, EscapeMidwayLeavesEveryPriceAsItWas) {
    project::ProjectSession other(1);
    const QString path = tempDir() + QStringLiteral("/另一工程.vxqd");
    newprojectdb(other, path);
    other.projectdb->executeScript(QStringLiteral(
        "INSERT INTO cjb (cjid, dedj, scdj) VALUES ('C1', 300, 330), ('S1', 50, 61), ('W1', 5, 9), ('R1', 100, 120);"));
    other.projectdb->close();
    // Takes the stored rows in rowid order and every grid cell, with "*" after bold ones. A price
    // that was put back but left bold would therefore still show up as a difference.
    const auto state = [&] {
        QStringList out = rowsof(*s->projectdb, QStringLiteral("SELECT * FROM cjb ORDER BY rowid")) +
                          rowsof(*s->projectdb, QStringLiteral("SELECT * FROM hlb ORDER BY rowid"));
        const grid::GridData& g = summary();
        for (int r = 0; r < g.rowCount(); ++r)
            for (int c = 0; c < g.colCount(); ++c) out << g.text(r, c) + (g.isBold(r, c) ? QStringLiteral("*") : QString());
        return out;
    };
    const QStringList before = state();
    {
        // Esc comes when the progress value reaches 3, after earlier rows have been passed, so
        // there is something to undo. Requiring a maximum of at least 4 ignores shorter progress
        // runs.
        EscapeAtCall esc([](int value, int maximum) { return maximum >= 4 && value == 3; });
        EXPECT_EQ(prices::importprojectprices(*s, path), -1);
        // Without this check the test could pass although Esc was never sent.
        EXPECT_TRUE(esc.pressed);
        EXPECT_TRUE(esc.ended);
        EXPECT_EQ(told(), prices::kPricesStopped);
    }
    EXPECT_EQ(state(), before);
    // Unstopped, the prices come in.
    prompts().clear();
    // C1, S1, W1 and R1 all differ from this project's prices and are all listed under 全部. The
    // same session is used again, so a stopped import must leave it usable.
    EXPECT_EQ(prices::importprojectprices(*s, path), 4);
}

// The message names the file and what is wrong with it.
TEST_F(PriceSources, AnUnreadableProjectIsToldAndNotCountedAsSuccess) {
    const QString noprices = tempDir() + QStringLiteral("/无价格.vxqd");
    {
        // Inside this block d hides the fixture's d(). The block ends it before the import opens
        // the file.
        db::Database d;
        d.open(noprices, db::OpenMode::Create);
        d.execute(QStringLiteral("CREATE TABLE cjb (cjid TEXT, dedj REAL)"));
    }
    // Three different failures: content that is no database, a path that does not exist, and a
    // real database whose cjb lacks the price column.
    const struct {
        QString file;
        const char* fault;
    } cases[] = {
        {textfile(tempDir() + QStringLiteral("/坏工程.vxqd"), "garbage"), "已损坏，或不是本程序的文件"},
        {tempDir() + QStringLiteral("/没有.vxqd"), "不存在"},
        {noprices, "缺少字段[scdj]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        prompts().clear();
        // Failure gives -1, the same as a stop by Esc, so it cannot be mistaken for a count of
        // updated prices.
        EXPECT_EQ(prices::importprojectprices(*s, c.file), -1);
        EXPECT_TRUE(told().contains(QStringLiteral("文件[%1]").arg(c.file))) << told().toStdString();
        EXPECT_TRUE(told().contains(QString::fromUtf8(c.fault))) << told().toStdString();
        EXPECT_FALSE(told().contains(QStringLiteral("成功")));
    }
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 300);
}

// ---- the three file combos -------------------------------------------------

TEST_F(PriceSources, APriceFileNameIsLookedForInThePriceFolderThenTheLibrarysSubfolder) {
    s->libraries.quotalibname = QStringLiteral("演示建筑装饰定额");
    // The same name is placed in both folders with different prices, 320 and 999, so the price
    // taken in later shows which file was used.
    makepricefile(home(QStringLiteral("价格文件/两处.vxjg")), {"C1:320"}, {});
    makepricefile(home(QStringLiteral("价格文件/演示建筑装饰定额/两处.vxjg")), {"C1:999"}, {});
    makepricefile(home(QStringLiteral("价格文件/演示建筑装饰定额/季度价.vxjg")), {"C1:340"}, {});
    EXPECT_EQ(prices::pricefileofname(*s, QStringLiteral("两处")), home(QStringLiteral("价格文件/两处.vxjg")));
    EXPECT_EQ(prices::pricefileofname(*s, QStringLiteral("季度价")),
              home(QStringLiteral("价格文件/演示建筑装饰定额/季度价.vxjg")));
    // The extension in capitals, as the combo lists it.
    makepricefile(home(QStringLiteral("价格文件/演示建筑装饰定额/大写.VXJG")), {}, {});
    EXPECT_EQ(prices::pricefileofname(*s, QStringLiteral("大写")),
              home(QStringLiteral("价格文件/演示建筑装饰定额/大写.VXJG")));
    // Only a bare file name is accepted. Two of these entries lead to files that do exist, yet are
    // refused because they contain folder parts.
    for (const char* bad : {"", "没有", "../价格文件/两处", "演示建筑装饰定额/季度价", "/tmp/两处"})
        EXPECT_EQ(prices::pricefileofname(*s, QString::fromUtf8(bad)), std::nullopt) << bad;

    ScriptedChooser chooser;
    ASSERT_TRUE(prices::imagecombo(*s, 1, QStringLiteral("季度价"), chooser));
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 340);
    // The chosen name is kept in xtxx under 下拉名称 followed by the combo's index, here 1; the fee
    // combos below use 0 and 2.
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称1'")), QStringList{"季度价"});
    ASSERT_TRUE(prices::imagecombo(*s, 1, QStringLiteral("两处"), chooser));
    EXPECT_DOUBLE_EQ(price(QStringLiteral("cjb"), QStringLiteral("C1")), 320);
    // The query returns a single row, so the new choice replaces the remembered name instead of
    // adding a second one.
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称1'")), QStringList{"两处"});
    // A name not found changes nothing, the remembered one neither.
    EXPECT_FALSE(prices::imagecombo(*s, 1, QStringLiteral("没有"), chooser));
    EXPECT_EQ(rowsof(d(), QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称1'")), QStringList{"两处"});
    EXPECT_TRUE(told().isEmpty()) << told().toStdString();
}

// The fee combos on the demo template's unit 3.
class FeeCombos : public ::testing::Test {
protected:
    project::ProjectSession s{0};
    ScriptedChooser chooser;
    void SetUp() override {
        templatecopy(s, QStringLiteral("演示清单计价"));
        s.curunit = 3;
        s.cursheet = 1;
        s.libraries.quotalibname = QStringLiteral("演示建筑装饰定额");
    }
    QString home(const QString& relative) {
        const QString p = programFolder() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(p).absolutePath());
        return p;
    }
    QStringList rows(const QString& sql) { return rowsof(*s.projectdb, sql); }
};

TEST_F(FeeCombos, ASubItemFeeFileLoadsIntoTheProgramAfterYes) {
    // The program to be replaced is found by unit and fee file: glid 3 and fy '1' in the query
    // below correspond to curunit and curfeefile.
    s.curfeefile = 1;
    s.projectclass = QStringLiteral("一类");
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("fee_grids/program_oldest.vxzj")),
                            home(QStringLiteral("子目取费/旧式.vxzj"))));
    const QString program = QStringLiteral("SELECT mc FROM zjb WHERE glid = 3 AND fy = '1' ORDER BY row");
    const QStringList before = rows(program);
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(prices::imagecombo(s, 0, QStringLiteral("旧式"), chooser));
    // The file was found and the question asked, but after No the program stays as it was, and the
    // name is not remembered either.
    EXPECT_EQ(rows(program), before);
    EXPECT_TRUE(rows(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称0'")).isEmpty());

    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(prices::imagecombo(s, 0, QStringLiteral("旧式"), chooser));
    // The two rows are the whole program afterwards, so loading replaces the earlier rows and does
    // not append to them.
    EXPECT_EQ(rows(program), (QStringList{"人工费", "管理费"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称0'")), QStringList{"旧式"});
    EXPECT_EQ(prompts().texts(), (QStringList{"是否更新当前子目取费程序？", "是否更新当前子目取费程序？"}));
}

TEST_F(FeeCombos, AFeeFileOfTheLibrarysSubfolderLoadsIntoTheSummaryAfterYes) {
    ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/取费文件/演示建筑装饰定额/演示定额预算取费.vxjf"),
                            home(QStringLiteral("取费文件/演示建筑装饰定额/安装.vxjf"))));
    // The summary is emptied first, so any row counted later must have come from the fee file.
    s.projectdb->execute(QStringLiteral("DELETE FROM hzb WHERE glid = 3"));
    prompts().answer(ui::Answer::No);
    EXPECT_FALSE(prices::imagecombo(s, 2, QStringLiteral("安装"), chooser));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM hzb WHERE glid = 3")), QStringList{"0"});
    prompts().answer(ui::Answer::Yes);
    ASSERT_TRUE(prices::imagecombo(s, 2, QStringLiteral("安装"), chooser));
    EXPECT_NE(rows(QStringLiteral("SELECT count(*) FROM hzb WHERE glid = 3")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '下拉名称2'")), QStringList{"安装"});
    // Not found: no question, nothing remembered.
    EXPECT_FALSE(prices::imagecombo(s, 2, QStringLiteral("没有"), chooser));
    // Three calls but only two questions: the name is looked up before the user is asked.
    EXPECT_EQ(prompts().texts(), (QStringList{"是否更新当前取费程序？", "是否更新当前取费程序？"}));
}

}  // namespace
}  // namespace gj::test
