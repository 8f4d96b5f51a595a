// Weighted and merged price files without the dialog: the files offered, the
// formula as clicked and as typed, and the prices of the result.
#include <QDir>
#include <QFile>

#include "prices/price_files_fixture.h"
#include "prices/weighted_prices.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using namespace pricefiles;
using prices::WeightMode;

// The folder all tests here build their price files in. Each library may have a subfolder of its
// own name below it.
QString pricefolder() { return QDir(programFolder()).filePath(QStringLiteral("价格文件")); }

TEST(WeightedPrices, ListsThePriceFilesOfTheLibrarysFolderThatMayBeCombined) {
    const QString sub = pricefolder() + QStringLiteral("/") + kLibraryName;
    // Only the first three may be offered. The others are a test file, two results of earlier
    // combining and a file with another extension. "a.b价" checks that just the last extension is
    // cut off and not everything after the first dot.
    for (const char* name : {"2024年一季度信息价.vxjg", "2024年二季度信息价.vxjg", "a.b价.vxjg", "test.vxjg",
                             "2024年一季度信息价加权指导价.vxjg", "合并价格.vxjg", "信息价.txt"})
        makepricefile(sub + QLatin1Char('/') + QString::fromUtf8(name), QString());
    // Lies one level up, so it must not show while the library has a folder of its own.
    makepricefile(pricefolder() + QStringLiteral("/全省信息价.vxjg"), QString());

    const auto inlibrary = prices::weightinglist(programFolder(), kLibraryName);
    EXPECT_EQ(inlibrary.folder, sub);
    EXPECT_EQ(inlibrary.names, (QStringList{"2024年一季度信息价", "2024年二季度信息价", "a.b价"}));
    // A library without a folder of its own, and none at all: 价格文件 itself.
    for (const QString& library : {QStringLiteral("其他库"), QString(), QStringLiteral("../价格文件")}) {
        const auto list = prices::weightinglist(programFolder(), library);
        EXPECT_EQ(list.folder, pricefolder()) << library.toStdString();
        EXPECT_EQ(list.names, QStringList{"全省信息价"}) << library.toStdString();
    }
    // With no folder left, the result is an empty path and not the path of a folder that does not
    // exist.
    QDir(pricefolder()).removeRecursively();
    EXPECT_EQ(prices::weightinglist(programFolder(), kLibraryName).folder, QString());
}

TEST(WeightedPrices, AClickAddsItsTermOnce) {
    struct Case {
        const char* formula;
        int n;
        const char* after;
    };
    // The click joins with a plus only where one is needed: "jgk1*1.2+" already ends in one and
    // gets just the term. Presence is a plain text search, which is why jgk12 blocks jgk1.
    const Case cases[] = {
        {"", 1, "jgk1"},
        {"jgk1", 2, "jgk1+jgk2"},
        {"jgk1+jgk2", 3, "jgk1+jgk2+jgk3"},
        {"jgk1*1.2+", 2, "jgk1*1.2+jgk2"},
        {"jgk12", 1, "jgk12"},  // jgk1 is already part of it
        {"jgk2", 2, "jgk2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prices::addformulaterm(QString::fromUtf8(c.formula), c.n), QString::fromUtf8(c.after)) << c.formula;
}

TEST(WeightedPrices, FormulaTermsNeedAKAndTakeTheirWeightAfterTheStar) {
    struct Case {
        const char* formula;
        // Entries count from 1 as in the formula. Entry 0 marks a term that has a k but names no
        // file.
        QList<std::pair<int, double>> terms;  // entry, weight
    };
    // Terms that name no entry are kept here and not dropped, so that weightpricefiles can stop
    // and name them in its message.
    const Case cases[] = {
        {"jgk1*1.2+jgk2", {{1, 1.2}, {2, 1}}},
        {"k2", {{2, 1}}},
        {"abc+jgk1*a", {{1, 1}}},      // no k: not counted; a weight that is no number is 1
        {"jgk3*", {{3, 1}}},
        {"jgk1 * 0.5 + jgk2*-1", {{1, 0.5}, {2, -1}}},
        {"jgkx+jgk1.5", {{0, 1}, {0, 1}}},  // counted, but naming no entry
        {"", {}},
        {"1.2*3", {}},
    };
    for (const Case& c : cases) {
        QList<std::pair<int, double>> got;
        for (const auto& t : prices::formulaterms(QString::fromUtf8(c.formula))) got.append({t.entry, t.weight});
        EXPECT_EQ(got, c.terms) << c.formula;
    }
}

// Two files of one material each way, and the result's price of code M.
struct Example {
    // Entry 1 and entry 2 of the formula are the files whose names begin with 1 and 2 in the test
    // below.
    const char* formula;
    WeightMode mode;
    const char* first;   // price in file 1, "" when absent
    const char* second;  // price in file 2
    const char* result;  // "" when the result has no row for M
};

TEST(WeightedPrices, EachPriceIsDividedByTheNumberOfFilesThatGaveIt) {
    // The first case is (100*1.2 + 200) / 2 = 160. The weights are not part of the divisor. In the
    // last case file 2 is named twice and counts twice: (50 + 100 + 200) / 3 = 116.67.
    const Example examples[] = {
        {"jgk1*1.2+jgk2", WeightMode::Weighted, "100", "200", "160"},
        {"jgk1+jgk2", WeightMode::Weighted, "100", "", "100"},  // absent from file 2: not halved
        {"jgk1+jgk2", WeightMode::Weighted, "", "200", ""},     // weighted keeps file 1's codes
        {"jgk1+jgk2", WeightMode::Merged, "100", "200", "150"},
        {"jgk1+jgk2", WeightMode::Merged, "", "200", "200"},
        {"jgk1+jgk2", WeightMode::Merged, "100", "", "100"},
        {"jgk2*3", WeightMode::Weighted, "100", "200", "600"},  // one term: its file times its weight
        {"jgk1*0.5+jgk2*0.5+jgk2", WeightMode::Weighted, "100", "200", "116.666666666667"},
    };
    const QString folder = pricefolder();
    for (const Example& e : examples) {
        // Starts each case with an empty folder, so that neither the inputs nor the result of the
        // case before can take part.
        QDir(folder).removeRecursively();
        // The row OTHER keeps the table filled when M is absent, so the case tests a missing code
        // and not an empty file. An empty price text means no row for M.
        auto rows = [](const char* price) {
            return QStringLiteral("INSERT INTO jgk VALUES ('OTHER', 1);") +
                   (*price ? QStringLiteral("INSERT INTO jgk VALUES ('M', %1);").arg(price) : QString());
        };
        // The leading digits fix the order of the list, and with it which file is jgk1.
        makepricefile(folder + QStringLiteral("/1季度信息价.vxjg"), rows(e.first));
        makepricefile(folder + QStringLiteral("/2季度信息价.vxjg"), rows(e.second));
        const auto list = prices::weightinglist(programFolder(), QString());
        ASSERT_EQ(list.names.size(), 2);
        const auto result = prices::weightpricefiles(list, QString::fromUtf8(e.formula), e.mode);
        ASSERT_TRUE(result.made) << result.error.toStdString();
        const QStringList m = rowsof(result.path, QStringLiteral("SELECT scdj FROM jgk WHERE cjid = 'M'"));
        // No row becomes an empty text, which is what the examples expect when the result lacks M.
        QString got = m.isEmpty() ? QString() : m.first();
        // Rounded to 15 significant digits, so that the last bits of a division do not decide the
        // comparison.
        if (!got.isEmpty()) got = QString::number(got.toDouble(), 'g', 15);
        EXPECT_EQ(got, QString::fromUtf8(e.result)) << e.formula << (e.mode == WeightMode::Merged ? " merged" : "");
    }
}

TEST(WeightedPrices, TheResultIsNamedAfterTheFirstFileAndKeepsItsHeaderAndAlternatives) {
    const QString folder = pricefolder() + QStringLiteral("/") + kLibraryName;
    // Codes match without regard to case: 'a' repeats 'A', and its price 99 must not appear in the
    // result.
    makepricefile(folder + QStringLiteral("/一季度信息价.vxjg"),
                  QStringLiteral("INSERT INTO jgk VALUES ('A', 10); INSERT INTO jgk VALUES ('B', 20);"
                                 "INSERT INTO jgk VALUES ('a', 99);"  // a later row of a code counts nothing
                                 "INSERT INTO jgsy VALUES ('A', 'B', 20, '乙');"),
                  QStringLiteral("一季度"));
    // 'b' is the same code as 'B' of the other file, while C exists only here.
    makepricefile(folder + QStringLiteral("/二季度信息价.vxjg"),
                  QStringLiteral("INSERT INTO jgk VALUES ('b', 40); INSERT INTO jgk VALUES ('C', 30);"
                                 "INSERT INTO jgsy VALUES ('C', 'C', 30, '丙');"),
                  QStringLiteral("二季度"));
    const auto list = prices::weightinglist(programFolder(), kLibraryName);
    ASSERT_EQ(list.names, (QStringList{"一季度信息价", "二季度信息价"}));

    struct Case {
        const char* formula;
        WeightMode mode;
        const char* name;
        QStringList jgk;
    };
    // The first file is the one of the first term, not of the list. With jgk2 leading, the
    // spelling b is kept, its price is (40 + 20) / 2 = 30, and A is dropped because it is not in
    // that file. Merging from jgk1 keeps A and B and adds C after them.
    const Case cases[] = {
        {"jgk2+jgk1", WeightMode::Weighted, "二季度信息价加权指导价", {"b|30", "C|30"}},
        {"jgk1+jgk2", WeightMode::Merged, "一季度信息价合并指导价", {"A|10", "B|30", "C|30"}},
    };
    for (const Case& c : cases) {
        const auto result = prices::weightpricefiles(list, QString::fromUtf8(c.formula), c.mode);
        ASSERT_TRUE(result.made) << result.error.toStdString();
        EXPECT_EQ(result.name, QString::fromUtf8(c.name));
        EXPECT_EQ(result.path, folder + QLatin1Char('/') + QString::fromUtf8(c.name) + QStringLiteral(".vxjg"));
        // Ordered by rowid, which also checks that the codes of the first file come before those
        // added from the second.
        EXPECT_EQ(rowsof(result.path, QStringLiteral("SELECT cjid, scdj FROM jgk ORDER BY rowid")), c.jgk);
    }
    const QString merged = folder + QStringLiteral("/一季度信息价合并指导价.vxjg");
    // The alternatives come from the first file only. The row for C in the second file is not
    // merged in, although its price is.
    EXPECT_EQ(rowsof(merged, QStringLiteral("SELECT cjid, cjid1, scdj, note FROM jgsy")), QStringList{"A|B|20|乙"});
    EXPECT_EQ(rowsof(merged, QStringLiteral("SELECT mc, yj, Version, zy FROM xt")),
              QStringList{"二季度|一季度|V2.0|演示库"});
    // Results are not offered as inputs; making one again replaces it.
    EXPECT_EQ(prices::weightinglist(programFolder(), kLibraryName).names, list.names);
    // The formula names one file, so even in merged mode C disappears. Its absence and the doubled
    // prices show that the old result was replaced and not added to.
    ASSERT_TRUE(prices::weightpricefiles(list, QStringLiteral("jgk1*2"), WeightMode::Merged).made);
    EXPECT_EQ(rowsof(merged, QStringLiteral("SELECT cjid, scdj FROM jgk ORDER BY rowid")),
              (QStringList{"A|20", "B|40"}));
}

TEST(WeightedPrices, ABadTermOrFileStopsWithAMessageAndWritesNothing) {
    const QString folder = pricefolder();
    makepricefile(folder + QStringLiteral("/一季度信息价.vxjg"), QStringLiteral("INSERT INTO jgk VALUES ('A', 10);"));
    {
        // The inner braces close the file, so its bytes are on disk before it is read. The list
        // goes by names, so the file is offered although it holds no database.
        QFile broken(folder + QStringLiteral("/损坏信息价.vxjg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("no database");
    }
    const auto list = prices::weightinglist(programFolder(), QString());
    ASSERT_EQ(list.names, (QStringList{"一季度信息价", "损坏信息价"}));
    struct Case {
        const char* formula;
        const char* named;  // what the message names
    };
    // The first three fail on the term itself: 3 is beyond the two files, x is no number and 0
    // lies before the first entry. In the last one both terms are valid and only the content of
    // file 2 is bad.
    const Case cases[] = {
        {"jgk1+jgk3", "jgk3"},
        {"jgk1+jgkx", "jgkx"},
        {"jgk0", "jgk0"},
        {"jgk1+jgk2", "损坏信息价.vxjg"},
    };
    // Hidden files are included, so a temporary file left behind by a failed run would also be
    // noticed.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const Case& c : cases) {
        const auto result = prices::weightpricefiles(list, QString::fromUtf8(c.formula), WeightMode::Weighted);
        EXPECT_FALSE(result.made) << c.formula;
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.named))) << result.error.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before) << c.formula;
    }
    // No counted term: nothing at all.
    const auto none = prices::weightpricefiles(list, QStringLiteral("1.2+abc"), WeightMode::Merged);
    EXPECT_FALSE(none.made);
    EXPECT_EQ(none.error, QString());
}

TEST(WeightedPrices, ModeFollowsTheCaption) {
    EXPECT_EQ(prices::weightmode(prices::kMergedCaption), WeightMode::Merged);
    EXPECT_EQ(prices::weightmode(prices::kWeightedCaption), WeightMode::Weighted);
    // A caption that is not known falls back to the weighted mode.
    EXPECT_EQ(prices::weightmode(QString()), WeightMode::Weighted);
    // This word is also the end of the result's file name, so changing it changes the names that
    // results are saved under.
    EXPECT_EQ(prices::modeword(WeightMode::Weighted), QStringLiteral("加权指导价"));
    EXPECT_EQ(prices::modeword(WeightMode::Merged), QStringLiteral("合并指导价"));
}

}  // namespace
}  // namespace gj::test
