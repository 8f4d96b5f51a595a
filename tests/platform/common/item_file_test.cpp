// Reading small text files item by item.
#include "platform/common/item_file.h"

#include "app_startup/startup_test_util.h"

namespace {

using gj::common::splititems;

// A max of -1 sets no limit; a limit of 2 keeps the first two items and drops the rest.
struct SplitCase {
    const char* name;
    QString text;
    int max;
    QStringList expected;
};

// A comma directly before a line end closes one item, so "a,\nb" gives two, while the blank line
// in "a\n\nb" gives an empty item between them. A final line end adds nothing.
TEST(ItemFile, SplitsAtCommasAndLineEnds) {
    const QList<SplitCase> cases = {
        {"comma and newline", QStringLiteral("a=1,b=2\nc=3"), -1, {"a=1", "b=2", "c=3"}},
        {"crlf line ends", QStringLiteral("a=1\r\nb=2\r\n"), -1, {"a=1", "b=2"}},
        {"leading blanks skipped, trailing dropped",
         QStringLiteral("   a=1  ,\t b = 2 \n"),
         -1,
         {"a=1", "b = 2"}},
        {"quoted item keeps its comma", QStringLiteral("\"about=x,y\",z"), -1, {"about=x,y", "z"}},
        {"unquoted item is cut at the comma", QStringLiteral("about=x,y"), -1, {"about=x", "y"}},
        {"comma closing a line makes no empty item", QStringLiteral("a,\nb"), -1, {"a", "b"}},
        {"empty lines are empty items", QStringLiteral("a\n\nb"), -1, {"a", "", "b"}},
        {"at most max items", QStringLiteral("1\n2\n3\n4"), 2, {"1", "2"}},
        {"unclosed quote runs to the end", QStringLiteral("\"a,b"), -1, {"a,b"}},
        {"empty text", QString(), -1, {}},
    };
    // EXPECT lets the remaining cases run after a failure, and the name tells which one failed.
    for (const SplitCase& c : cases) EXPECT_EQ(splititems(c.text, c.max), c.expected) << c.name;
}

// Both files must give the same item, so the byte-order mark may not stay in front of sname.
TEST(ItemFile, ReadsUtf8AndFallsBackToGbk) {
    // 工程 in UTF-8 (with a byte-order mark) and in GBK.
    const QString utf8 =
        gj::test::writeHomeFile("u.ini", QByteArray("\xEF\xBB\xBFsname=\xE5\xB7\xA5\xE7\xA8\x8B\n"));
    // The first byte after the equals sign, B9, cannot start a UTF-8 character, which makes the
    // fallback necessary.
    const QString gbk = gj::test::writeHomeFile("g.ini", QByteArray("sname=\xB9\xA4\xB3\xCC\n"));
    EXPECT_EQ(gj::common::readitems(utf8), QStringList{QStringLiteral("sname=工程")});
    EXPECT_EQ(gj::common::readitems(gbk), QStringList{QStringLiteral("sname=工程")});
    // A missing file reads as no items, not as an error.
    EXPECT_TRUE(gj::common::readitems(gj::test::programFolder() + "/missing.ini").isEmpty());
}

}  // namespace
