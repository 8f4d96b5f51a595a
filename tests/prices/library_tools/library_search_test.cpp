// The keyword search of the library pane on the shipped demo libraries.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/db/database.h"
#include "platform/grid/grid_data.h"
#include "prices/library_search.h"
#include "project/project_session.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

// Runs the library pane's keyword search on demo libraries opened read-only, in a session with no
// window shown. search() sets the browser kind, which decides the library and the fields searched,
// and the hits land in list 2 of the session's window, where column() reads them. A search that
// returns false must leave that list untouched, so several tests compare it before and after.
class LibrarySearch : public ::testing::Test {
protected:
    project::ProjectSession s{0};

    void SetUp() override {
        open(s.libraries.quotalibdb, QStringLiteral("/定额文件/演示建筑装饰定额.dde"));
        open(s.libraries.billlibdb, QStringLiteral("/定额文件/演示工程量清单.qdk"));
        open(s.libraries.mainmatlibdb, QStringLiteral("/主材文件/演示主材库.zck"));
        s.libraries.billlibversion = QStringLiteral("V5.0");
        s.libraries.mainmatlibkind = 0;
        // Puts a known text in row 1, so that a test can tell whether a search has touched the
        // list.
        list().setRowCount(2);
        list().setText(1, 1, QStringLiteral("before"));
    }
    static void open(std::unique_ptr<db::Database>& d, const QString& file) {
        d = std::make_unique<db::Database>();
        d->open(dataBuild() + file, db::OpenMode::ReadOnly);
    }
    grid::GridData& list() { return *s.window.mstj(2); }
    // The codes (column 1) of the listed rows; `skip` fixed rows.
    QStringList column(int c) {
        QStringList out;
        for (int r = list().fixedRows(); r < list().rowCount(); ++r) out << list().text(r, c);
        return out;
    }
    bool search(int kind, const char* keyword) {
        s.browserkind = kind;
        return prices::searchlibrary(s, QString::fromUtf8(keyword));
    }
    // True only when the list has rows and every one of them contains the text. The check for an
    // empty list is needed because all_of is true for no elements.
    bool anycontains(int c, const char* text) {
        const QStringList l = column(c);
        return !l.isEmpty() && std::all_of(l.begin(), l.end(), [&](const QString& t) { return t.contains(QString::fromUtf8(text)); });
    }
};

TEST_F(LibrarySearch, TheHistoryTakesAKeywordOnlyWhenTheTagDoesNotContainItYet) {
    struct Case {
        std::vector<const char*> keywords;
        const char* history;
    } cases[] = {{{"砖墙", "砖"}, "砖墙"}, {{"砖", "砖墙"}, "砖 砖墙"}, {{"A1", "A1"}, "A1"}};
    // Tag and history start empty in each case. 砖 is left out after 砖墙, which contains it, but 砖墙
    // is added after 砖, and a repeated A1 is entered once.
    for (const Case& c : cases) {
        QString tag;
        QStringList history;
        for (const char* k : c.keywords) prices::addsearchkeyword(tag, history, QString::fromUtf8(k));
        EXPECT_EQ(history.join(QLatin1Char(' ')), QString::fromUtf8(c.history));
    }
    // A keyword is taken as a code when it ends in a digit; an empty one is not.
    EXPECT_TRUE(prices::iscodesearch(QStringLiteral("A1-1")));
    EXPECT_FALSE(prices::iscodesearch(QStringLiteral("土方")));
    EXPECT_FALSE(prices::iscodesearch(QString()));
}

TEST_F(LibrarySearch, BillsByCodeWhenTheKeywordEndsInADigitElseByName) {
    // The guide's bill row: 清单 in column 1, the code in column 2.
    ASSERT_TRUE(search(1, "010101002"));
    EXPECT_TRUE(column(2).contains(QStringLiteral("010101002")));
    ASSERT_TRUE(search(1, "平整场地"));
    EXPECT_TRUE(column(2).contains(QStringLiteral("010101001")));
    // A name ending in a digit is searched as a code: no bill code has it.
    const QStringList before = column(2);
    EXPECT_FALSE(search(1, "平整场地1"));
    // No hits count as a failed search for bills: the earlier list stays instead of being emptied.
    EXPECT_FALSE(search(1, "不存在的清单"));
    EXPECT_EQ(column(2), before);
}

TEST_F(LibrarySearch, QuotasByCodeFirstThenByNameWhateverTheLastCharacter) {
    // Quota list: code in column 2, name in column 3.
    ASSERT_TRUE(search(2, "混凝土"));
    EXPECT_TRUE(anycontains(3, "混凝土"));
    ASSERT_TRUE(search(2, "A1-1"));
    EXPECT_TRUE(column(2).contains(QStringLiteral("A1-1")));
    EXPECT_TRUE(anycontains(2, "A1-1"));
    // A keyword with LIKE characters is a text, not a pattern.
    const QStringList before = column(2);
    // Used as a pattern, % would match every quota and _ every text of at least one character.
    // Returning false shows that both are searched literally.
    EXPECT_FALSE(search(2, "%"));
    EXPECT_FALSE(search(2, "_"));
    EXPECT_EQ(column(2), before);
}

TEST_F(LibrarySearch, MainMaterialsShowSixColumnsAndOnlyTheHeaderWithoutHits) {
    ASSERT_TRUE(search(4, "钢"));
    EXPECT_EQ(list().colCount(), 6);
    EXPECT_EQ(list().text(0, 1), QStringLiteral("材机编号"));
    EXPECT_EQ(list().text(0, 5), QStringLiteral("单价"));
    EXPECT_TRUE(anycontains(2, "钢"));
    // Unlike bills and quotas, a main material search without hits returns true and empties the
    // list down to its header.
    EXPECT_TRUE(search(4, "查无此材"));
    EXPECT_EQ(list().rowCount(), list().fixedRows());
}

TEST_F(LibrarySearch, OtherBrowsersAndClosedLibrariesLeaveTheListAsItWas) {
    // Kinds 5 and 6 are refused, even with all three libraries open.
    EXPECT_FALSE(search(6, "泵"));
    EXPECT_FALSE(search(5, "土方"));
    EXPECT_EQ(list().text(1, 1), QStringLiteral("before"));
    // Once the quota library is closed, kinds 2 and 3 return false and do not touch the list.
    s.libraries.quotalibdb.reset();
    EXPECT_FALSE(search(2, "A1"));
    EXPECT_FALSE(search(3, "水泥"));
    EXPECT_EQ(list().text(1, 1), QStringLiteral("before"));
    // An empty keyword is refused as well.
    EXPECT_FALSE(prices::searchlibrary(s, QString()));
}

}  // namespace
}  // namespace gj::test
