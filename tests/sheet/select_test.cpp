// Column expressions of the sheet layouts: the grammar and the checks.
#include "sheet/sheet_select.h"

#include "project/project_schema.h"
#include "support/test_support.h"

using namespace gj;

namespace {

// columnsql turns one layout expression into SQL with quoted names, or returns no value and puts a
// reason in why. Only calls and signs the grammar knows get through: left(deh, 3) passes while
// upper(mc) is refused, as are comparisons, a comma outside a call and exponent numbers such as
// 2e5.
TEST(ColumnSql, AcceptsTjbColumnsNumbersOperatorsAndJetFunctions) {
    struct Case {
        const char* expression;
        const char* sql;  // nullptr: refused
    };
    const QList<Case> cases = {
        {"gcl", "\"gcl\""},
        {"RGF*gcl*jcxs", "\"rgf\"*\"gcl\"*\"jcxs\""},
        {"(rgf+clf+jxf+glf+zgj)*gcl", "(\"rgf\"+\"clf\"+\"jxf\"+\"glf\"+\"zgj\")*\"gcl\""},
        {"-dj/ 2.5", "-\"dj\"/2.5"},
        {"left(deh, 3)", "\"left\"(\"deh\",3)"},
        {"format(hj,'0.00')", "\"format\"(\"hj\",'0.00')"},
        {"nz(F12)+.5", "\"nz\"(\"F12\")+.5"},
        {"nosuch", nullptr},
        {"gcl;drop table bg", nullptr},
        {"(select id from xtxx)", nullptr},
        {"upper(mc)", nullptr},
        {"gcl>0", nullptr},
        {"gcl gcl", nullptr},
        {"(gcl", nullptr},
        {"gcl)", nullptr},
        {"gcl,dj", nullptr},
        {"'a''b'", nullptr},
        {"mc||'x'", nullptr},
        {"gcl--1", "\"gcl\"- -1"},  // a sign after a minus, never an SQL comment
        {"", nullptr},
        {"2e5", nullptr},
    };
    for (const Case& c : cases) {
        QString why;
        const auto sql = sheet::columnsql(QString::fromUtf8(c.expression), &why);
        if (c.sql) {
            // An assert, because the next line dereferences the optional.
            ASSERT_TRUE(sql.has_value()) << c.expression << ": " << why.toStdString();
            EXPECT_EQ(*sql, QString::fromUtf8(c.sql)) << c.expression;
        } else {
            EXPECT_FALSE(sql.has_value()) << c.expression;
            EXPECT_FALSE(why.isEmpty()) << c.expression;
        }
    }
}

TEST(SheetSelect, ABadColumnIsNullAndTheOthersStillRead) {
    db::Database db;
    db.openMemory();
    project::createprojectdatabase(db);
    db.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, lbid, mc, gcl, check1) VALUES (1, 3, 1, 0, 'a', 2, -1)"));
    // The third entry is a faulty call. It is reported by its zero-based position 2 and read as
    // null, so the fields after it keep their places.
    const sheet::SheetSelect sel =
        sheet::compileselect(db, QStringLiteral("mc, gcl*2, len(mc, mc), check1, iif(gcl, 1, 0), id"));
    EXPECT_EQ(sel.size(), 6);
    // len with two arguments passes the grammar but fails when tried alone.
    EXPECT_EQ(sel.bad, (QList<int>{2}));
    // The flag does not follow from the value: check1 has it, while iif(gcl, 1, 0), which also
    // yields one of two values, does not.
    EXPECT_EQ(sel.yesno, (QList<bool>{false, false, false, true, false, false}));
    ASSERT_EQ(sel.errors.size(), 1);
    EXPECT_TRUE(sel.errors.first().startsWith(QStringLiteral("len(mc, mc): ")));
    db::Recordset rs = sheet::sheetquery(db, sel, true, QStringLiteral("glid = ? AND bg = ?"), {3, 1}, QStringLiteral("syid"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(0).toString(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(rs.field(1).toDouble(), 4);
    EXPECT_TRUE(rs.field(2).isNull());
    EXPECT_EQ(rs.field(3).toInt(), -1);
    // The list has six entries, fields 0 to 5, so field 6 is one that the query adds behind them.
    EXPECT_EQ(rs.field(6).toInt(), 0);  // lbid
}

// Commas inside brackets or quotes do not split, so left(b, 2) and 'x,y' stay whole. Outer blanks
// are trimmed, and a blank list gives no parts rather than one empty part.
TEST(SheetSelect, SplitsAtTopLevelCommasOnly) {
    EXPECT_EQ(sheet::splitselectlist(QStringLiteral(" a , left(b, 2), 'x,y', (c+d)")),
              (QStringList{"a", "left(b, 2)", "'x,y'", "(c+d)"}));
    EXPECT_TRUE(sheet::splitselectlist(QStringLiteral("  ")).isEmpty());
}

}  // namespace
