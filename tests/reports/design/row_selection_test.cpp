// The row selection of item reports: what a query says of it, the query
// written back from the boxes, the name expression and its check, and the
// read-only check of a query before it is kept.
#include "reports/row_selection.h"

#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::reports;

namespace {

const QString kQuery = QStringLiteral(
    "select id1 as 序号,deh as 项目编码,mc as 名称,dw as 计量单位,hj as 合价 from tjb where bg=1 and lb='清单' "
    "order by syid");

TEST(RowSelection, PresetsComeFromTheQuery) {
    struct Case {
        QString query;
        RowSelection expected;
    };
    RowSelection bills;
    bills.sheet1 = bills.bills = bills.name = true;
    bills.nameexpression = "mc";
    RowSelection measures;
    measures.sheet10 = measures.units = measures.items = measures.nonzero = true;
    measures.features = measures.content = true;
    measures.nameexpression = "xmtz || char(10) || '【工作内容】' || char(10) || nr";
    const Case cases[] = {
        {kQuery, bills},
        // bg=10 is no tick of sheet 1; blanks and case do not count.
        {"select deh, xmtz || char(10) || '【工作内容】' || char(10) || nr as 名称 from tjb "
         "WHERE bg = 10 and lb='单项' or bg=10 and lb='子目' and hj+zcf <> 0 ORDER BY syid",
         measures},
        // Without "where" nothing is preset.
        {"select mc as 名称 from tjb", {}},
        // A column whose alias only begins with 名称 is not the name column.
        {"select mc as 名称规格 from tjb where bg=1", [] { RowSelection r; r.sheet1 = true; return r; }()},
    };
    for (const Case& c : cases) EXPECT_EQ(presetselection(c.query), c.expected) << c.query.toStdString();
}

TEST(RowSelection, QueryIsRewrittenFromTheBoxes) {
    struct Case {
        RowSelection s;
        QString query;
    };
    RowSelection r1;  // boxes 3, 0, 2 and 9
    r1.sheet1 = r1.divisions = r1.items = r1.nonzero = true;
    RowSelection r2;  // boxes 4 and 8
    r2.sheet10 = r2.units = true;
    RowSelection r3;  // both sheets, bills, a composed name
    r3.sheet1 = r3.sheet10 = r3.bills = true;
    r3.nameexpression = composename(true, true, false);
    RowSelection r4;  // a sheet without any kind: nothing to select
    r4.sheet1 = true;
    r4.nameexpression = "xmtz";
    const QString head = "select id1 as 序号,deh as 项目编码,";
    const QString tail = " as 名称,dw as 计量单位,hj as 合价 from tjb";
    const Case cases[] = {
        {r1, head + "mc" + tail +
                 " where bg=1 and lb='分部' and hj<>0 or bg=1 and lb='子目' and hj<>0 or bg=1 and lb='主材' and hj<>0"
                 " order by syid"},
        {r2, head + "mc" + tail + " where bg=10 and lb='单项' order by syid"},
        {r3, head + " mc || char(10) || '【项目特征】' || char(10) || xmtz" + tail +
                 " where bg=1 and lb='清单' or bg=10 and lb='清单' order by syid"},
        {r4, kQuery},
    };
    for (const Case& c : cases) EXPECT_EQ(rewriteselection(kQuery, c.s), c.query);
    // Without "where" the query stays.
    EXPECT_EQ(rewriteselection("select mc as 名称 from tjb", r1), "select mc as 名称 from tjb");
    // What was written reads back as it was chosen.
    RowSelection back = presetselection(rewriteselection(kQuery, r3));
    EXPECT_TRUE(back.sheet1 && back.sheet10 && back.bills && back.name && back.features && !back.content);
    EXPECT_EQ(back.nameexpression, r3.nameexpression);
}

TEST(RowSelection, NameExpressions) {
    EXPECT_EQ(composename(false, true, false), "xmtz");
    EXPECT_EQ(composename(true, false, true), "mc || char(10) || '【工作内容】' || char(10) || nr");
    EXPECT_EQ(composename(false, false, false), "");
    const QStringList columns = {"mc", "xmtz", "nr", "deh"};
    struct Case {
        const char* expression;
        bool safe;
    };
    const Case cases[] = {
        {"mc", true},
        {"MC || char(10) || '【项目特征】' || char( 10 ) || xmtz", true},
        {"deh||' '||mc", true},
        {"'it''s'", true},
        {"", false},
        {"mc ||", false},
        {"mc || pass", false},                    // no column of the table
        {"(select mm from sys) ", false},
        {"mc, (select name from sqlite_master)", false},
        {"char(11)", false},
        {"mc -- x", false},
        {"upper(mc)", false},
        {"'open", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safenameexpression(QString::fromUtf8(c.expression), columns), c.safe) << c.expression;
}

TEST(RowSelection, OnlyReadOnlyQueriesOfTheProjectAreKept) {
    project::ProjectSession s{0};
    db::Database& db = test::newprojectdb(s);
    EXPECT_TRUE(keepablequery(db, kQuery));
    EXPECT_TRUE(keepablequery(db, "select mc as 名称 from tjb where glid=[dwgc] and mc like '[a]%' order by syid"));
    EXPECT_FALSE(keepablequery(db, "select mc from tjb; delete from tjb"));
    EXPECT_FALSE(keepablequery(db, "delete from tjb"));
    EXPECT_FALSE(keepablequery(db, "select name from sqlite_master"));
    EXPECT_FALSE(keepablequery(db, "select mc from tjb where glid=[dwgc"));
    EXPECT_FALSE(keepablequery(db, "select nothere from tjb"));
}

}  // namespace
