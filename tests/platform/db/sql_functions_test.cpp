/*
 * Checks the SQL functions available on a Database connection, several of them named after Jet's,
 * and the translation of Jet and ADO wildcard patterns for LIKE. The function tests are tables of
 * expressions that checkCases runs one by one as SELECT statements, comparing both type and value.
 * The pattern tests first compare the translated text, then run it through SQL, because a pattern
 * works only together with the ESCAPE clause and the connection's own handling of bracket classes.
 */
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "support/test_support.h"

#include <QDir>

using namespace gj::db;

namespace {

// The expressions bring their own data, so an open, empty in-memory database is enough.
class SqlFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { db.openMemory(); }
    Database db;
};

// expr is whatever follows SELECT, so a case may carry its own FROM clause, as the one with sum(x)
// does.
struct SqlCase {
    const char* expr;
    QVariant expected;  // invalid: NULL
};

// Runs each case and goes on after a failure, so one bad expression does not hide the rest. The
// type counts as well as the value: where D(2) is expected, an integer 2 fails.
void checkCases(Database& db, const std::vector<SqlCase>& cases) {
    for (const SqlCase& c : cases) {
        SCOPED_TRACE(c.expr);
        QVariant got;
        try {
            got = db.scalar(QStringLiteral("SELECT ") + QString::fromUtf8(c.expr));
        } catch (const DbError& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        if (!c.expected.isValid()) {
            EXPECT_FALSE(got.isValid()) << got.toString().toStdString();
        } else if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_EQ(got.typeId(), QMetaType::Double) << got.toString().toStdString();
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble());
        } else if (c.expected.typeId() == QMetaType::QString) {
            EXPECT_EQ(got.typeId(), QMetaType::QString) << got.toString().toStdString();
            EXPECT_EQ(got.toString(), c.expected.toString());
        } else {
            // What is neither NULL, double nor text is expected to be an integer, which arrives
            // from SQL as a 64-bit value.
            EXPECT_EQ(got.typeId(), QMetaType::LongLong) << got.toString().toStdString();
            EXPECT_EQ(got.toLongLong(), c.expected.toLongLong());
        }
    }
}

// A default-constructed QVariant is invalid, which is how checkCases recognises an expected NULL.
const QVariant Null;
// Decodes UTF-8, so that Chinese literals compare by character.
QVariant S(const char* s) { return QString::fromUtf8(s); }
QVariant I(qint64 n) { return n; }
QVariant D(double d) { return d; }

}  // namespace

// The five Chinese characters take 15 bytes in UTF-8 but count as 5. A number is measured by its
// plain text, so the sign and the decimal point count too.
TEST_F(SqlFunctionsTest, LenCountsCharacters) {
    checkCases(db, {{"len('abc')", I(3)},
                    {"len('工程量清单')", I(5)},
                    {"len('')", I(0)},
                    {"len(NULL)", Null},
                    {"len(12.50)", I(4)},  // "12.5"
                    {"len(-7)", I(2)}});
}

// Rounding goes by the decimal digits, not the binary value: 2.675 is stored slightly below the
// tie but still gives 2.68. A negative number that rounds to zero loses its sign. Text that reads
// as a number is formatted, other text comes back unchanged, and NULL stays NULL. In the last case
// 1.005 + 2 is 3.005, which gives 3.01.
TEST_F(SqlFunctionsTest, FormatWritesFixedDecimalsHalvesAwayFromZero) {
    checkCases(db, {{"format(2.675, '0.00')", S("2.68")},  // a tie in decimal, below it in binary
                    {"format(2.5, '0')", S("3")},
                    {"format(-2.5, '0')", S("-3")},
                    {"format(0.125, '0.00')", S("0.13")},
                    {"format(1234.5, '0.0')", S("1234.5")},
                    {"format(3, '0.000')", S("3.000")},
                    {"format(1.23456789, '0.00000')", S("1.23457")},
                    {"format(-0.001, '0.00')", S("0.00")},
                    {"format('3.14159', '0.000')", S("3.142")},
                    {"format('abc', '0.00')", S("abc")},
                    {"format(NULL, '0.00')", Null},
                    {"format(sum(x), '0.00') FROM (SELECT 1.005 AS x UNION ALL SELECT 2)", S("3.01")}});
}

// Ties go to the even digit: 0.125 becomes 0.12 because 2 is even, and 0.135 becomes 0.14 because
// 3 is odd. Ties are judged on the decimal digits, so 1.005 gives 1.0 and 2.675 gives 2.68. The
// result is a double even for an integer argument, and a NULL in either place gives NULL.
TEST_F(SqlFunctionsTest, RoundHalvesToEvenReplacingSqlites) {
    checkCases(db, {{"round(2.5)", D(2)},
                    {"round(3.5)", D(4)},
                    {"round(-2.5, 0)", D(-2)},
                    {"round(0.125, 2)", D(0.12)},
                    {"round(0.135, 2)", D(0.14)},
                    {"round(2.675, 2)", D(2.68)},
                    {"round(1.005, 2)", D(1.0)},
                    {"round(12.3456, 3)", D(12.346)},
                    {"round(7, 2)", D(7)},
                    {"round('2.5')", D(2)},
                    {"round(NULL, 2)", Null},
                    {"round(1.5, NULL)", Null}});
    // SQLite's own round would give 3 here.
    EXPECT_NE(db.scalar("SELECT round(2.5)").toDouble(), 3.0);
}

// left, right and isnull are also SQLite keywords, so the calls put these names in double quotes
// or square brackets to have them read as function names.
TEST_F(SqlFunctionsTest, JetFunctions) {
    // nz replaces only NULL, so empty text stays, and without a second argument it gives empty
    // text. val reads the number at the start of a text, or 0 if there is none. mid past the end
    // gives empty text. With three arguments instr takes the start position first, but the result
    // still counts from the beginning of the text: from position 4, the c in abcabc is found at 6.
    // isnull answers -1 for true, like a Yes/No column.
    checkCases(db, {
                       // iif (SQLite's own, same rule: NULL is false)
                       {"iif(-1, 'a', 'b')", S("a")},
                       {"iif(0, 'a', 'b')", S("b")},
                       {"iif(NULL, 'a', 'b')", S("b")},
                       {"iif(1 > 2, 1, 2)", I(2)},
                       // nz
                       {"nz(NULL, 0)", I(0)},
                       {"nz(5, 0)", I(5)},
                       {"nz('', 7)", S("")},
                       {"nz(NULL)", S("")},
                       // val
                       {"val('12.5abc')", D(12.5)},
                       {"val('  -3')", D(-3)},
                       {"val('abc')", D(0)},
                       {"val(7)", I(7)},
                       {"val(NULL)", Null},
                       // mid / left / right (1-based, in characters)
                       {"mid('abcdef', 2, 3)", S("bcd")},
                       {"mid('abcdef', 4)", S("def")},
                       {"mid('工程量清单', 3, 2)", S("量清")},
                       {"mid('abc', 5)", S("")},
                       {"mid(NULL, 1)", Null},
                       {"\"left\"('abcdef', 2)", S("ab")},
                       {"\"left\"('ab', 5)", S("ab")},
                       {"\"right\"('abcdef', 2)", S("ef")},
                       {"[right]('工程量', 1)", S("量")},
                       {"\"left\"(NULL, 1)", Null},
                       // instr: 1-based, 0 when absent, without case
                       {"instr('abcabc', 'c')", I(3)},
                       {"instr(4, 'abcabc', 'c')", I(6)},
                       {"instr('abc', 'z')", I(0)},
                       {"instr('ABC', 'b')", I(2)},
                       {"instr(9, 'abc', 'a')", I(0)},
                       {"instr(NULL, 'a')", Null},
                       // cstr / cdbl / isnull
                       {"cstr(12.5)", S("12.5")},
                       {"cstr(0.1 + 0.2)", S("0.3")},
                       {"cstr(3)", S("3")},
                       {"cstr(NULL)", Null},
                       {"cdbl('12.5')", D(12.5)},
                       {"cdbl(' 3 ')", D(3)},
                       {"cdbl(4)", D(4)},
                       {"cdbl(NULL)", Null},
                       {"\"isnull\"(NULL)", I(-1)},
                       {"\"isnull\"(0)", I(0)},
                       {"\"isnull\"('')", I(0)},
                       {"trim('  a ')", S("a")},
                   });
}

TEST_F(SqlFunctionsTest, BadArgumentsAreErrorsNotZero) {
    // cdbl is stricter than val, which turns 'abc' into 0, and it refuses a decimal comma.
    // Positions start at 1, so 0 is an error for mid and instr, and so are negative lengths.
    for (const char* expr : {"cdbl('abc')", "cdbl('1,5')", "round(1.5, -1)", "round('x', 1)", "round(1.5, 16)",
                             "mid('abc', 0)", "mid('abc', 1, -1)", "\"left\"('abc', -1)", "instr(0, 'abc', 'a')"}) {
        SCOPED_TRACE(expr);
        EXPECT_THROW(db.scalar(QStringLiteral("SELECT ") + expr), DbError);
    }
}

// SQLite keeps added functions per connection, not in the file. The view can be read again only
// because the second Database provides them too, even when opened read-only.
TEST_F(SqlFunctionsTest, FunctionsWorkOnEveryConnection) {
    const QString path = QDir(gj::test::programFolder()).filePath("f.vxqd");
    {
        Database file;
        file.open(path, OpenMode::Create);
        // A view stored in the file uses them too (untrusted schema allows
        // only functions marked harmless, which ours are).
        file.execute("CREATE VIEW v AS SELECT format(round(2.345, 2), '0.000') AS x, len('abc') AS n");
    }
    Database again;
    again.open(path, OpenMode::ReadOnly);
    // 2.345 is a tie that goes to the even digit, 2.34, and format then pads it to three decimals.
    EXPECT_EQ(again.scalar("SELECT x FROM v").toString(), "2.340");
    EXPECT_EQ(again.scalar("SELECT n FROM v").toInt(), 3);
}

// ---------------------------------------------------------------- LIKE

TEST(LikePattern, TranslatesJetAndAdoPatterns) {
    struct P {
        const char* in;
        PatternSyntax syntax;
        const char* out;
    };
    // In Jet syntax *, ? and # become %, _ and [0-9], while %, _, a backslash and an unclosed
    // bracket are escaped to stand for themselves: 50%* turns into an escaped percent sign
    // followed by a wildcard. Bracket classes keep their content, and an empty pair disappears.
    // ADO syntax already uses % and _, so *, ? and # are plain characters there, and only [^
    // changes, to [!.
    const P cases[] = {
        {"01*", PatternSyntax::Jet, "01%"},
        {"0?0#", PatternSyntax::Jet, "0_0[0-9]"},
        {"[a-c]*", PatternSyntax::Jet, "[a-c]%"},
        {"[!0-9]*", PatternSyntax::Jet, "[!0-9]%"},
        {"50%*", PatternSyntax::Jet, "50\\%%"},
        {"a_b", PatternSyntax::Jet, "a\\_b"},
        {"a\\b", PatternSyntax::Jet, "a\\\\b"},
        {"[*]x", PatternSyntax::Jet, "[*]x"},
        {"a[", PatternSyntax::Jet, "a\\["},
        {"a[]b", PatternSyntax::Jet, "ab"},
        {"01%", PatternSyntax::Ado, "01%"},
        {"a_", PatternSyntax::Ado, "a_"},
        {"a*b?#", PatternSyntax::Ado, "a*b?#"},
        {"[^x]%", PatternSyntax::Ado, "[!x]%"},
        {"a\\b", PatternSyntax::Ado, "a\\\\b"},
    };
    for (const P& p : cases) EXPECT_EQ(likePattern(p.in, p.syntax), QString(p.out)) << p.in;
}

TEST(LikePattern, MatchesThroughSqlWithoutCase) {
    Database db;
    db.openMemory();
    struct M {
        const char* text;
        const char* pattern;
        PatternSyntax syntax;
        bool match;
    };
    // The pairs show each rule from both sides. For example, 50%* matches 50%off but not 500ff,
    // since its percent sign is literal, and under ADO a*b matches only a real star.
    const M cases[] = {
        {"010101", "01*", PatternSyntax::Jet, true},
        {"020101", "01*", PatternSyntax::Jet, false},
        {"A5", "a#", PatternSyntax::Jet, true},
        {"AB", "a#", PatternSyntax::Jet, false},
        {"Bx", "[a-c]*", PatternSyntax::Jet, true},
        {"dx", "[a-c]*", PatternSyntax::Jet, false},
        {"5x", "[!0-9]*", PatternSyntax::Jet, false},
        {"x5", "[!0-9]*", PatternSyntax::Jet, true},
        {"*x", "[*]x", PatternSyntax::Jet, true},
        {"ax", "[*]x", PatternSyntax::Jet, false},
        {"土方工程", "*方*", PatternSyntax::Jet, true},
        {"50%off", "50%*", PatternSyntax::Jet, true},
        {"500ff", "50%*", PatternSyntax::Jet, false},
        {"ABC", "abc", PatternSyntax::Jet, true},
        {"abc", "a?c", PatternSyntax::Jet, true},
        {"a[c", "a[c", PatternSyntax::Jet, true},
        {"土方工程", "%方_程", PatternSyntax::Ado, true},
        {"a*b", "a*b", PatternSyntax::Ado, true},
        {"axb", "a*b", PatternSyntax::Ado, false},
        {"xyz", "[^a]%", PatternSyntax::Ado, true},
    };
    for (const M& m : cases) {
        SCOPED_TRACE(std::string(m.text) + " LIKE " + m.pattern);
        // likePattern escapes with a backslash, so the ESCAPE clause must name the same character.
        // Without it the escaped signs would not be taken literally.
        const QVariant got = db.scalar("SELECT ? LIKE ? ESCAPE '\\'", {QString::fromUtf8(m.text),
                                                                     likePattern(QString::fromUtf8(m.pattern), m.syntax)});
        EXPECT_EQ(got.toInt(), m.match ? 1 : 0);
    }
    // A NULL operand gives NULL, not false, even against a pattern that matches any text.
    EXPECT_FALSE(db.scalar("SELECT NULL LIKE '%'").isValid());
}

TEST(LikePattern, UserTextMatchesLiterally) {
    Database db;
    db.openMemory();
    db.execute("CREATE TABLE t (s Text(50) COLLATE NOCASE)");
    // Most texts with a special character have a neighbour that would also be found if that
    // character acted as a wildcard or got lost, such as a_b and axb.
    for (const char* s : {"50% off", "500 off", "a_b", "axb", "c:\\dir", "c:dir", "[x]", "x", "Abc"})
        db.execute("INSERT INTO t VALUES (?)", {QString::fromUtf8(s)});
    // Sorting by rowid returns the matches in insertion order, so the lists below can be compared
    // directly.
    auto found = [&](const QString& pattern) {
        QStringList out;
        for (Recordset rs = db.query("SELECT s FROM t WHERE s LIKE ? ESCAPE '\\' ORDER BY rowid", {pattern}); !rs.eof();
             rs.moveNext())
            out << rs.text("s");
        return out;
    };
    // 500 off also contains a 0, but not one followed by a percent sign, so it must stay out.
    EXPECT_EQ(found(likeContains("0%")), QStringList{"50% off"});
    EXPECT_EQ(found(likeContains("_")), QStringList{"a_b"});
    EXPECT_EQ(found(likeContains("\\")), QStringList{"c:\\dir"});
    EXPECT_EQ(found(likeContains("[x")), QStringList{"[x]"});
    // Abc is found as well because matching ignores case.
    EXPECT_EQ(found(likeStartsWith("a")), (QStringList{"a_b", "axb", "Abc"}));
    EXPECT_EQ(found(likeStartsWith("a_")), QStringList{"a_b"});
}
